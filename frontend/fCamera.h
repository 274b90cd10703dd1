#pragma once
// The camera of the main window: three world positions (where the camera is, where it heads,
// what it looks at) that the frame and render steps, the keys, the lower toolbar, the mouse and
// the wheel move. The scene side (the scene camera, FocusCube, the mirror list) is reached only
// through TCameraStage, so the camera's arithmetic runs without a window.

#include <QtCore/Qt>

#include <cstdint>

class AILink;
class AIPosition;
class AIThing;
class AIUserControl;
class TCrossover;

enum class TCameraMode { Follow, Free };

/// What the camera needs of the window's scene and mirror list. Implemented by the window.
class TCameraStage {
public:
    virtual ~TCameraStage() = default;
    /// The mirror being followed, or none. The mirror list clears it when that mirror dies.
    virtual TCrossover* CameraTarget() const = 0;
    virtual void SetCameraTarget(TCrossover* target) = 0;
    /// The thing a live mirror shows.
    virtual AIThing* ThingOf(TCrossover* mirror) const = 0;
    /// Moves the mirror list's cursor (NextOrFirst when forward, else PreviousOrLast) and
    /// returns the mirror under it, or none when the list is empty.
    virtual TCrossover* MoveCursor(bool forward) = 0;
    /// The mirror list's FindKind for Questrel bots: the mirror found, or none.
    virtual TCrossover* FindQuestrelBot() = 0;
    /// The scene camera's look-at object: FocusCube, Land, or a mirror's first scene object.
    virtual void LookAtFocusCube() = 0;
    virtual void LookAtLand() = 0;
    virtual void LookAtMirror(TCrossover* mirror) = 0;
    /// Puts the scene camera, or FocusCube, at a world position (mapped to scene axes).
    virtual void PlaceCamera(const AIPosition& position) = 0;
    virtual void PlaceFocusCube(const AIPosition& position) = 0;
    /// The camera has moved: the next render must use its new placement.
    virtual void CameraMoved() = 0;
};

class TCameraControl {
public:
    /// The camera over the window's three positions and its follow link, all owned by the
    /// window and placed by its start-up; mode, lag and distances start at their first values.
    /// Everything given must outlive the camera.
    TCameraControl(TCameraStage& stage, AIUserControl& control, AIPosition& position, AIPosition& goal,
            AIPosition& focus, AILink& followLink);

    TCameraControl(const TCameraControl&) = delete;
    TCameraControl& operator=(const TCameraControl&) = delete;

    /// After the whole world was cleared and a new bot made: follows the target, points
    /// FollowLink at the new bot and takes the start values again (follow height 3).
    void Restart(TCrossover* target, AIThing* userBot);

    /// The camera step of every rendered frame and every frame step.
    void UpdateCamera();
    void FollowStep();
    void FreeStep();

    /// The camera button: hands the keyboard between the camera and the user's bot.
    void Toggle();
    /// The target buttons and the ] and [ keys.
    void NextTarget();
    void PreviousTarget();
    /// The 0 key: follow a Questrel bot, if the mirror list shows one.
    void FollowQuestrelBot();
    /// The p key: free flight looking at FocusCube, with the camera brought low.
    void FreeFlight();
    /// The \ key: follow, looking at the land until the next follow step.
    void FollowFromLand();

    /// The lower toolbar's moves (fast: Shift is down).
    void Forward(bool fast);
    void Back();
    void TurnLeft();
    void TurnRight();
    void Lift();
    void Sink();
    void ShuffleLeft();
    void ShuffleRight();
    void LookUp();
    void LookDown();

    /// A mouse move over the 3D view at (x, y); only a right-button drag without modifiers turns.
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int32_t x, int32_t y);
    /// The window's wheel, delta in eighths of a degree (120 a notch).
    void MouseWheel(int32_t delta);

    // Not owned.
    AIPosition* CameraPosition;
    AIPosition* CameraGoal;
    AIPosition* CameraFocus;
    float CameraLag = 16;
    float FollowDistance = 10;
    float FollowHeight = 2.5f;
    int32_t LastMouseX = 0;
    int32_t LastMouseY = 0;
    TCameraMode CameraMode = TCameraMode::Follow;
    /// Follows the user's bot made at start-up; owned by the environment's Links.
    AILink* FollowLink;
    /// The "Shoulder Cam" box.
    bool ShoulderCam = true;

    TCameraStage& Stage;

private:
    AIUserControl& Control;

    void GoFree();
};
