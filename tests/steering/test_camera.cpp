// The camera: the approach, the follow and free steps, the toggle, the mouse and the wheel.

#include "SteeringFixture.h"

#include <cmath>
#include <numbers>

namespace {

using CameraSteps = SteeringFixture;

constexpr float Pi = std::numbers::pi_v<float>;

TEST_F(CameraSteps, StartsWithItsFirstValues) {
    EXPECT_EQ(Camera->CameraMode, TCameraMode::Follow);
    EXPECT_EQ(Camera->CameraLag, 16);
    EXPECT_EQ(Camera->FollowDistance, 10);
    EXPECT_EQ(Camera->FollowHeight, 2.5f);
    EXPECT_EQ(Camera->LastMouseX, 0);
    EXPECT_EQ(Camera->LastMouseY, 0);
    EXPECT_TRUE(Camera->ShoulderCam);
}

TEST_F(CameraSteps, FirstStepApproachesTheOldGoalThenSettlesBehindTheBot) {
    // The approach runs first, with the goal and lag left by the step before; the follow step then
    // writes a new goal and lag. In the other order Position would already head for the new goal
    // here.
    Camera->UpdateCamera();
    // The approach used the start goal (5, 5, 2) with lag 16 ...
    const float step = static_cast<float>(std::sqrt(double(std::sqrt(50.0f))) / 16);
    // From (10, 10) to (5, 5) is 7.07 across; its root, 2.66, over the lag of 16 gives 0.166, so X
    // and Y both land near 9.834. Height goes separately: 8 to go, root 2.83, over 16 is 0.177.
    EXPECT_FLOAT_EQ(Position.X, 10 - step);
    EXPECT_FLOAT_EQ(Position.Y, 10 - step);
    EXPECT_FLOAT_EQ(Position.H, 10 - static_cast<float>(std::sqrt(8.0) / 16));
    // ... and the follow step then put the goal 10 behind and 2.5 above the bot (heading +Y).
    EXPECT_NEAR(Goal.X, 0, 1e-5);
    EXPECT_NEAR(Goal.Y, -10, 1e-5);
    EXPECT_FLOAT_EQ(Goal.H, 2.5f);
    // Goal.Direction is the bearing from the bot out to the goal, here half a turn from the bot's
    // heading, so it points along -Y.
    EXPECT_FLOAT_EQ(Goal.Direction, 1.5707964f + Pi);
    EXPECT_EQ(Camera->CameraLag, 2);
    EXPECT_EQ(Stage.LookAt, "mirror 0");
    EXPECT_FLOAT_EQ(Focus.X, Bot->Position->X);
    EXPECT_EQ(Stage.Placed, 1);
    EXPECT_EQ(Stage.Moved, 1);

    for (int i = 0; i < 200; ++i) Camera->UpdateCamera();
    EXPECT_NEAR(Position.X, 0, 1e-4);
    EXPECT_NEAR(Position.Y, -10, 1e-4);
    EXPECT_NEAR(Position.H, 2.5f, 1e-4);
}

TEST_F(CameraSteps, WithoutShoulderCamTheGoalKeepsItsBearingAndTrailsSlowly) {
    Camera->ShoulderCam = false;
    // Bearing 0 puts the goal 10 along +X from the bot. With ShoulderCam on, the step would
    // replace it by the bot's heading plus Pi.
    Goal.SetDirection(0);
    Camera->UpdateCamera();
    EXPECT_FLOAT_EQ(Goal.Direction, 0);
    EXPECT_FLOAT_EQ(Goal.X, 10);
    EXPECT_NEAR(Goal.Y, 0, 1e-6);
    EXPECT_EQ(Camera->CameraLag, 24);
    // The bot turns: the goal stays east of it.
    Bot->Position->SetDirection(3);
    Camera->UpdateCamera();
    EXPECT_FLOAT_EQ(Goal.X, 10);
}

TEST_F(CameraSteps, LosingTheTargetFallsBackToFreeFlightAndTakesTheKeyboard) {
    struct Case {
        const char* name;
        bool cutLink;
        bool dropTarget;
    };
    const Case cases[] = {{"user's bot left", true, false}, {"followed mirror died", false, true}};
    for (const Case& c : cases) {
        // Each case needs a fresh world. Tearing down first keeps these calls paired with the
        // SetUp and TearDown that GoogleTest runs around the body.
        TearDown();
        SetUp();
        // Removing the bot leaves Stage.Target set, while clearing the target leaves the bot in
        // the world. Both must end in the same fallback, so in the second case a bot that still
        // exists loses the keyboard too.
        if (c.cutLink) Bot->Remove();
        if (c.dropTarget) Stage.Target = nullptr;
        Camera->UpdateCamera();
        EXPECT_EQ(Stage.Target, nullptr) << c.name;
        EXPECT_EQ(Camera->CameraMode, TCameraMode::Free) << c.name;
        EXPECT_EQ(Stage.LookAt, "focus") << c.name;
        EXPECT_FLOAT_EQ(Goal.H, 1) << c.name;
        EXPECT_FLOAT_EQ(Focus.H, 1) << c.name;
        EXPECT_EQ(Camera->CameraLag, 1) << c.name;
        EXPECT_FALSE(Control->BotControl()) << c.name;
    }
}

TEST_F(CameraSteps, FreeStepPutsTheLookAtPointHalfAUnitAheadAtItsOwnHeight) {
    Camera->CameraMode = TCameraMode::Free;
    Goal.SetLocation(20, 30, 7);
    Goal.SetDirection(Pi / 2);
    Focus.SetH(4);
    Camera->FreeStep();
    EXPECT_NEAR(Focus.X, 20, 1e-5);
    EXPECT_FLOAT_EQ(Focus.Y, 30.5f);
    EXPECT_FLOAT_EQ(Focus.H, 4);
    EXPECT_FLOAT_EQ(Focus.Direction, Pi / 2);
    EXPECT_FLOAT_EQ(Stage.FocusCube.Y, 30.5f);
}

TEST_F(CameraSteps, ToggleHandsTheKeyboardBetweenCameraAndBot) {
    auto* other = Make<AIQuestrel>(tkQuestrelBot);
    Stage.Things = {Bot, other};
    // FindQuestrelBot starts one past the cursor, so from 0 it meets the other bot at index 1
    // before the user's own.
    Stage.Cursor = 0;

    Camera->Toggle();
    EXPECT_EQ(Camera->CameraMode, TCameraMode::Free);
    EXPECT_FALSE(Bot->Controlled);
    EXPECT_FALSE(Control->BotControl());
    EXPECT_EQ(Stage.Target, Stage.Mirror(0)) << "the target stays";
    EXPECT_EQ(Camera->CameraLag, 1);

    // Back to following: the next Questrel bot after the cursor, which need not be the user's.
    Camera->Toggle();
    EXPECT_EQ(Camera->CameraMode, TCameraMode::Follow);
    EXPECT_EQ(Stage.Target, Stage.Mirror(1));
    EXPECT_EQ(Stage.LookAt, "land");
    EXPECT_EQ(Camera->CameraLag, 16);
    EXPECT_TRUE(Bot->Controlled);
    EXPECT_TRUE(Control->BotControl());

    // No Questrel bot shown: the old target stays.
    Stage.Things = {Bot, Make(tkBall)};
    // The cursor is still at 1 from the search before. The first Toggle flies free; the second
    // searches again, wraps to index 0 and picks the bot there in place of the ball.
    Stage.Target = Stage.Mirror(1);
    Camera->Toggle();
    Camera->Toggle();
    EXPECT_EQ(Stage.Target, Stage.Mirror(0));
    // With just a ball in the list the search returns null, and Toggle must not store that null as
    // the target.
    Stage.Things = {Make(tkBall)};
    Stage.Target = Stage.Mirror(0);
    Camera->Toggle();
    Camera->Toggle();
    EXPECT_EQ(Stage.Target, Stage.Mirror(0));
}

TEST_F(CameraSteps, ToggleAfterTheUserBotHasLeftMovesOnlyTheCamera) {
    Camera->Toggle();
    Bot->Remove();
    // Returning to following would set Controlled again if the bot were still there; here it must
    // stay false, as the first toggle left it.
    Camera->Toggle();
    EXPECT_EQ(Camera->CameraMode, TCameraMode::Follow);
    EXPECT_FALSE(Control->BotControl()) << "no bot to hand the keyboard to";
    EXPECT_FALSE(Bot->Controlled) << "the departing bot is not touched";
}

TEST_F(CameraSteps, ToolbarMovesShiftTurnAndTilt) {
    Goal.SetLocation(0, 0, 5);
    Goal.SetDirection(0);
    Focus.SetH(3);
    Camera->Forward(false);
    EXPECT_FLOAT_EQ(Goal.X, 0.25f);
    Camera->Forward(true);
    EXPECT_FLOAT_EQ(Goal.X, 1.05f);
    Camera->Back();
    EXPECT_FLOAT_EQ(Goal.X, 0.8f);
    Camera->ShuffleRight();
    EXPECT_FLOAT_EQ(Goal.Y, 0.25f);
    Camera->ShuffleLeft();
    EXPECT_NEAR(Goal.Y, 0, 1e-6);
    Camera->Lift();
    EXPECT_FLOAT_EQ(Goal.H, 5.2f);
    EXPECT_FLOAT_EQ(Focus.H, 3.2f);
    Camera->Sink();
    Camera->Sink();
    EXPECT_FLOAT_EQ(Goal.H, 4.8f);
    Camera->LookUp();
    EXPECT_FLOAT_EQ(Focus.H, 2.85f);
    Camera->LookDown();
    Camera->LookDown();
    EXPECT_FLOAT_EQ(Focus.H, 2.75f);
    Camera->TurnRight();
    EXPECT_FLOAT_EQ(Goal.Direction, Pi / 180);
    Camera->TurnLeft();
    Camera->TurnLeft();
    // One degree right and two left come to -1 degree, which is wrapped to just under a full turn.
    EXPECT_FLOAT_EQ(Goal.Direction, 2 * Pi - Pi / 180);
}

// Sideways, 128 pixels turn the goal by 1 radian. Upwards, 128 pixels would add 1 to the follow
// distance when following, but 0.5 to the focus height in free flight. A plain right drag in free
// flight also brings a goal height of 25 down to 20, even when it goes sideways.
TEST_F(CameraSteps, OnlyAPlainRightDragSwingsTheCamera) {
    struct Case {
        const char* name;
        TCameraMode mode;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        int x, y;  // from (100, 100)
        float direction, followDistance, focusH, goalH;
    };
    // Start: heading 1, follow distance 10, focus at 3, goal at 25.
    const Case cases[] = {
        {"follow, right 128", TCameraMode::Follow, Qt::RightButton, Qt::NoModifier, 228, 100, 2, 10, 3, 25},
        {"follow, up 64", TCameraMode::Follow, Qt::RightButton, Qt::NoModifier, 100, 36, 1, 10.5f, 3, 25},
        {"free, up 128", TCameraMode::Free, Qt::RightButton, Qt::NoModifier, 100, -28, 1, 10, 3.5f, 20},
        {"free, left 64", TCameraMode::Free, Qt::RightButton, Qt::NoModifier, 36, 100, 0.5f, 10, 3, 20},
        {"left button", TCameraMode::Free, Qt::LeftButton, Qt::NoModifier, 228, 0, 1, 10, 3, 25},
        {"both buttons", TCameraMode::Follow, Qt::LeftButton | Qt::RightButton, Qt::NoModifier, 228, 0, 1, 10, 3, 25},
        {"right with Shift", TCameraMode::Follow, Qt::RightButton, Qt::ShiftModifier, 228, 0, 1, 10, 3, 25},
        {"no button", TCameraMode::Follow, Qt::NoButton, Qt::NoModifier, 228, 0, 1, 10, 3, 25},
    };
    for (const Case& c : cases) {
        Camera->CameraMode = c.mode;
        Camera->FollowDistance = 10;
        Goal.SetDirection(1);
        Goal.SetH(25);
        Focus.SetH(3);
        // A move with no button sets the last mouse position without swinging, so the next move is
        // measured from (100, 100).
        Camera->MouseMove(Qt::NoButton, Qt::NoModifier, 100, 100);
        Camera->MouseMove(c.buttons, c.modifiers, c.x, c.y);
        EXPECT_FLOAT_EQ(Goal.Direction, c.direction) << c.name;
        EXPECT_FLOAT_EQ(Camera->FollowDistance, c.followDistance) << c.name;
        EXPECT_FLOAT_EQ(Focus.H, c.focusH) << c.name;
        EXPECT_FLOAT_EQ(Goal.H, c.goalH) << c.name;
        // The position is stored for ignored moves too; otherwise a later drag would jump by the
        // distance covered before it began.
        EXPECT_EQ(Camera->LastMouseX, c.x) << c.name;
        EXPECT_EQ(Camera->LastMouseY, c.y) << c.name;
    }
}

TEST_F(CameraSteps, WheelLowersTheFollowHeightOrFliesForward) {
    Camera->MouseWheel(120);
    // The height drops by delta / 3600, so 120 gives 1/30. Free flight moves the goal by delta /
    // 360 instead, so -240 is two thirds of a unit backwards.
    EXPECT_FLOAT_EQ(Camera->FollowHeight, 2.5f - 1.0f / 30);
    Camera->CameraMode = TCameraMode::Free;
    Goal.SetLocation(0, 0, 5);
    Goal.SetDirection(0);
    Camera->MouseWheel(-240);
    EXPECT_FLOAT_EQ(Goal.X, -2.0f / 3);
    EXPECT_FLOAT_EQ(Camera->FollowHeight, 2.5f - 1.0f / 30);
}

TEST_F(CameraSteps, RestartFollowsTheNewBotFromItsStartValues) {
    // Toggling and then removing the bot leaves the camera in free flight with its followed bot
    // gone, the state Restart has to recover from.
    Camera->Toggle();
    Bot->Remove();
    Frame();
    Camera->UpdateCamera();
    auto* fresh = Make<AIQuestrel>(tkQuestrelBot);
    Stage.Things = {fresh};
    Camera->Restart(Stage.Mirror(0), fresh);
    EXPECT_EQ(Camera->CameraMode, TCameraMode::Follow);
    EXPECT_EQ(Camera->CameraLag, 16);
    EXPECT_EQ(Camera->FollowDistance, 10);
    EXPECT_EQ(Camera->FollowHeight, 3);
    EXPECT_FLOAT_EQ(Goal.H, 2);
    EXPECT_FLOAT_EQ(Focus.H, 2);
    // The follow link names the new bot, so the next follow step keeps the target.
    Camera->UpdateCamera();
    EXPECT_EQ(Stage.Target, Stage.Mirror(0));
    EXPECT_EQ(Camera->CameraMode, TCameraMode::Follow);
}

} // namespace
