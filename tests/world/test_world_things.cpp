// The thing list: kinds and limits, the factories' start values and draw order, the
// tick, removal and freeing, vibes, nets and the clearance climb of new bricks.

#include <cmath>

#include "WorldFixture.h"

using Things = WorldFixture;

TEST_F(Things, KindsWithoutAFactoryAreRefused) {
    // Kind 5 is a gap within the range of kinds, and the others lie beyond it at both ends. All
    // have to be refused before a count is raised or a thing is added.
    for (ThingKind kind : {5, 18, 31, 32, -1, 1000}) {
        EXPECT_FALSE(List().CanCreate(kind)) << kind;
        EXPECT_EQ(List().CreateThing(kind), nullptr) << kind;
    }
    EXPECT_EQ(List().Counts[5], 0);
    EXPECT_EQ(List().Count(), 0);
}

TEST_F(Things, EveryKindStopsAtItsLimit) {
    const struct {
        ThingKind kind;
        int32_t limit;
    } limits[] = {{tkBall, 32},     {tkQuestrelBot, 16}, {tkApple, 64},  {tkBird, 256},    {tkFlock, 12},
                  {tkGlobalBot, 4}, {tkAppleTree, 128},  {tkBrick, 256}, {tkExplosion, 32}, {tkBomb, 64},
                  {tkNet, 4},       {tkCrab, 32},        {tkHawk, 8},    {tkGrazer, 64},   {tkTrex, 8},
                  {tkVibe, 64},     {tkWeapon, 16}};
    for (const auto& l : limits) {
        EXPECT_EQ(List().Limits[l.kind], l.limit) << KindName(l.kind);
        // Things whose construction makes others may fill the kind themselves.
        while (List().CanCreate(l.kind)) ASSERT_NE(List().CreateThing(l.kind), nullptr) << KindName(l.kind);
        // The count, the limit and the number actually in Present have to agree. A thing built by
        // another thing's constructor goes through the same count, so it cannot push a kind past
        // its limit.
        EXPECT_EQ(List().Counts[l.kind], l.limit) << KindName(l.kind);
        EXPECT_EQ(List().CreateThing(l.kind), nullptr) << KindName(l.kind);
        EXPECT_EQ(List().Present->CountKind(l.kind), l.limit) << KindName(l.kind);
    }
    // The 17 limits add up to 1060, so no thing beyond the counted kinds slipped in.
    EXPECT_EQ(List().Count(), 1060);
    EXPECT_EQ(ValidateWorld(), "");
}

TEST_F(Things, AFullKindTakesANewThingOnlyAfterTheTickThatRemovedOne) {
    for (int i = 0; i < 32; ++i) Make(tkBall);
    EXPECT_EQ(List().CreateThing(tkBall), nullptr);
    List().Thing(3)->Remove();
    // Remove only marks the ball. The count that CanCreate goes by falls in the tick's removal
    // step, so the place is still taken here.
    EXPECT_EQ(List().CreateThing(tkBall), nullptr);
    Frame();
    EXPECT_NE(List().CreateThing(tkBall), nullptr);
}

// The draws of the factories, replayed from the same seed in the order they are written.
// Living kinds draw in their own construction too, so their starts are checked with them.
TEST_F(Things, FactoriesDrawTheirStartInOrder) {
    struct Start {
        float x, y, h;
    };
    const struct {
        ThingKind kind;
        // Lambdas without captures convert to plain function pointers, which lets the table hold
        // the replay of each factory beside its kind.
        Start (*draw)();
    } cases[] = {
        {tkBall, [] { float x = Random(20) - 10.0f; float y = Random(20) - 10.0f; return Start{x, y, Random(5) + 3.0f}; }},
        {tkWeapon, [] { float x = Random(20) - 10.0f; float y = Random(20) - 10.0f; return Start{x, y, Random(5) + 3.0f}; }},
        {tkBrick,
         [] {
             // The draws are spread over separate statements because the order in which the
             // operands of one expression are evaluated is not fixed. The spot is 5 to 9 or 30 to
             // 34 in x, and 5 to 9 or -20 to -16 in y.
             float x = 25.0f * Random(2);
             x = x + 4 * Random() + 5;
             float shift = 25.0f * Random(2);
             return Start{x, 4 * Random() + 5 - shift, 5};
         }},
        {tkApple, [] { float x = 10 * Random(); return Start{x, 10 * Random(), 5}; }},
        {tkFlock, [] { float x = 10 * Random(); return Start{x, 10 * Random(), 5}; }},
        {tkCrab, [] { float x = 10 * Random(); return Start{x, -10 * Random(), 5}; }},
        // Their own construction draws first: the hawk its health, the tree its growth.
        {tkHawk, [] { Random(500); float x = 10 * Random(); return Start{x, -10 * Random(), 5}; }},
        {tkAppleTree, [] { Random(10000); float x = (8 * Random() - 4) * 4; return Start{x, Random() * 6 * 3, 5}; }},
        {tkGlobalBot, [] { float x = static_cast<float>(Random(5)); return Start{x, static_cast<float>(Random(5)), 0}; }},
    };
    for (const auto& c : cases) {
        for (uint64_t seed : {1u, 2u, 77u}) {
            SeedRandom(seed);
            Start want = c.draw();
            // A lone brick has nothing to climb over.
            List().Present->RemoveAll();
            Frame();
            // Seeding again directly before Make puts the factory at the point where the replay
            // began, whatever the clearing frame has drawn in between.
            SeedRandom(seed);
            AIThing* t = Make(c.kind);
            ASSERT_NE(t, nullptr);
            // The comparison is exact: the replay does the same float arithmetic in the same
            // order, so a reordered draw in a factory shows up at once.
            EXPECT_EQ(t->Position->X, want.x) << KindName(c.kind) << " seed " << seed;
            EXPECT_EQ(t->Position->Y, want.y) << KindName(c.kind) << " seed " << seed;
            EXPECT_EQ(t->Position->H, want.h) << KindName(c.kind) << " seed " << seed;
        }
    }
}

// Kinds whose own construction draws too: their spots are checked by range. X and Y are
// whole numbers where the factory draws integers.
TEST_F(Things, FactoriesPutEachKindInItsStartingArea) {
    // The bounds follow from the draws. For the tree, (8u - 4) * 4 with u in [0, 1) runs from -16
    // to 16 and 6u * 3 from 0 to 18. Random(5) gives 0 to 4. Both ends are allowed.
    const struct {
        ThingKind kind;
        float minX, maxX, minY, maxY, h;
        bool whole;
    } areas[] = {
        {tkQuestrelBot, 0, 4, 0, 4, 0, true},  {tkGlobalBot, 0, 4, 0, 4, 0, true},
        {tkApple, 0, 10, 0, 10, 5, false},     {tkFlock, 0, 10, 0, 10, 5, false},
        {tkBird, 0, 10, -10, 0, 5, false},     {tkCrab, 0, 10, -10, 0, 5, false},
        {tkHawk, 0, 10, -10, 0, 5, false},     {tkGrazer, 0, 10, -10, 0, 5, false},
        {tkTrex, 0, 10, -10, 0, 5, false},     {tkAppleTree, -16, 16, 0, 18, 5, false},
        {tkExplosion, 0, 0, 0, 0, 0, true},    {tkBomb, 0, 0, 0, 0, 0, true},
        {tkVibe, 0, 0, 0, 0, 0, true},
    };
    for (const auto& a : areas) {
        // Up to four samples are taken per kind. The CanCreate test ends the loop early when a
        // kind is full, because Make is expected to succeed here.
        for (int i = 0; i < 4 && List().CanCreate(a.kind); ++i) {
            const AIPosition& p = *Make(a.kind)->Position;
            EXPECT_GE(p.X, a.minX) << KindName(a.kind);
            EXPECT_LE(p.X, a.maxX) << KindName(a.kind);
            EXPECT_GE(p.Y, a.minY) << KindName(a.kind);
            EXPECT_LE(p.Y, a.maxY) << KindName(a.kind);
            EXPECT_EQ(p.H, a.h) << KindName(a.kind);
            if (a.whole) {
                EXPECT_EQ(p.X, std::floor(p.X)) << KindName(a.kind);
                EXPECT_EQ(p.Y, std::floor(p.Y)) << KindName(a.kind);
            }
        }
    }
}

TEST_F(Things, FactoriesGiveTheirShapesAndStartValues) {
    const struct {
        ThingKind kind;
        bool solid;
        float mass, sx, sy, sh;
    } shapes[] = {
        {tkBall, false, 0.5f, 0.5f, 0.5f, 0.5f},  {tkQuestrelBot, false, 2, 0.4f, 0.4f, 1},
        {tkApple, true, 0.5f, 0.1f, 0.1f, 0.1f},  {tkBird, true, 1, 0.3f, 0.3f, 0.2f},
        {tkFlock, false, 1, 3, 3, 3},             {tkGlobalBot, false, 1, 3, 3, 3},
        {tkAppleTree, true, 4, 0.5f, 0.5f, 1},    {tkBrick, true, 8, 2, 2, 2},
        {tkExplosion, false, 1, 3, 3, 3},         {tkBomb, false, 2, 0.25f, 0.25f, 0.3f},
        {tkNet, true, 100, 3, 3, 3},              {tkCrab, true, 1, 0.3f, 0.3f, 0.2f},
        {tkHawk, true, 1, 0.75f, 0.75f, 0.4f},    {tkGrazer, true, 1, 0.75f, 0.75f, 0.4f},
        {tkTrex, true, 1, 0.75f, 0.75f, 0.4f},    {tkVibe, false, 100000, 0, 0, 0},
        {tkWeapon, false, 0.5f, 2, 2, 0.5f},
    };
    for (const auto& s : shapes) {
        AIThing* t = Make(s.kind);
        ASSERT_NE(t, nullptr);
        const AIPosition& p = *t->Position;
        EXPECT_EQ(t->Kind, s.kind);
        EXPECT_EQ(p.Solid, s.solid) << KindName(s.kind);
        EXPECT_EQ(p.Mass, s.mass) << KindName(s.kind);
        EXPECT_EQ(p.SizeX, s.sx) << KindName(s.kind);
        EXPECT_EQ(p.SizeY, s.sy) << KindName(s.kind);
        EXPECT_EQ(p.SizeH, s.sh) << KindName(s.kind);
        // The Solid flag and membership in Solids are two things: apples, birds and nets carry the
        // flag, but only bricks are entered in the list.
        EXPECT_EQ(List().Solids->Contains(t), s.kind == tkBrick) << KindName(s.kind);
        // No frame runs within this loop, so what was made is still in Arrived and has Age 0.
        EXPECT_TRUE(List().Arrived->Contains(t));
        EXPECT_TRUE(t->InWorld);
        EXPECT_EQ(t->Age, 0);
    }

    SeedRandom(5);
    AIThing* ball = Make(tkBall);
    SeedRandom(5);
    // Skips the three draws that place the ball, so that the next two are those of its starting
    // push. The comma operator keeps them in order.
    Random(20), Random(20), Random(5);
    float fx = 0.1f * Random() - 0.05f;
    float fy = 0.1f * Random() - 0.05f;
    EXPECT_EQ(ball->Position->AppliedForce->DX, fx);
    EXPECT_EQ(ball->Position->AppliedForce->DY, fy);
    EXPECT_EQ(ball->Position->AppliedForce->DH, 0.15f);

    SeedRandom(6);
    AIThing* weapon = Make(tkWeapon);
    SeedRandom(6);
    Random(20), Random(20), Random(5);
    float wx = Random() - 0.5f;
    EXPECT_EQ(weapon->Position->AppliedForce->DX, wx);
    // The second push draw is taken inside the expectation itself, so it must stay after the line
    // that draws wx.
    EXPECT_EQ(weapon->Position->AppliedForce->DY, Random() - 0.5f);
    EXPECT_EQ(weapon->Position->AppliedForce->DH, 0);

    EXPECT_EQ(Make<AIFruit>(tkApple)->Health, 512);
    auto* bomb = Make<AIBomb>(tkBomb);
    EXPECT_EQ(bomb->FuseTime, 128);
    EXPECT_EQ(bomb->Style, 0);
    EXPECT_EQ(bomb->Strength, 0.175f);
    EXPECT_EQ(bomb->Decay, 0.025f);
    EXPECT_EQ(bomb->Radius, 25);
    auto* explosion = Make<AIExplosion>(tkExplosion);
    EXPECT_EQ(explosion->Style, 0);
    EXPECT_EQ(explosion->Strength, 0.5f);
    EXPECT_EQ(explosion->Decay, 0.1f);
    EXPECT_EQ(explosion->Radius, 25);
}

TEST_F(Things, NetsAlternateSidesByTheCountBeforeThem) {
    float xs[4];
    for (int i = 0; i < 4; ++i) {
        auto* net = Make<AINet>(tkNet);
        xs[i] = net->Position->X;
        // A net is placed at an angle of pi times the number of nets before it, on a circle of
        // radius 50. The sine of a rounded pi is not exactly 0, hence the tolerance.
        EXPECT_NEAR(net->Position->Y, 0, 1e-4);
        EXPECT_EQ(net->CatchRadius, 3);
        EXPECT_EQ(net->Score, 0);
    }
    EXPECT_FLOAT_EQ(xs[0], 50);
    EXPECT_FLOAT_EQ(xs[1], -50);
    EXPECT_FLOAT_EQ(xs[2], 50);
    EXPECT_FLOAT_EQ(xs[3], -50);
    EXPECT_EQ(List().CreateThing(tkNet), nullptr);

    // The net taken away stood at 50, yet the new one goes to -50. Only the count decides, not
    // which side has room.
    List().Present->FirstOfKind(tkNet)->Remove();
    Frame();
    EXPECT_FLOAT_EQ(Make(tkNet)->Position->X, -50);  // three nets stand: the next takes 3 x pi
}

TEST_F(Things, ANewBrickClimbsClearOfTheBricksNearItsSpot) {
    // Replay the new brick's spot and put a brick there first.
    SeedRandom(9);
    float x = 25.0f * Random(2);
    x = x + 4 * Random() + 5;
    float shift = 25.0f * Random(2);
    float y = 4 * Random() + 5 - shift;
    // The obstacle gets a brick's shape and stands at H 5, the height at which a new brick starts.
    AddProbe(tkBrick, x, y, 5)->Position->SetShape(true, 8, 2, 2, 2);
    SeedRandom(9);
    // From 5 the brick rises 2 at a time. 17 - 5 = 12 is still too near, so 19, with a difference
    // of 14, is the first height that is clear.
    AIThing* brick = Make(tkBrick);
    // At H 17 it is still within 12 (the height difference alone), at 19 it is clear.
    EXPECT_EQ(brick->Position->X, x);
    EXPECT_EQ(brick->Position->H, 19);
}

TEST_F(Things, ABrickThatCannotGetClearStaysAtTheCeiling) {
    AIThing* block = AddProbe(tkBrick, -125, -125, 0);
    // The box is 250 wide each way and covers any spot the brick factory can draw. At 1100 it is
    // taller than the ceiling of 1024, so no height is clear and the climb has to end at its
    // limit.
    block->Position->SetBox(true, 250, 250, 1100);
    AIThing* brick = Make(tkBrick);
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(brick->Position->H, 1024);
}

TEST_F(Things, ARemovedThingStaysPresentForTheRestOfItsTickAndIsFreedAfterIt) {
    AIThing* victim = Make(tkBall);
    bool seenAfterRemove = false;
    auto* remover = AddProbe(tkCrab);
    remover->OnAct = [&](ProbeThing&) {
        // The callback runs in each tick the probe acts in; the test on Age limits the removal to
        // the first one.
        if (remover->Age != 1) return;
        victim->Remove();
        seenAfterRemove = List().Present->Contains(victim) && !victim->InWorld;
    };
    AIThing* watcher = AddProbe(tkHawk);
    bool watcherSaw = false;
    // The watcher is added after the remover, and a search by kind in that same tick still has to
    // return the marked ball.
    static_cast<ProbeThing*>(watcher)->OnAct = [&](ProbeThing& self) {
        if (self.Age == 1) watcherSaw = List().Present->FirstOfKind(tkBall) == victim;
    };
    const int32_t before = List().Count();
    // Tick is called without the rest of a frame, to look at the state between the removal step
    // and the freeing. The ball has left Present and the count, but its memory is still valid and
    // Departed holds it.
    Reality->Tick();
    EXPECT_TRUE(seenAfterRemove);
    EXPECT_TRUE(watcherSaw);
    EXPECT_EQ(victim->Age, 1);  // it still acted in its last tick
    EXPECT_FALSE(List().Present->Contains(victim));
    EXPECT_TRUE(List().Departed->Contains(victim));
    EXPECT_EQ(List().Counts[tkBall], 0);
    // Only now is the ball freed and dropped from the list of all things, so pointers to it, such
    // as victim, must not be used after this.
    List().PurgeDeparted();
    EXPECT_EQ(List().Count(), before - 1);
    EXPECT_EQ(List().Departed->Count(), 0);
    EXPECT_EQ(ValidateWorld(), "");
}

TEST_F(Things, ASecondRemoveIsIgnored) {
    AIThing* ball = Make(tkBall);
    Make(tkBall);
    ball->Remove();
    ball->Remove();
    List().Present->RemoveKind(tkBall);
    // The first ball was marked three times and the second once. Each is entered only once,
    // otherwise the removal step would lower the count twice and the purge would free a ball
    // twice.
    EXPECT_EQ(List().Departed->Count(), 2);
    Reality->Tick();
    EXPECT_EQ(List().Counts[tkBall], 0);
    EXPECT_EQ(ValidateWorld(), "");
    // A second removal step before the freeing lowers no count again.
    Reality->Tick();
    EXPECT_EQ(List().Counts[tkBall], 0);
    List().PurgeDeparted();
    EXPECT_EQ(List().Count(), 0);
    EXPECT_EQ(ValidateWorld(), "");
}

TEST_F(Things, FreeingWaitsForTheRemovalStep) {
    AIThing* ball = Make(tkBall);
    ball->Remove();
    // The ball is in Departed but also still in Present. Freeing it now would leave Present with a
    // pointer to freed memory, so the purge has to pass it over.
    List().PurgeDeparted();  // before any tick took it out of Present
    EXPECT_TRUE(List().Contains(ball));
    EXPECT_EQ(ValidateWorld(), "");
    Frame();
    EXPECT_EQ(List().Count(), 0);
}

TEST_F(Things, AThingRemovedWhileOthersAreFreedLeavesAtTheNextTick) {
    auto* first = AddProbe(tkCrab);
    AIThing* second = Make(tkBall);
    // The callback runs while the purge is freeing the crab, so Departed gains an entry in the
    // middle of that work. The new entry has not been through a removal step and has to wait for
    // the next frame.
    first->OnDestroy = [second] { second->Remove(); };
    first->Remove();
    Frame();
    EXPECT_FALSE(second->InWorld);
    EXPECT_TRUE(List().Departed->Contains(second));
    EXPECT_EQ(ValidateWorld(), "");
    Frame();
    EXPECT_EQ(List().Count(), 0);
    EXPECT_EQ(List().Counts[tkBall], 0);
}

TEST_F(Things, ThingsMadeDuringATickActFromTheNextOne) {
    AIThing* made = nullptr;
    auto* maker = AddProbe(tkCrab);
    maker->OnAct = [&](ProbeThing& self) {
        // The brick joins the world while the tick is under way. It must not act or move in it, so
        // its Age stays 0 and it is still at its starting height of 5.
        if (self.Age == 1) made = List().CreateThing(tkBrick);
    };
    Frame();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Age, 0);
    EXPECT_EQ(made->Position->H, 5);  // it did not move either
    Frame();
    EXPECT_EQ(made->Age, 1);
    EXPECT_EQ(maker->Age, 2);
}

TEST_F(Things, EmitVibeMakesAVibeAtTheThingUnlessVibesAreFull) {
    AIThing* ball = MakeAt(tkBall, 3, -4, 2);
    ball->Position->SetDirection(1);
    // The arguments are the sound index and the lifetime. Place and direction are taken from the
    // ball.
    ball->EmitVibe(18, 1);
    auto* vibe = static_cast<AIVibe*>(List().Present->FirstOfKind(tkVibe));
    ASSERT_NE(vibe, nullptr);
    EXPECT_EQ(vibe->SoundIndex, 18);
    EXPECT_EQ(vibe->Lifetime, 1);
    EXPECT_EQ(vibe->Style, 0);
    EXPECT_EQ(vibe->Position->X, 3);
    EXPECT_EQ(vibe->Position->Y, -4);
    EXPECT_EQ(vibe->Position->H, 2);
    EXPECT_EQ(vibe->Position->Direction, 1);
    EXPECT_TRUE(List().Arrived->Contains(vibe));

    while (List().CanCreate(tkVibe)) Make(tkVibe);
    const int32_t count = List().Count();
    // With all 64 vibes in use the call has to do nothing, since no vibe can be made to fill in.
    ball->EmitVibe(18, 1);
    EXPECT_EQ(List().Count(), count);
}

TEST_F(Things, DestroyingTheWorldCutsTheLinksOfThingsStillInIt) {
    auto* holder = AddProbe<AICreature>(tkGrazer);
    holder->Holding->Hold(Make(tkBall));
    // The first link belongs to a creature, this one to the environment. Both still point at balls
    // when the world is torn down, so the teardown has to cut them whichever side goes first.
    Env().Links->NewLink()->LinkTo(Make(tkBall));
    Reality.reset();
    EXPECT_EQ(TheReality, nullptr);
    EXPECT_EQ(TheEnvironment, nullptr);
    EXPECT_EQ(Gravity, nullptr);
}

// A solid whose flag was cleared while it stood in Solids must still leave Solids before
// it is freed, or every later motion step would collide with freed memory.
TEST_F(Things, ARemovedThingLeavesSolidsWhateverItsFlagSays) {
    AIThing* brick = Make(tkBrick);
    brick->Position->Solid = false;
    brick->Remove();
    Frame();
    // Membership in the list decides whether the brick is taken out, so no entry may be left
    // although the flag says it is not solid.
    EXPECT_EQ(List().Solids->Count(), 0);
    EXPECT_EQ(ValidateWorld(), "");
}
