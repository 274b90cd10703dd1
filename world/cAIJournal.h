#pragma once
// Journals: a run kept as its start and every input that changed the world, so that it can be
// played again exactly, headless or in the window, and checked against the digests it recorded.
//
// What a journal promises. The world is deterministic from its start and its inputs. A journal
// holds the start (the generator's state with which the window's start-up world was built, or a
// whole world file), then, in the order they happened, every frame step with the words that
// stood in the user's bot's slots when it ticked, every toolbar action with its parameters, the
// user's handles whenever they changed (who the keyboard drives, whether the user's bot is
// controlled), the boxes that change what the window's mirror draws from the world's generator,
// and WorldHash() after every tick that is a multiple of 100. A player that runs the entries in
// order, with the mirror's draws made where the window made them, reaches each recorded digest.
//
// Format: the first line is "questrel-journal 1"; then "start startup STATE" (hexadecimal) or
// "start world N" followed by the N lines of a world file; then one entry a line, each led by
// the tick at which it takes effect (the world's tick count at that moment), and last "end":
//   T frames N              N frame steps with no words in the slots
//   T frame WORD...         one frame step with these words in the user's bot's slots
//   T hash HEX              the world's digest once the world has reached tick T
//   T control K C           the keyboard drives the user's bot (K), the bot is controlled (C)
//   T dynamic|textured|football 0|1   a box or button of the window set or cleared
//   T place KIND            one thing made by the factory (a kind number)
//   T ball X Y H DIR F      "New Ball" at that spot and heading, a football when F is 1
//   T heap                  "Structure": a heap of bricks
//   T castle L S | T structure L S    a castle or structure of L levels of bricks of size S
//   T controlbot            "New Control Bot"
//   T errand fetch|kickreturn|fetchbird|fetchapple
//   T gravity P             the gravity bar at P (0 .. 100)
//   T clear bricks|everything
//   T world N               the world replaced by the world file of the N lines that follow,
//                           whose tick is T (it may be any: an older world, or one made anew)
// Actions that step the world themselves (castle, structure, clear everything) are followed by
// the frame entries of the steps they ran. Ticks never go back, and each entry's tick is the
// tick the entries before it have reached.
//
// Reading decodes from memory and never touches the running world; playing a journal builds its
// world into the reality it is given.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AIReality;
class AIThingList;
class AIUserControl;
class AIWorldRead;

/// The version a journal of this program starts with; older and newer numbers are refused.
constexpr int32_t JournalVersion = 1;

enum class AIJournalKind {
    Frames,  ///< Count frame steps without words
    Frame,   ///< one frame step with Words
    Hash,
    Control,
    Dynamic,
    Textured,
    Football,
    Place,
    Ball,
    Heap,
    Castle,
    Structure,
    ControlBot,
    Errand,
    Gravity,
    Clear,
    World,  ///< the world replaced by Text, a world file (opened, or made anew)
};

enum class AIJournalErrand { Fetch, KickReturn, FetchBird, FetchApple };

struct AIJournalEntry {
    int32_t Tick = 0;
    AIJournalKind Kind = AIJournalKind::Frames;
    int32_t Count = 1;               ///< Frames: how many
    std::vector<std::string> Words;  ///< Frame: the slots' words
    uint64_t Hash = 0;
    int32_t A = 0, B = 0;       ///< flags, kind, levels and size, errand, gravity, what is cleared
    float X = 0, Y = 0, H = 0;  ///< Ball: the spot
    float Direction = 0;
    std::string Text;  ///< World: the world file
};

struct AIJournal {
    bool StartFromWorld = false;
    uint64_t StartRandomState = 0;  ///< the start-up world's generator state
    std::string StartWorld;         ///< the world file's text
    std::vector<AIJournalEntry> Entries;

    /// The tick the journal's entries reach; its last recorded digest's tick.
    int32_t EndTick() const;
    int32_t LastHashTick() const;
};

/// The journal as text. The same journal always gives the same text.
std::string JournalText(const AIJournal& journal);

/// Reads a journal from text, checking its shape and its ticks (the embedded world is read only
/// when played). False with one line of reason ("line 12: ..."). Never throws, never touches the
/// world.
bool ReadJournal(std::string_view text, AIJournal& journal, std::string& reason);

/// Keeps the journal of a running world. Adding costs an append or a counter; nothing here
/// draws from the generator or writes into the world.
class AIJournalRecorder {
public:
    AIJournal Journal;

    /// Starts anew from the start-up world whose generator state is given (taken before the
    /// start-up world is built), or from a world file's text.
    void StartStartup(uint64_t randomState);
    void StartWorld(std::string worldText);
    /// The running world was replaced (a world opened or made anew): its text, as it is now.
    void ReplacedWorld(std::string worldText, int32_t tick);

    /// Before a frame step: the control state when it changed, then the bot's words.
    void BeforeFrame(int32_t tick, const AIUserControl& control);
    /// After it: the digest when the tick is a multiple of 100.
    void AfterFrame(int32_t tick);
    /// An action at the tick; the control state is recorded first when it changed.
    void Action(int32_t tick, const AIUserControl& control, AIJournalEntry entry);
    /// A box or button of the window's that changes the mirror's draws or the frame step.
    void Setting(int32_t tick, AIJournalKind kind, bool on);
    /// Drops what followed the moment the world reached the tick: a new branch from there.
    void TruncateAfter(int32_t tick);

private:
    void SyncControl(int32_t tick, const AIUserControl& control);
    bool HaveControl = false;
    bool LastKeyboard = false;
    bool LastControlled = false;
    int32_t LastBotId = -1;
};

/// The draws the window's mirror makes when it first shows each new thing of Arrived, in its
/// order: a ball's material, the turns of an apple, a tree and a dropped bomb, and a brick's
/// colour unless the "Textured" box is ticked.
void MakeMirrorDraws(const AIThingList& list, bool textured);

/// Plays a journal into a reality. Begin builds the start; Step runs entries up to and including
/// the next frame step. The reality must be TheReality and stay so while playing.
class AIJournalPlayer {
public:
    AIJournalPlayer();
    ~AIJournalPlayer();
    AIJournalPlayer(const AIJournalPlayer&) = delete;
    AIJournalPlayer& operator=(const AIJournalPlayer&) = delete;

    /// One frame step as the window runs it. Headless, HeadlessFrame is used: the dynamic world
    /// when on, the tick, the departed freed, the mirror's draws, Arrived emptied.
    std::function<void()> FrameStep;
    /// Told after an action made things the window mirrors at once ("&Everything").
    std::function<void()> MirrorNow;
    /// Told when a box or button changes (the window shows it).
    std::function<void(AIJournalKind, bool)> SettingChanged;

    /// Builds the journal's start into reality (fresh or not: a world start replaces its world;
    /// a start-up start needs a fresh reality). The control is made here, in the started world.
    /// False with a reason when the embedded world does not read; the reality is then as it was.
    bool Begin(const AIJournal& journal, AIReality& reality, std::string& reason);
    /// Runs entries up to and including the next frame step (and the digests that follow it).
    /// False once played to the end or stopped at a digest that differed.
    bool Step();
    /// Steps until the world's tick count reaches the tick, the end or a mismatch.
    void RunTo(int32_t tick);
    bool AtEnd() const;

    AIUserControl& Control() const { return *UserControl; }
    /// Lets go of the played world's handles; before that world is freed, when it goes first.
    void End();
    void HeadlessFrame();

    int32_t Checks = 0;
    int32_t FirstMismatch = -1;  ///< the tick of the first digest that differed, or -1
    bool Dynamic = false;
    bool Textured = true;
    bool Football = false;

private:
    void RunFrame();
    void CheckHashes();
    void Apply(const AIJournalEntry& entry);
    void Adopt(AIWorldRead& read);
    const AIJournal* Played = nullptr;
    AIReality* Reality = nullptr;
    std::unique_ptr<AIUserControl> UserControl;
    size_t Next = 0;
    int32_t FramesDone = 0;  ///< of the Frames entry at Next
};
