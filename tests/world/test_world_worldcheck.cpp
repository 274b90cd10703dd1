// The whole world: the digest of a seeded run, and the checks of its invariants.

#include "WorldFixture.h"

namespace {
// Bricks, balls and a castle, run for a while as the window runs it.
uint64_t RunScenario(uint64_t seed, int frames) {
    AIReality reality;
    SeedRandom(seed);
    AIThingList& list = *TheEnvironment->ThingList;
    for (int i = 0; i < 30; ++i) list.CreateThing(tkBrick);
    for (int i = 0; i < 8; ++i) list.CreateThing(tkBall);
    TheEnvironment->BuildCastle(2, -20, 50, 2);
    for (int i = 0; i < frames; ++i) {
        reality.Tick();
        list.EndFrame();
        EXPECT_EQ(ValidateWorld(), "") << "frame " << i;
    }
    return WorldHash();
}
}  // namespace

TEST(WorldHashes, ASeededRunIsRepeatable) {
    uint64_t a = RunScenario(11, 300);
    EXPECT_EQ(a, RunScenario(11, 300));
    EXPECT_NE(a, RunScenario(12, 300));
    EXPECT_NE(a, RunScenario(11, 301));
}

// Recorded from this scenario. It changes on purpose whenever a class gains behaviour or
// fields that this run reaches (bricks and balls today); record the new value then and
// say so in the commit.
TEST(WorldHashes, ASeededRunEndsInItsRecordedState) {
    EXPECT_EQ(RunScenario(2026, 500), 0xb7583c911f4076b2ull);
}

TEST(WorldHashes, EveryFieldOfAThingCounts) {
    AIReality reality;
    SeedRandom(1);
    AIThing* ball = TheEnvironment->ThingList->CreateThing(tkBall);
    const uint64_t base = WorldHash();
    auto changes = [&](auto mutate) {
        mutate();
        uint64_t h = WorldHash();
        return h != base;
    };
    AIPosition& p = *ball->Position;
    EXPECT_TRUE(changes([&] { p.Velocity->DH += 1; }));
    EXPECT_TRUE(changes([&] { p.AppliedForce->DX += 1; }));
    EXPECT_TRUE(changes([&] { p.Held = true; }));
    EXPECT_TRUE(changes([&] { p.Direction = 1; }));
    EXPECT_TRUE(changes([&] { ball->Age = 7; }));
    EXPECT_TRUE(changes([&] { Gravity->DH = 0; }));
    EXPECT_TRUE(changes([&] { reality.TickCount = 9; }));
    AIBomb* bomb = static_cast<AIBomb*>(TheEnvironment->ThingList->CreateThing(tkBomb));
    const uint64_t withBomb = WorldHash();
    bomb->FuseTime = 1;
    EXPECT_NE(WorldHash(), withBomb);
}

using Validate = WorldFixture;

TEST_F(Validate, ReportsEachBrokenInvariant) {
    struct Case {
        const char* expect;
        void (*breakIt)(AIThingList& list, AIThing* stranger);
    } cases[] = {
        {"Counts[0]", [](AIThingList& l, AIThing*) { l.Counts[tkBall] += 1; }},
        {"Departed holds", [](AIThingList& l, AIThing*) { l.Departed->Add(l.Thing(0)); }},
        {"neither in Present nor in Departed", [](AIThingList& l, AIThing*) {
             l.Present->Remove(l.Thing(1));
             l.Counts[tkBrick] -= 1;
         }},
        {"out of the world but not in Departed", [](AIThingList& l, AIThing*) { l.Thing(1)->InWorld = false; }},
        {"above its limit", [](AIThingList& l, AIThing*) { l.Limits[tkBall] = 0; }},
        {"Solids holds a thing that is not in the thing list", [](AIThingList& l, AIThing* s) { l.Solids->Add(s); }},
        {"Present holds a thing that is not in the thing list", [](AIThingList& l, AIThing* s) { l.Present->Add(s); }},
        {"link 0 has target id", [](AIThingList&, AIThing*) { TheEnvironment->Links->Link(0)->TargetId = 4242; }},
        {"link 0 targets id", [](AIThingList&, AIThing* s) { TheEnvironment->Links->Link(0)->SetTarget(s); }},
        {"attachment 0 has source id", [](AIThingList&, AIThing* s) {
             TheEnvironment->Attachments->NewAttachment(s);
         }},
    };
    for (const Case& c : cases) {
        Reality.reset();
        Reality = std::make_unique<AIReality>();
        // A thing that no list owns.
        ProbeThing stranger(&List());
        stranger.InWorld = false;
        AIThing* ball = Make(tkBall);
        Make(tkBrick);
        Env().Links->NewLink()->LinkTo(ball);
        ASSERT_EQ(ValidateWorld(), "");
        c.breakIt(List(), &stranger);
        EXPECT_NE(ValidateWorld().find(c.expect), std::string::npos) << c.expect << ": " << ValidateWorld();
        // Mend by hand so the world can be torn down.
        List().Solids->Remove(&stranger);
        List().Present->Remove(&stranger);
        List().Departed->Clear();
        List().Thing(1)->InWorld = true;
        Env().Links->Link(0)->ClearTarget();
        Reality.reset();
    }
}

TEST_F(Validate, ALinkToAThingThatIsGoneIsReported) {
    AIThing* ball = Make(tkBall);
    AIThing* brick = Make(tkBrick);
    AILink* link = Env().Links->NewLink();
    link->LinkTo(ball);
    // A link made behind the world's back: its target is taken out and freed without the cut.
    List().Present->Remove(ball);
    List().Arrived->Remove(ball);
    List().Counts[tkBall] -= 1;
    ball->InWorld = false;
    List().Remove(ball);
    EXPECT_NE(ValidateWorld().find("not in the thing list"), std::string::npos);
    link->LinkTo(brick);
    EXPECT_EQ(ValidateWorld(), "");
}
