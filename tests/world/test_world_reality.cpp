// The reality and the environment: construction, the tick, the process-wide
// references, and the castle and structure builders.

#include "WorldFixture.h"

TEST(Reality, ConstructionAndDestructionSetAndResetTheWorldReferences) {
    // The second round shows that the first teardown left nothing behind: the references are set
    // afresh, the tick count is 0 again and the first thing gets Id 1 again.
    for (int round = 0; round < 2; ++round) {
        auto reality = std::make_unique<AIReality>();
        EXPECT_EQ(TheReality, reality.get());
        EXPECT_EQ(TheEnvironment, reality->Environment.get());
        EXPECT_EQ(TheEnvironment->Owner, reality.get());
        ASSERT_NE(Gravity, nullptr);
        EXPECT_EQ(Gravity, TheEnvironment->Gravity());
        EXPECT_EQ(Gravity->DX, 0);
        EXPECT_EQ(Gravity->DY, 0);
        EXPECT_EQ(Gravity->DH, -0.0147f);
        EXPECT_EQ(reality->TickCount, 0);
        EXPECT_EQ(reality->Interval, 16);
        EXPECT_TRUE(reality->IsFlowing());
        EXPECT_FALSE(reality->IsTicking());
        EXPECT_EQ(TheEnvironment->ThingList->Count(), 0);
        EXPECT_EQ(TheEnvironment->ThingList->CreateThing(tkBall)->Id, 1);
        reality.reset();
        EXPECT_EQ(TheReality, nullptr);
        EXPECT_EQ(TheEnvironment, nullptr);
        EXPECT_EQ(Gravity, nullptr);
    }
}

using World = WorldFixture;

TEST_F(World, EachTickCountsOnceInEitherMode) {
    Reality->Tick();
    EXPECT_EQ(Reality->TickCount, 1);
    Reality->SetTicking();
    EXPECT_TRUE(Reality->IsTicking());
    Reality->Tick();
    EXPECT_EQ(Reality->TickCount, 2);
    Reality->SetFlowing();
    EXPECT_TRUE(Reality->IsFlowing());
    // RemoveAll only marks the things. A tick that starts with each present thing already marked
    // still has to be counted.
    List().Present->RemoveAll();
    Frame();
    EXPECT_EQ(Reality->TickCount, 3);
}

TEST_F(World, ACastleOfTwoLevels) {
    const float x0 = -20, y0 = 50;
    Env().BuildCastle(2, x0, y0, 2);
    // The first level has 15 bricks, the second 17, and 4 toppers finish it: 15 + 17 + 4 = 36.
    ASSERT_EQ(List().Counts[tkBrick], 36);
    const AIPosition& first = *List().Thing(0)->Position;
    EXPECT_FLOAT_EQ(first.X, 2.02f + x0);
    EXPECT_FLOAT_EQ(first.Y, y0);
    // A brick's start height is (3 * level + its number + 10) * 2.01, with numbers from 1. Brick 1
    // on level 0 gives 11 * 2.01 = 22.11. The running number starts each brick above the one
    // before it.
    EXPECT_FLOAT_EQ(first.H, 22.11f);
    EXPECT_EQ(first.Mass, 8);
    // The second level's front row starts with a half brick over the gate's side.
    const AIPosition& lintelSide = *List().Thing(15)->Position;
    // Index 15 is brick number 16, the first after the 15 of the ground level. Half the length
    // goes with half the mass, 4 instead of 8.
    EXPECT_EQ(lintelSide.SizeX, 1);
    EXPECT_EQ(lintelSide.Mass, 4);
    EXPECT_FLOAT_EQ(lintelSide.H, (3 * 1 + 16 + 10) * 2.01f);
    // The four toppers stand on level 3 at the corners.
    const float corners[4][2] = {{0, 0}, {0, 4}, {4, 0}, {4, 4}};
    for (int i = 0; i < 4; ++i) {
        // 15 + 17 = 32 bricks come before the toppers, so they have indices 32 to 35 and numbers
        // 33 to 36.
        const AIPosition& top = *List().Thing(32 + i)->Position;
        EXPECT_FLOAT_EQ(top.X, 2.02f * corners[i][0] + x0);
        EXPECT_FLOAT_EQ(top.Y, 2.02f * corners[i][1] + y0);
        EXPECT_FLOAT_EQ(top.H, (9 + 33 + i + 10) * 2.01f) << i;
    }
    Frames(600);
    EXPECT_EQ(ValidateWorld(), "");
}

TEST_F(World, CastleSizesFollowTheLevels) {
    for (int levels : {1, 2, 8}) {
        List().Present->RemoveAll();
        // RemoveAll only marks, and the frame takes the bricks out and frees them. Without it the
        // last castle would still be in the count and use up the brick limit.
        Frame();
        Env().BuildCastle(levels, 0, 0, 1);
        EXPECT_EQ(List().Counts[tkBrick], 15 + 17 * (levels - 1) + 4) << levels;
    }
}

TEST_F(World, AStructureOfOneStorey) {
    Env().BuildStructure(1, -20, 50, 2);
    ASSERT_EQ(List().Count(), 5);
    const float pillars[4][2] = {{-20, 50}, {-20, 59}, {-11, 50}, {-11, 59}};
    for (int i = 0; i < 4; ++i) {
        const AIPosition& p = *List().Thing(i)->Position;
        EXPECT_FLOAT_EQ(p.X, pillars[i][0]);
        EXPECT_FLOAT_EQ(p.Y, pillars[i][1]);
        EXPECT_EQ(p.SizeX, 1);
        EXPECT_EQ(p.SizeY, 1);
        EXPECT_EQ(p.SizeH, 4);
        // Same rule as in the castle, on level 0: the four pillars start at 11, 12, 13 and 14
        // times 2.01, so no two begin at one height.
        EXPECT_FLOAT_EQ(p.H, (1 + i + 10) * 2.01f);
    }
    const AIPosition& slab = *List().Thing(4)->Position;
    EXPECT_FLOAT_EQ(slab.X, -20);
    EXPECT_FLOAT_EQ(slab.Y, 50);
    // The pillars stand 9 apart and are 1 wide, so together they span 10, the side of the slab.
    EXPECT_EQ(slab.SizeX, 10);
    EXPECT_EQ(slab.SizeY, 10);
    EXPECT_FLOAT_EQ(slab.SizeH, 0.8f);
    EXPECT_FLOAT_EQ(slab.H, (1.5f + 5 + 10) * 2.01f);
    EXPECT_TRUE(slab.Solid);
}

TEST_F(World, HighDropsStartAtTheCeiling) {
    Env().BuildStructure(10, 0, 0, 20);
    // A storey is four pillars and a slab, so ten storeys make 50 things, and index 49 is the
    // topmost slab.
    ASSERT_EQ(List().Count(), 50);
    EXPECT_EQ(List().Thing(49)->Position->H, 1024);
    EXPECT_LT(List().Thing(0)->Position->H, 1024);
}

TEST_F(World, ABuilderPlacesOnlyWhatTheBrickLimitLeaves) {
    for (int i = 0; i < 240; ++i) Make(tkBrick);
    // Eight levels would need 15 + 17 * 7 + 4 = 138 bricks. With 240 standing, only 16 fit under
    // the limit of 256, and the builder has to go on without the rest.
    Env().BuildCastle(8, -20, 50, 2);
    EXPECT_EQ(List().Counts[tkBrick], 256);
    EXPECT_EQ(List().Count(), 256);
    // Those 16 were numbered 1 to 16 by the castle: the first fell from its first height.
    EXPECT_FLOAT_EQ(List().Thing(240)->Position->H, 22.11f);
    // Pillars and slab count as bricks too, so with the kind full the builder adds nothing at all.
    Env().BuildStructure(1, 0, 0, 2);
    EXPECT_EQ(List().Count(), 256);
}
