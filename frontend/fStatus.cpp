// The status bar's note: what it says about the user's bot and about errands.

#include "frontend/fStatus.h"

#include "life/cAIQuestrel.h"
#include "world/cAIDynamicWorld.h"

namespace {

struct TErrandWords {
    const char* Doing;    // what the bot that took it does
    const char* Wanted;   // what no bot was free for
    const char* Nothing;  // when there is nothing of the kind
};

TErrandWords WordsOf(TErrandKind kind)
{
    switch (kind) {
    case TErrandKind::FetchBall: return {"fetches the ball for you", "to fetch the ball", "There is no ball to fetch."};
    case TErrandKind::KickReturn: return {"kicks the ball back to you", "to kick the ball back", "There is no ball to kick back."};
    case TErrandKind::FetchBird: return {"fetches a bird for you", "to fetch a bird", "There is no bird to fetch."};
    case TErrandKind::FetchApple: return {"fetches an apple for you", "to fetch an apple", "There is no apple to fetch."};
    }
    return {"", "", ""};
}

const char* RoleName(int32_t role)
{
    switch (role) {
    case Keeper: return "keeper";
    case Striker: return "striker";
    case Support: return "support";
    }
    return "bot";
}

} // namespace

QString ErrandNote(TErrandKind kind, const AIErrand& errand)
{
    const TErrandWords words = WordsOf(kind);
    switch (errand.Result) {
    case AIErrandResult::Taken:
        return QStringLiteral("Bot %1 (%2) %3.")
            .arg(errand.Taker ? errand.Taker->Id : 0)
            .arg(QLatin1String(errand.Taker ? RoleName(errand.Taker->Role) : "bot"), QLatin1String(words.Doing));
    case AIErrandResult::NoneFree:
        return QStringLiteral("No bot of the squad is free %1.").arg(QLatin1String(words.Wanted));
    case AIErrandResult::NoThing:
        return QLatin1String(words.Nothing);
    case AIErrandResult::NoSquad:
        return QStringLiteral("There is no squad left to run errands.");
    case AIErrandResult::NoUserBot:
        return QStringLiteral("Errands are run for your bot, and you have none.");
    }
    return {};
}

bool TStatusNotes::WatchUserBot(const AIQuestrel* bot)
{
    const QString before = Text();
    if (!bot) {
        if (Watched) {
            About = QStringLiteral("Your bot has left the world; the camera flies free. "
                                   "New Control Bot gives you another.");
            Passing.clear();
        }
        Watched = nullptr;
        WatchedId = 0;
        WatchedDead = false;
        return Text() != before;
    }
    const bool dead = bot->IsDead();
    // Another bot, or the same one made whole again (a world opened anew): a fresh start.
    if (bot != Watched || bot->Id != WatchedId || (WatchedDead && !dead)) {
        Watched = bot;
        WatchedId = bot->Id;
        WatchedDead = dead;
        About.clear();
        return Text() != before;
    }
    if (dead && !WatchedDead) {
        WatchedDead = true;
        About = QStringLiteral("Your bot has died.");
        Passing.clear();
    }
    return Text() != before;
}

void TStatusNotes::ShowErrand(TErrandKind kind, const AIErrand& errand)
{
    // Holding the kick-return key repeats the errand every frame: once the free bots have taken
    // it, the repeats find none free, and the note keeps saying who runs it.
    const bool taken = errand.Result == AIErrandResult::Taken;
    if (!taken && errand.Result == AIErrandResult::NoneFree && Passes() && PassingTaken && PassingKind == kind)
        return;
    Passing = ErrandNote(kind, errand);
    PassingTaken = taken;
    PassingKind = kind;
}
