// The motion step: gravity, drag, friction, forces, travel in sub-steps, collisions
// with solids, walls and the bounce on the ground.

#include <cmath>

#include "WorldFixture.h"

using Motion = WorldFixture;

// Gravity is added first, drag scales the sum, and the height then moves by the new velocity: (0 -
// 0.0147) x 0.99 = -0.014553, so H reaches 4.985447 within the same step.
TEST_F(Motion, FallingFromRestIsOneFinalStep) {
    AIPosition p(nullptr);
    p.SetH(5);
    p.ApplyMotion();
    const float dh = -0.0147f * 0.99f;
    EXPECT_FLOAT_EQ(p.Velocity->DH, dh);
    EXPECT_FLOAT_EQ(p.H, 5 + dh);
}

TEST_F(Motion, GroundStopsTheFallAndTheThingBouncesWithHalfItsSpeed) {
    AIPosition p(nullptr);
    p.SetH(0.5f);
    // The fall of 1.004553 would end below the ground from 0.5, so H is held at 0 and the velocity
    // is turned round at half its size: 0.50228.
    p.Velocity->DH = -1;
    p.ApplyMotion();
    EXPECT_EQ(p.H, 0);
    EXPECT_NEAR(p.Velocity->DH, (-1 - 0.0147) * 0.99 * -0.5, 1e-6);
    EXPECT_NEAR(p.Velocity->DH, 0.50228, 1e-5);
    // This step starts at H 0, where friction of 0.8 replaces both gravity and the 0.99 drag:
    // 0.50228 x 0.8 = 0.4018, and the thing rises by just that much.
    p.ApplyMotion();
    EXPECT_NEAR(p.Velocity->DH, 0.4018, 1e-4);
    EXPECT_FLOAT_EQ(p.H, p.Velocity->DH);
}

TEST_F(Motion, FrictionOnTheGround) {
    struct Case {
        float dx;
        // A speed of 0.05 is already cleared rather than scaled to 0.04; above that, 0.8 of it is
        // kept in either direction.
        float wantDX, wantX;
    } cases[] = {{0.04f, 0, 0}, {0.05f, 0, 0}, {1, 0.8f, 0.8f}, {-1, -0.8f, -0.8f}};
    for (const Case& c : cases) {
        AIPosition p(nullptr);
        p.Velocity->DX = c.dx;
        p.ApplyMotion();
        EXPECT_FLOAT_EQ(p.Velocity->DX, c.wantDX) << c.dx;
        EXPECT_NEAR(p.X, c.wantX, 1e-5) << c.dx;
        EXPECT_EQ(p.H, 0);
    }
}

TEST_F(Motion, WithoutGravityThingsInTheAirOnlySlowDown) {
    Gravity->DH = 0;
    AIPosition p(nullptr);
    p.SetH(50);
    p.Velocity->SetComponents(0.01f, 0, 0);
    float expected = 0.01f;
    int steps = 0;
    while (p.Velocity->DX != 0 && steps < 1000) {
        p.ApplyMotion();
        // The limit is tested on the speed before the step, so a value that has just dropped to
        // 0.001 or less lasts until the next step.
        expected = expected <= 0.001f ? 0 : expected * 0.99f;
        ASSERT_FLOAT_EQ(p.Velocity->DX, expected) << "step " << steps;
        ++steps;
    }
    EXPECT_EQ(p.H, 50);
    // 0.01 x 0.99^230 is the first value at or below 0.001; the step after clears it.
    EXPECT_EQ(steps, 231);
}

TEST_F(Motion, AForceIsDividedByTheMassAfterFriction) {
    AIPosition p(nullptr);
    p.Mass = 8;
    p.Velocity->DX = 0.04f;  // stopped by friction first
    // Were the force added before friction, the result would be (0.04 + 0.25) x 0.8 = 0.232
    // instead of 2 / 8 = 0.25.
    p.AppliedForce->SetComponents(2, 0, 0);
    p.ApplyMotion();
    EXPECT_FLOAT_EQ(p.Velocity->DX, 0.25f);
    // A force acts for one step; left in place it would speed the thing up again at the next.
    EXPECT_EQ(p.AppliedForce->Magnitude(), 0);
}

TEST_F(Motion, CollideStepsBackPushesTheSolidAndBrakes) {
    AIThing* brick = MakeAt(tkBrick, 2, 0, 0);
    AIPosition ball(nullptr);
    ball.SetShape(false, 0.5f, 0.5f, 0.5f, 0.5f);
    // X is the low edge, so the ball spans 1.55 to 2.05 and reaches into the brick that begins at
    // 2. Taking back the step of 0.1 leaves its far edge at 1.95.
    ball.SetLocation(1.55f, 0.5f, 0);
    ball.Velocity->DX = 1;
    ball.Collide(0.1f, 0, 0);
    EXPECT_FLOAT_EQ(ball.X, 1.45f);
    EXPECT_FLOAT_EQ(ball.Velocity->DX, 1 - 0.15f);
    EXPECT_FLOAT_EQ(brick->Position->AppliedForce->DX, 0.1f);
    // Clear of the brick now: nothing happens.
    ball.Collide(0.1f, 0, 0);
    EXPECT_FLOAT_EQ(ball.X, 1.45f);
    EXPECT_FLOAT_EQ(brick->Position->AppliedForce->DX, 0.1f);
}

// Sub-steps run only while the signed sum of the remainder is above 0.1, so a thing
// moving towards -X makes one step and can pass a thin solid that one moving towards
// +X runs into.
TEST_F(Motion, OnlyThingsMovingTowardsPlusTakeSubSteps) {
    AIThing* wall = MakeAt(tkBrick, 4.5f, -0.5f, 0);
    wall->Position->SetBox(true, 0.1f, 2, 2);

    AIPosition leftward(nullptr);
    leftward.SetShape(false, 0.5f, 0.5f, 0.5f, 0.5f);
    leftward.SetLocation(5, 0, 0);
    leftward.Velocity->DX = -1;
    leftward.ApplyMotion();
    // It ends spanning 4.2 to 4.7 with the wall's 4.5 to 4.6 between its two faces, yet no
    // collision is recorded.
    EXPECT_NEAR(leftward.X, 4.2f, 1e-5);
    EXPECT_EQ(wall->Position->AppliedForce->DX, 0);

    AIPosition rightward(nullptr);
    rightward.SetShape(false, 0.5f, 0.5f, 0.5f, 0.5f);
    // The front starts at 4.2 and friction leaves 0.8 of travel, enough to reach 5.0 if the wall
    // did not stop it.
    rightward.SetLocation(3.7f, 0, 0);
    rightward.Velocity->DX = 1;
    rightward.ApplyMotion();
    EXPECT_GT(wall->Position->AppliedForce->DX, 0);
    EXPECT_LT(rightward.Velocity->DX, 0.8f);
    EXPECT_LT(rightward.MaxX(), 4.5f + 0.1f);
}

TEST_F(Motion, AWallReversesTheVelocityOncePerSubStepBeyondIt) {
    Gravity->DH = 0;
    // At the wall already, every sub-step and the final step end beyond it:
    // 0.1485 takes 4 sub-steps (5 reversals), 0.198 takes 7 (8 reversals).
    struct Case {
        float dx, want;
    } cases[] = {{0.15f, -0.15f * 0.99f}, {0.2f, 0.2f * 0.99f}};
    for (const Case& c : cases) {
        AIPosition p(nullptr);
        // At H 10 drag applies instead of ground friction, which gives the 0.1485 and 0.198 above.
        p.SetLocation(125, 0, 10);
        p.Velocity->DX = c.dx;
        p.ApplyMotion();
        EXPECT_EQ(p.X, 125);
        EXPECT_FLOAT_EQ(p.Velocity->DX, c.want) << c.dx;
    }
}

TEST_F(Motion, OverlapsIncludesTouchingEdgesAndIsNotSymmetric) {
    auto box = [](float x, float y, float h, float size) {
        auto p = std::make_unique<AIPosition>(nullptr);
        p->SetLocation(x, y, h);
        p->SetShape(true, 1, size, size, size);
        return p;
    };
    auto a = box(0, 0, 0, 2);
    auto touching = box(2, 1, 1, 2);
    EXPECT_TRUE(a->Overlaps(*touching));
    auto apart = box(2.01f, 1, 1, 2);
    EXPECT_FALSE(a->Overlaps(*apart));
    auto big = box(0, 0, 0, 10);
    auto small = box(2, 2, 2, 1);
    // The big box holds the small one entirely and still reports no overlap, so the order of the
    // two matters: the smaller must ask the larger.
    EXPECT_FALSE(big->Overlaps(*small));
    EXPECT_TRUE(small->Overlaps(*big));
}

TEST_F(Motion, OverlapsAnySolidSkipsItsOwnPosition) {
    AIThing* brick = MakeAt(tkBrick, 0, 0, 0);
    // The brick is itself among the solids; without the skip it would collide with itself at every
    // step.
    EXPECT_FALSE(brick->Position->OverlapsAnySolid());
    AIPosition probe(nullptr);
    probe.SetLocation(1, 1, 1);
    probe.SetShape(false, 1, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(probe.OverlapsAnySolid());
    probe.SetLocation(10, 10, 0);
    EXPECT_FALSE(probe.OverlapsAnySolid());
}

TEST_F(Motion, ABrickDroppedOnAnotherComesToRestOnIt) {
    AIThing* below = MakeAt(tkBrick, 0, 0, 0);
    AIThing* above = MakeAt(tkBrick, 0, 0, 6);
    Frames(400);
    EXPECT_EQ(below->Position->H, 0);
    // The range leaves half a unit either way around 2.
    EXPECT_GE(above->Position->H, 1.5f);
    EXPECT_LE(above->Position->H, 2.5f);
    EXPECT_EQ(ValidateWorld(), "");
}
