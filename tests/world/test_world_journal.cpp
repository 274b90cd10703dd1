// Journals: a session recorded as the window records it plays back to every digest; bad
// journals are refused with their line and touch nothing; a branch keeps what led to it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "world/cAIDynamicWorld.h"
#include "world/cAIJournal.h"
#include "world/cAIWorld.h"
#include "world/cAIWorldFile.h"

namespace {

// A window session without the window: the start-up world, its frame step with the mirror's
// draws, the keyboard's words and the toolbar's actions, each recorded as the window does.
class Session {
public:
    // The recorder gets the generator state before Begin builds the start-up world, so a replay
    // starts from the same state and builds the same world. Builder only sets up that world and
    // holds the user's control. It is never stepped, since the session makes its own frames.
    explicit Session(uint64_t seed) {
        Reality = std::make_unique<AIReality>();
        SeedRandom(seed);
        Recorder.StartStartup(RandomState());
        AIJournal empty;
        empty.StartRandomState = RandomState();
        std::string reason;
        EXPECT_TRUE(Builder.Begin(empty, *Reality, reason)) << reason;
        // The starting values are recorded too, because both settings change what a frame does:
        // one the mirror's draws, the other the spawning.
        Recorder.Setting(0, AIJournalKind::Textured, Textured);
        Recorder.Setting(0, AIJournalKind::Dynamic, Dynamic);
    }

    AIUserControl& Control() { return Builder.Control(); }
    // The builder lets go of the world before it is freed. After this Things and Tick can't be
    // used, so tests take the digest and tick count first. The recorder's journal stays valid.
    void End() {
        Builder.End();
        Reality.reset();
    }
    AIThingList& Things() { return *Reality->Environment->ThingList; }
    int32_t Tick() const { return Reality->TickCount; }

    // The words reach the bot before BeforeFrame, which records the input the coming tick will act
    // on. Without a user bot they are dropped. The mirror's draws come after the purge and before
    // ClearArrived, and a replay has to keep this order to match the digests.
    void Frame(const std::vector<std::string>& words = {}) {
        if (AIQuestrel* bot = Control().UserBot())
            for (const std::string& word : words) bot->SetCommand(word);
        Recorder.BeforeFrame(Tick(), Control());
        if (Dynamic) RunDynamicWorld(*Reality);
        Reality->Tick();
        Things().PurgeDeparted();
        MakeMirrorDraws(Things(), Textured);
        Things().ClearArrived();
        Recorder.AfterFrame(Tick());
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) Frame();
    }
    // Only records; the caller carries the action out right afterwards. The entry has to come
    // first, because some actions run frames of their own, which record themselves at later ticks.
    void Act(AIJournalKind kind, int32_t a = 0, int32_t b = 0) {
        AIJournalEntry e;
        e.Kind = kind;
        e.A = a;
        e.B = b;
        Recorder.Action(Tick(), Control(), e);
    }
    // Unlike Act, this both applies and records. Any kind other than Dynamic switches Textured.
    void Set(AIJournalKind kind, bool on) {
        (kind == AIJournalKind::Dynamic ? Dynamic : Textured) = on;
        Recorder.Setting(Tick(), kind, on);
    }

    // A session that uses every input the journal knows.
    void RunEverything() {
        Frames(30);
        // Mixes single words, combinations and empty strings: frame 0 gives MOVE and KICK, frame 1
        // RUN and TURNLEFT, frame 21 MOVE, TURNLEFT and KICK.
        for (int32_t i = 0; i < 40; ++i) Frame({i % 3 ? "RUN" : "MOVE", i % 2 ? "TURNLEFT" : "", i % 7 ? "" : "KICK"});
        Set(AIJournalKind::Textured, false);
        Act(AIJournalKind::Place, tkBrick);
        Things().CreateThing(tkBrick);
        Act(AIJournalKind::Heap);
        PlaceBrickHeap(Things());
        Frames(20);
        Act(AIJournalKind::Castle, 3, 4);
        // The rebuild runs its frames through the callback, so they are recorded and draw for the
        // mirror like other frames.
        RebuildCastle(*Reality, Control(), 3, 4, [this] { Frame(); });
        Frames(10);
        AIJournalEntry ball;
        ball.Kind = AIJournalKind::Ball;
        ball.X = 3.25f;
        // Like the direction 0.3, -7.1 has no exact binary value, so the ball also tests that the
        // journal's text carries floats without loss.
        ball.Y = -7.1f;
        ball.H = 2;
        ball.Direction = 0.3f;
        ball.A = 1;
        Recorder.Action(Tick(), Control(), ball);
        AIPosition spot(nullptr);
        spot.SetLocation(ball.X, ball.Y, ball.H);
        spot.SetDirection(ball.Direction);
        // The position is built from the entry's own fields and the true stands for its A of 1, so
        // what is recorded and what is done can't drift apart.
        PlaceBall(Things(), spot, true);
        for (ThingKind kind : {tkAppleTree, tkApple, tkQuestrelBot, tkCrab}) {
            Act(AIJournalKind::Place, kind);
            Things().CreateThing(kind);
        }
        Frames(50);
        Act(AIJournalKind::Errand, static_cast<int32_t>(AIJournalErrand::Fetch));
        FetchBallErrand(Things(), Control());
        Act(AIJournalKind::Gravity, 60);
        SetGravityFromControl(*Reality->Environment, 60);
        Set(AIJournalKind::Dynamic, true);
        Frames(120);
        // The camera takes the keyboard: the bot is left to its own plans.
        Control().SetBotControl(false);
        // No Act goes with this change. The recorder has to notice it from the control it is
        // handed with the next frame.
        if (AIQuestrel* bot = Control().UserBot()) bot->Controlled = false;
        Frames(40);
        Act(AIJournalKind::ControlBot);
        TakeControlBot(Things(), Control());
        Frames(30);
        Act(AIJournalKind::Clear, 1);
        ClearEverything(*Reality, Control(), [this] { Frame(); });
        // Clearing leaves newcomers behind outside an ordinary frame, so the draws and
        // ClearArrived are made by hand here. A replay of the Clear entry has to do the same, or
        // its generator would part from this one.
        MakeMirrorDraws(Things(), Textured);
        Things().ClearArrived();
        Frame();
        Set(AIJournalKind::Dynamic, false);
        Frames(90);
    }

    // Declared before the builder so that it is destroyed after it, in the same order End keeps.
    std::unique_ptr<AIReality> Reality;
    AIJournalPlayer Builder;
    AIJournalRecorder Recorder;
    bool Textured = true;
    bool Dynamic = false;
};

// Result of one replay. Checks counts the digests compared, and FirstMismatch is the tick of the
// first wrong one, or -1 if there was none.
struct Played {
    int32_t Checks = 0;
    int32_t FirstMismatch = -1;
    int32_t TickCount = 0;
    uint64_t Hash = 0;
};

Played Play(const std::string& text, std::string* reason = nullptr) {
    AIJournal journal;
    std::string why;
    // A text that is refused fails the test in any case and gives a default Played. The reason is
    // passed on only if the caller asked for it.
    if (!ReadJournal(text, journal, why)) {
        if (reason) *reason = why;
        ADD_FAILURE() << why;
        return {};
    }
    auto reality = std::make_unique<AIReality>();
    AIJournalPlayer player;
    EXPECT_TRUE(player.Begin(journal, *reality, why)) << why;
    // Step returns false at the end of the journal and also at the first wrong digest, so the tick
    // count in the result tells where the replay stopped.
    while (player.Step()) {
    }
    return {player.Checks, player.FirstMismatch, reality->TickCount, WorldHash()};
}

TEST(Journal, EverySessionInputPlaysBackToEveryDigest) {
    Session session(31);
    session.RunEverything();
    const int32_t ticks = session.Tick();
    const uint64_t hash = WorldHash();
    const std::string text = JournalText(session.Recorder.Journal);
    session.End();

    const Played played = Play(text);
    EXPECT_EQ(played.FirstMismatch, -1);
    // One digest is recorded at each full hundred ticks, so 250 ticks would give 2 checks.
    // Counting them shows that the replay really compared something.
    EXPECT_EQ(played.Checks, ticks / 100);
    EXPECT_EQ(played.TickCount, ticks);
    EXPECT_EQ(played.Hash, hash);

    // The text reads back to itself.
    AIJournal again;
    std::string reason;
    ASSERT_TRUE(ReadJournal(text, again, reason)) << reason;
    EXPECT_EQ(JournalText(again), text);
}

TEST(Journal, ALostInputOrAWrongDigestStopsAtItsTick) {
    Session session(32);
    session.RunEverything();
    const std::string text = JournalText(session.Recorder.Journal);
    session.End();

    // The gravity left out: the world goes another way and the next digest tells.
    std::string noGravity = text;
    const size_t gravity = noGravity.find(" gravity 60\n");
    ASSERT_NE(gravity, std::string::npos);
    // The entry's tick stands at the start of its line, and stoi stops at the space behind it.
    const int32_t at = std::stoi(noGravity.substr(noGravity.rfind('\n', gravity) + 1));
    const size_t start = noGravity.rfind('\n', gravity) + 1;
    // Removes the whole line: 12 is the length of " gravity 60\n", including the space in front
    // and the newline.
    noGravity.erase(start, gravity + 12 - start);
    const Played wrong = Play(noGravity);
    // The next digest after the lost entry has to catch it. For an entry at tick 151 that is (151
    // / 100 + 1) * 100 = 200.
    EXPECT_EQ(wrong.FirstMismatch, (at / 100 + 1) * 100);

    // One digest changed: the replay stops right there.
    std::string badHash = text;
    const size_t hash = badHash.find("\n300 hash ");
    ASSERT_NE(hash, std::string::npos);
    // "\n300 hash " is 10 characters long, so this is the digest's first digit. It is exchanged
    // for another valid digit, so the journal still reads and only the comparison fails.
    char& digit = badHash[hash + 10];
    digit = digit == '0' ? '1' : '0';
    const Played stopped = Play(badHash);
    EXPECT_EQ(stopped.FirstMismatch, 300);
    EXPECT_EQ(stopped.TickCount, 300);
}

TEST(Journal, BadJournalsAreRefusedWithTheirLineAndTouchNothing) {
    const std::string head = "questrel-journal 1\nstart startup 00000000000000ff\n";
    struct Case {
        const char* Name;
        std::string Text;
        const char* Reason;
    } cases[] = {
        {"empty", "", "line 1: empty"},
        {"another format", "questrel-world 1\n", "line 1: not a journal"},
        {"newer version", "questrel-journal 2\n", "line 1: journal version '2'"},
        {"no start", "questrel-journal 1\nend\n", "line 2: expected 'start"},
        {"bad state", "questrel-journal 1\nstart startup xyz\nend\n", "line 2: bad generator state"},
        {"world cut short", "questrel-journal 1\nstart world 5\nquestrel-world 1\n", "line 4: the journal ends inside"},
        {"no end", head + "0 frames 3\n", "line 4: the journal ends without"},
        {"unknown entry", head + "0 teleport 3\nend\n", "line 3: unknown entry 'teleport'"},
        {"unknown word", head + "0 frame MOVE FLY\nend\n", "line 3: unknown word 'FLY'"},
        {"tick out of step", head + "0 frames 3\n5 frames 1\nend\n", "line 4: an entry at tick 5 where the journal is at tick 3"},
        {"tick going back", head + "0 frames 3\n2 hash 0000000000000000\nend\n", "line 4: an entry at tick 2"},
        {"no frames", head + "0 frames 0\nend\n", "line 3: bad frame count"},
        {"castle too high", head + "0 castle 9 4\nend\n", "line 3: bad values for 'castle'"},
        {"kind not placed", head + "0 place 0\nend\n", "line 3: no thing of kind '0'"},
        {"ball too far", head + "0 ball 1e30 0 0 0 0\nend\n", "line 3: a ball placed too far away"},
        {"ball not a number", head + "0 ball nan 0 0 0 0\nend\n", "line 3: bad values for 'ball'"},
        {"missing value", head + "0 gravity\nend\n", "line 3: 'gravity' takes 1 value"},
        {"after the end", head + "end\n0 frames 1\n", "line 4: text after the 'end' line"},
    };
    auto running = std::make_unique<AIReality>();
    SeedRandom(5);
    running->Environment->ThingList->CreateThing(tkQuestrelBot);
    const uint64_t hash = WorldHash();
    const uint64_t random = RandomState();
    for (const Case& c : cases) {
        AIJournal journal;
        // Three placeholder entries stand for an existing record. A reader that cleared or filled
        // the journal before it was sure of the text would change their number.
        journal.Entries.resize(3);
        std::string reason;
        EXPECT_FALSE(ReadJournal(c.Text, journal, reason)) << c.Name;
        EXPECT_EQ(reason.rfind(c.Reason, 0), 0u) << c.Name << ": " << reason;
        EXPECT_EQ(journal.Entries.size(), 3u) << c.Name << ": a refused journal leaves the record as it was";
    }
    EXPECT_EQ(WorldHash(), hash);
    EXPECT_EQ(RandomState(), random);

    // An embedded world that does not read is told by the journal's line, and the world stays.
    AIJournal journal;
    std::string reason;
    // Reading the journal takes the two world lines without parsing them, so it succeeds here. The
    // bad line only comes up when Begin builds the world.
    ASSERT_TRUE(ReadJournal("questrel-journal 1\nstart world 2\nquestrel-world 1\nbogus 1\nend\n", journal, reason))
        << reason;
    AIJournalPlayer player;
    EXPECT_FALSE(player.Begin(journal, *running, reason));
    // The world's second line is the journal's fourth, after the two journal lines, and the
    // message has to count in the journal's lines.
    EXPECT_EQ(reason.rfind("the journal's world: line 4", 0), 0u) << reason;
    EXPECT_EQ(TheReality, running.get());
    EXPECT_EQ(WorldHash(), hash);
    EXPECT_EQ(RandomState(), random);
}

TEST(Journal, AWorldFileStartPlaysOnFromItsTick) {
    Session session(33);
    session.Frames(150);
    // The side is gathered from the live control, so the world in the journal knows which bot the
    // user steers and whether that control is on.
    AIWorldSide side;
    side.UserBot = session.Control().UserBot();
    side.GlobalBot = session.Control().GlobalBot();
    side.BotControl = session.Control().BotControl();
    side.Dynamic = session.Dynamic;
    // The record starts anew from the world at tick 150, so the settings are recorded again below,
    // even Textured, which already was true.
    session.Recorder.StartWorld(WorldText(*session.Reality, side));
    session.Set(AIJournalKind::Textured, true);
    session.Set(AIJournalKind::Dynamic, true);
    session.Frames(30);
    session.Act(AIJournalKind::Castle, 2, 3);
    RebuildCastle(*session.Reality, session.Control(), 2, 3, [&] { session.Frame(); });
    session.Frames(200);
    const uint64_t hash = WorldHash();
    const std::string text = JournalText(session.Recorder.Journal);
    session.End();

    const Played played = Play(text);
    EXPECT_EQ(played.FirstMismatch, -1);
    // Play starts at tick 150, so only the digests at 200 and 300 lie on its way.
    EXPECT_EQ(played.Checks, 2);
    // 150 + 30 + 200 frames, and one more that the castle's rebuild runs through the callback.
    EXPECT_EQ(played.TickCount, 381);
    EXPECT_EQ(played.Hash, hash);
}

TEST(Journal, ABranchKeepsWhatReachedItsTick) {
    Session session(34);
    session.RunEverything();
    // The copy is made before the session ends, and each cut below starts again from it.
    AIJournal whole = session.Recorder.Journal;
    session.End();

    // What the world was at each cut, from the whole journal.
    for (int32_t cut : {0, 100, 125, 341, 400}) {
        auto reality = std::make_unique<AIReality>();
        AIJournalPlayer player;
        std::string reason;
        ASSERT_TRUE(player.Begin(whole, *reality, reason));
        player.RunTo(cut);
        ASSERT_EQ(reality->TickCount, cut);
        const uint64_t there = WorldHash();
        // The digest is taken and this world freed before Play builds its own, so the two never
        // exist side by side.
        reality.reset();

        AIJournalRecorder branch;
        branch.Journal = whole;
        branch.TruncateAfter(cut);
        // One frames entry can cover many ticks, so a cut may fall inside it. The entry then has
        // to be shortened rather than kept or dropped whole for the end to be exactly the cut.
        EXPECT_EQ(branch.Journal.EndTick(), cut);
        const std::string text = JournalText(branch.Journal);
        const Played played = Play(text);
        EXPECT_EQ(played.FirstMismatch, -1) << cut;
        EXPECT_EQ(played.TickCount, cut);
        // A shortened journal could pass its remaining digests and still lack an action made at
        // the cut after the last one. Comparing the final world finds that.
        EXPECT_EQ(played.Hash, there) << "cut at " << cut;
    }
}

}  // namespace
