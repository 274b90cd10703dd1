// The camera of the main window.
//   1. making and restarting
//   2. the camera step: approach, follow, free
//   3. the toggle and the target choices
//   4. the lower toolbar's moves, the mouse and the wheel

#include "frontend/fCamera.h"

#include "world/cAIDynamicWorld.h"
#include "world/cAIWorld.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

} // namespace

// --- 1. Making and restarting

TCameraControl::TCameraControl(TCameraStage& stage, AIUserControl& control, AIPosition& position,
                 AIPosition& goal, AIPosition& focus, AILink& followLink)
    : CameraPosition(&position),
      CameraGoal(&goal),
      CameraFocus(&focus),
      FollowLink(&followLink),
      Stage(stage),
      Control(control)
{
}

// Userbot decides the follow link: with none the link is cut, so the next FollowStep drops the
// target and goes to free flight.
void TCameraControl::Restart(TCrossover* target, AIThing* userBot)
{
    Stage.SetCameraTarget(target);
    // The link still names the bot of the cleared world; left cut, the next follow step would
    // drop the new target at once and take the keyboard from the new bot.
    if (userBot)
        FollowLink->LinkTo(userBot);
    else
        FollowLink->ClearTarget();
    CameraMode = TCameraMode::Follow;
    CameraGoal->SetH(2);
    CameraFocus->SetH(2);
    // This lag serves a single approach, because UpdateCamera moves the camera first and
    // FollowStep then sets 2 or 24.
    CameraLag = 16;
    FollowDistance = 10;
    FollowHeight = 3;
}

// --- 2. The camera step

void TCameraControl::UpdateCamera()
{
    // Both steps are the square root of the remaining distance over the lag, so the camera slows
    // as it nears the goal. At distance 16 and lag 16 the step is 4 / 16 = 0.25; at lag 2 it is 2.
    // Height is eased separately from the ground plane.
    const float d = CameraPosition->DistanceXY(*CameraGoal);
    const float dh = CameraPosition->DistanceH(CameraGoal->H);
    CameraPosition->ApproachXY(*CameraGoal, static_cast<float>(std::sqrt(double(d)) / CameraLag));
    CameraPosition->ApproachH(CameraGoal->H, static_cast<float>(std::sqrt(double(dh)) / CameraLag));
    Stage.PlaceCamera(*CameraPosition);
    // The mode's step runs after the camera is placed, so the goal it computes here first moves
    // the camera on the next call.
    if (CameraMode == TCameraMode::Follow)
        FollowStep();
    else
        FreeStep();
    Stage.CameraMoved();
}

// Shared way into free flight. Lag 1 makes the approach step the full square root of the distance,
// so the camera answers the keys quickly. The keyboard is left alone; callers that must take it
// from the bot do so themselves.
void TCameraControl::GoFree()
{
    CameraMode = TCameraMode::Free;
    Stage.LookAtFocusCube();
    CameraGoal->SetH(1);
    CameraFocus->SetH(1);
    CameraLag = 1;
}

void TCameraControl::FollowStep()
{
    // The link, not the target, decides whether following goes on: once the linked bot is gone,
    // even a target chosen from the mirror list is dropped.
    if (!FollowLink->IsLinked())
        Stage.SetCameraTarget(nullptr);
    TCrossover* target = Stage.CameraTarget();
    if (!target) {
        GoFree();
        Control.SetBotControl(false);
        return;
    }
    // The target must show a live thing here, since its position is read without a check.
    const AIPosition& p = *Stage.ThingOf(target)->Position;
    Stage.LookAtMirror(target);
    CameraFocus->CopyFrom(p);
    CameraGoal->SetX(CameraFocus->X);
    CameraGoal->SetY(CameraFocus->Y);
    CameraGoal->SetH(static_cast<float>(double(CameraFocus->H) + FollowHeight));
    // With the shoulder view the goal is turned to face away from the thing's heading, so moving
    // forward by FollowDistance puts it behind: heading 0 gives direction Pi and a goal 10 units
    // back. Otherwise the goal keeps its own direction, and a right-drag swings the camera round
    // the thing.
    if (ShoulderCam)
        CameraGoal->SetDirection(static_cast<float>(double(p.Direction) + Pi));
    CameraGoal->MoveForward(FollowDistance);
    CameraLag = ShoulderCam ? 2 : 24;
}

// Keeps the focus half a unit ahead of the goal. Its height is not touched, so the tilt set by
// LookUp, LookDown or the mouse survives each step.
void TCameraControl::FreeStep()
{
    CameraFocus->SetX(CameraGoal->X);
    CameraFocus->SetY(CameraGoal->Y);
    CameraFocus->SetDirection(CameraGoal->Direction);
    CameraFocus->MoveForward(0.5f);
    Stage.PlaceFocusCube(*CameraFocus);
}

// --- 3. The toggle and the target choices

void TCameraControl::Toggle()
{
    // Once the user's bot has left the world the toggle moves only the camera: the keyboard
    // cannot be handed to a bot that is not there.
    AIQuestrel* bot = Control.UserBot();
    if (CameraMode == TCameraMode::Follow) {
        GoFree();
        if (bot)
            bot->Controlled = false;
        Control.SetBotControl(false);
        return;
    }
    // Follow mode is set even when no bot's mirror is found; an earlier target then stays, and
    // with none at all the next FollowStep returns to free flight.
    CameraMode = TCameraMode::Follow;
    if (TCrossover* found = Stage.FindQuestrelBot())
        Stage.SetCameraTarget(found);
    Stage.LookAtLand();
    CameraLag = 16;
    if (bot) {
        bot->Controlled = true;
        Control.SetBotControl(true);
    }
}

// An empty mirror list yields no target, which the next FollowStep turns into free flight.
void TCameraControl::NextTarget()
{
    Stage.SetCameraTarget(Stage.MoveCursor(true));
    CameraMode = TCameraMode::Follow;
}

void TCameraControl::PreviousTarget()
{
    Stage.SetCameraTarget(Stage.MoveCursor(false));
    CameraMode = TCameraMode::Follow;
}

void TCameraControl::FollowQuestrelBot()
{
    if (TCrossover* found = Stage.FindQuestrelBot()) {
        Stage.SetCameraTarget(found);
        CameraMode = TCameraMode::Follow;
    }
}

void TCameraControl::FreeFlight()
{
    GoFree();
}

void TCameraControl::FollowFromLand()
{
    CameraMode = TCameraMode::Follow;
    Stage.LookAtLand();
    CameraLag = 16;
}

// --- 4. The lower toolbar's moves, the mouse and the wheel

void TCameraControl::Forward(bool fast)
{
    CameraGoal->MoveForward(fast ? 0.8f : 0.25f);
}

void TCameraControl::Back()
{
    CameraGoal->MoveForward(-0.25f);
}

void TCameraControl::TurnLeft()
{
    CameraGoal->TurnLeft();
}

void TCameraControl::TurnRight()
{
    CameraGoal->TurnRight();
}

// Goal and focus rise together, so the view keeps its tilt. While following, the next FollowStep
// computes both heights anew.
void TCameraControl::Lift()
{
    CameraGoal->SetH(static_cast<float>(double(CameraGoal->H) + 0.2));
    CameraFocus->SetH(static_cast<float>(double(CameraFocus->H) + 0.2));
}

void TCameraControl::Sink()
{
    CameraGoal->SetH(static_cast<float>(double(CameraGoal->H) - 0.2));
    CameraFocus->SetH(static_cast<float>(double(CameraFocus->H) - 0.2));
}

// Steps sideways a quarter turn from the heading without changing it, so the view direction stays.
void TCameraControl::ShuffleLeft()
{
    CameraGoal->MoveInDirection(static_cast<float>(double(CameraGoal->Direction) - Pi / 2), 0.25f);
}

void TCameraControl::ShuffleRight()
{
    CameraGoal->MoveInDirection(static_cast<float>(double(CameraGoal->Direction) + Pi / 2), 0.25f);
}

// Only the focus moves, so the view tilts. In free flight, with the focus 0.5 ahead, 0.05 changes
// the slope by about 0.1.
void TCameraControl::LookUp()
{
    // Tilting writes the height itself, as the r and f keys do.
    CameraFocus->H = static_cast<float>(double(CameraFocus->H) + 0.05);
}

void TCameraControl::LookDown()
{
    CameraFocus->H = static_cast<float>(double(CameraFocus->H) - 0.05);
}

void TCameraControl::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int32_t x, int32_t y)
{
    // The button set must be exactly the right button; a second button held down stops the drag.
    const bool rightDrag = buttons == Qt::RightButton &&
                           (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
    if (rightDrag) {
        const double dx = double(LastMouseX - x);
        const double dy = double(LastMouseY - y);
        // Dragging 128 pixels to the right gives dx = -128 and adds one radian. With the shoulder
        // view, FollowStep overwrites this direction.
        CameraGoal->SetDirection(static_cast<float>(double(CameraGoal->Direction) - dx / 128));
        if (CameraMode == TCameraMode::Follow) {
            FollowDistance = static_cast<float>(double(FollowDistance) + dy / 128);
        } else {
            CameraFocus->SetH(static_cast<float>(double(CameraFocus->H) + dy / 256));
            if (CameraGoal->H > 20)
                CameraGoal->SetH(20);
        }
    }
    // Recorded on every move, dragging or not, so a new drag starts from the pointer's last place
    // instead of jumping.
    LastMouseX = x;
    LastMouseY = y;
}

void TCameraControl::MouseWheel(int32_t delta)
{
    // One notch of 120 lowers the follow height by 120 / 3600, about 0.033, or in free flight
    // moves the goal forward by 120 / 360, about 0.33.
    if (CameraMode == TCameraMode::Follow)
        FollowHeight = static_cast<float>(double(FollowHeight) - double(delta) / 3600);
    else
        CameraGoal->MoveForward(static_cast<float>(double(delta) / 360));
}
