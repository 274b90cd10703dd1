#pragma once
// The status bar's note: a short line beside the bot's own that tells the user what just happened
// where the view does not show it plainly: the user's bot died or left the world, an errand went
// to a bot of the squad or to none. The bot's own line (its Describe text) is never touched here.
//
// TStatusNotes decides what the note says; the window shows it. An errand's note passes after
// ErrandNoteMs; a note about the user's bot stays until a new bot takes the keys, and shows again
// when an errand's note over it has passed.

#include <QtCore/QString>

#include <cstdint>

struct AIErrand;
class AIQuestrel;

enum class TErrandKind { FetchBall, KickReturn, FetchBird, FetchApple };

/// The note for an errand: which bot runs it, or why none does.
QString ErrandNote(TErrandKind kind, const AIErrand& errand);

class TStatusNotes {
public:
    /// How long an errand's note stays, in milliseconds.
    static constexpr int ErrandNoteMs = 6000;

    /// The note to show now; empty for none.
    QString Text() const { return Passing.isEmpty() ? About : Passing; }
    /// True while an errand's note is shown; it passes at the next Expire.
    bool Passes() const { return !Passing.isEmpty(); }

    /// After every frame step, with the user's bot (none once it has left the world). Notes the
    /// step in which the bot died and the one in which it left; a different bot clears the note
    /// about the old one. True when Text changed.
    bool WatchUserBot(const AIQuestrel* bot);
    /// An errand button or key was used.
    void ShowErrand(TErrandKind kind, const AIErrand& errand);
    /// The errand's note has had its time.
    void Expire() { Passing.clear(); }

private:
    QString About;    // about the user's bot
    QString Passing;  // about the last errand
    bool PassingTaken = false;
    TErrandKind PassingKind = TErrandKind::FetchBall;
    // The bot seen at the last step, by address and id (a new world may give a new bot an old
    // bot's id, and a freed bot's memory may hold the next one), never read through.
    const AIQuestrel* Watched = nullptr;
    int32_t WatchedId = 0;
    bool WatchedDead = false;
};
