#pragma once
// The main window's toolbars and the Clear menu (their pictures: fIcons.h; wired into the
// window by fSteering.h).
//   TUpDown          an up-down box: a position between bounds, moved by two arrow buttons
//   TToolbars        the upper toolbar (placing, errands, castles, gravity), the lower toolbar
//                    (camera, photograph, the three check boxes) and the Clear menu

#include <QtCore/QObject>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "frontend/fIcons.h"
#include "frontend/fStatus.h"
#include "world/cAIJournal.h"

#include <functional>
#include <vector>

class AIReality;
class AIUserControl;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QSlider;
class QToolBar;
class QToolButton;
class TCameraControl;
class TCrossover;
class TKeyStates;
class TfmEnvironment;

/// An up-down box without wrap. A click on either arrow moves the position by one within the
/// bounds and then raises Clicked, even at a bound.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(int minimum, int maximum, int position, QWidget* parent = nullptr);
    int Position() const { return CurrentPosition; }
    int Minimum() const { return Min; }
    int Maximum() const { return Max; }
    /// Steps as a click on the upper (up) or lower arrow does.
    void Click(bool up);
    /// Puts the position (within the bounds) without a click: nothing is raised.
    void SetPosition(int position);

    QToolButton* UpButton = nullptr;
    QToolButton* DownButton = nullptr;

signals:
    void Clicked(int position);

private:
    int Min;
    int Max;
    int CurrentPosition;
};

/// Everything the toolbars act on; nothing here is owned. Every member must be set before the
/// toolbars are made and outlive them.
struct TToolbarHooks {
    AIReality* Reality = nullptr;
    AIUserControl* Control = nullptr;
    TCameraControl* Camera = nullptr;
    TKeyStates* Keys = nullptr;
    /// The window's frame step (the castle, the structure and "&Everything" each run one).
    std::function<void()> FrameStep;
    /// The mirror list's MirrorNewThings: the last mirror made, or none.
    std::function<TCrossover*()> MirrorNewThings;
    /// Gives the keyboard focus to the 3D view.
    std::function<void()> FocusView;
    /// Told what became of every errand asked for; may be empty.
    std::function<void(TErrandKind, const AIErrand&)> ErrandDone;
    /// Told every action that changes the world before it is done, and every box or button
    /// that changes the mirror's draws or the frame step; may be empty.
    std::function<void(const AIJournalEntry&)> Record;
    std::function<void(AIJournalKind, bool)> RecordSetting;
};

/// The two toolbars and the Clear menu. The widgets are children of the window given; the
/// window places UpperToolbar, LowerToolbar and ClearMenu where it wants them.
class TToolbars : public QObject {
    Q_OBJECT
public:
    TToolbars(const TToolbarHooks& hooks, QWidget* window);

    /// True while "Dynamic World" is down: the frame step then runs RunDynamicWorld first.
    bool DynamicWorld() const;
    /// The "Textured" box: read when a brick's mirror is made.
    bool Textured() const;
    /// The "Kick Return" click, also run by the i key.
    void KickReturnClick();

    /// The "Photograph" button's click, set by the photograph dialog's unit; while empty the
    /// button does nothing.
    std::function<void()> PhotographClick;

    std::vector<QImage> imgIcons;
    QToolBar* UpperToolbar = nullptr;
    QToolBar* LowerToolbar = nullptr;
    QMenu* ClearMenu = nullptr;

    // Upper toolbar
    QToolButton* tbDynamicWorld = nullptr;
    QToolButton* tbCube = nullptr;
    QToolButton* tbStructure = nullptr;
    QToolButton* tbNewBall = nullptr;
    QToolButton* tbControlBot = nullptr;
    QToolButton* tbApple = nullptr;
    QToolButton* tbTree = nullptr;
    QToolButton* tbBird = nullptr;
    QToolButton* tbBomb = nullptr;
    QToolButton* tbNewBot = nullptr;
    QToolButton* tbFetch = nullptr;
    QToolButton* tbKickReturn = nullptr;
    QToolButton* tbFetchBird = nullptr;
    QToolButton* tbFetchApple = nullptr;
    QToolButton* tbGlobalBot = nullptr;
    QToolButton* tbCrab = nullptr;
    QToolButton* tbHawk = nullptr;
    QToolButton* tbGrazer = nullptr;
    QToolButton* tbTrex = nullptr;
    QToolButton* tbNet = nullptr;
    QToolButton* tbWeapon = nullptr;
    QToolButton* tbCastle = nullptr;
    QLineEdit* edCastleSize = nullptr;
    TUpDown* udCastleSize = nullptr;
    QLineEdit* edCastleHeight = nullptr;
    TUpDown* udCastleHeight = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QSlider* tbGravity = nullptr;

    // Lower toolbar
    QToolButton* tbCamera = nullptr;
    QToolButton* tbPreviousTarget = nullptr;
    QToolButton* tbNextTarget = nullptr;
    QToolButton* tbCameraUp = nullptr;
    QToolButton* tbCameraDown = nullptr;
    QToolButton* tbCameraLeft = nullptr;
    QToolButton* tbCameraRight = nullptr;
    QToolButton* tbCameraLift = nullptr;
    QToolButton* tbCameraSink = nullptr;
    QToolButton* tbCameraShuffleLeft = nullptr;
    QToolButton* tbCameraShuffleRight = nullptr;
    QToolButton* tbCameraLookUp = nullptr;
    QToolButton* tbCameraLookDown = nullptr;
    QToolButton* tbCameraLookLeft = nullptr;
    QToolButton* tbCameraLookRight = nullptr;
    QToolButton* tbPhoto = nullptr;
    QCheckBox* cbShoulderCam = nullptr;
    QCheckBox* cbTextured = nullptr;
    QCheckBox* cbFootball = nullptr;

    // Clear menu
    QAction* miClearEverything = nullptr;
    QAction* miClearBoxes = nullptr;

private:
    TToolbarHooks Hooks;
    QWidget* Window;

    QToolButton* AddButton(QToolBar* bar, const char* name, int image, const char* hint, bool showHint,
                           std::function<void()> click);
    void CreateUpperToolbar();
    void CreateLowerToolbar();
    void CreateClearMenu();
    void PlaceKind(int kind);
    /// Tells the journal of an action about to be done.
    void Note(AIJournalKind kind, int32_t a = 0, int32_t b = 0);
    void Errand(TErrandKind kind);

    void NewBallClick();
    void ControlBotClick();
    void CastleClick();
    void StructureClick();
    void ClearEverythingClick();
};
