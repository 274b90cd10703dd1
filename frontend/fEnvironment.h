#pragma once
// The main window: it owns the world, drives it with its clock and mirrors it into the 3D view.
//
// Layout (top to bottom): Panel2, the run-control bar; Panel6, room for the upper toolbar; the
// 3D view with SplitterHelp and PanelHelp at its right; Panel8, room for the lower toolbar;
// StatusBar. Other units of frontend/ fill the empty panels and plug their steps into the hooks
// below; the clock, the frame step, start-up and shut-down live here.

#include <QtCore/QElapsedTimer>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtWidgets/QMainWindow>

#include "frontend/fStatus.h"
#include "world/cAIJournal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSplitter;
class QStatusBar;
class QTimer;
class QWidget;

class AIEnvironment;
struct AIWorldSide;
struct TWindowSide;
class AILink;
class AIPosition;
class AIQuestrel;
class AIReality;
class AIThing;
class AIUserControl;
class TAssets;
class TCadencer;
class TClockPace;
class TCrossover;
class TScene;
class TSceneMirror;
class TSceneViewer;

/// How a window starts its world. The defaults are the user's window: a seed from the clock,
/// the sound device opened.
struct TWindowStart {
    /// The world's seed; none: the clock's.
    std::optional<uint64_t> Seed;
    /// Opens no sound device (a window that only renders pictures of its world).
    bool Silent = false;
};

class TfmEnvironment : public QMainWindow {
    Q_OBJECT
public:
    /// Builds the window and the world (FormCreate). One main window per run: it makes the
    /// one reality. The window is shown by the caller.
    explicit TfmEnvironment(QWidget* parent = nullptr, const TWindowStart& start = {});
    /// Shut-down (FormDestroy): frees the mirrors before the world they show.
    ~TfmEnvironment() override;

    // --- The world (owned here; reached by the other front-end units) ---------------------
    std::unique_ptr<AIReality> reality;
    AIEnvironment* environment = nullptr; ///< the reality's, not owned
    /// The one hold on the user's handles: the bot the keyboard steers (through a link, so none
    /// once it has left the world), whether the keyboard drives it rather than the camera, and
    /// the errand squad. Made at start-up with the world's first bot, gone before the world.
    std::unique_ptr<AIUserControl> UserControl;
    /// UserControl's bot, or none.
    AIQuestrel* UserBot() const;

    // --- The scene, its mirror and the assets (all live as long as the window) --------------
    TScene& GLScene() const { return *Scene; }
    /// The stage, Crossovers and CameraTarget.
    TSceneMirror& Mirror() const { return *SceneMirror; }
    /// Textures, templates, number textures and the sound pool.
    TAssets& Assets() const { return *WindowAssets; }
    /// The 3D view (a child widget).
    TSceneViewer* View = nullptr;
    /// Moves the scene on in time and runs GLCadencerProgress continuously.
    TCadencer* GLCadencer = nullptr;

    // --- The camera's positions (the camera unit moves them) ------------------------------
    std::unique_ptr<AIPosition> CameraPosition;
    std::unique_ptr<AIPosition> CameraGoal;
    std::unique_ptr<AIPosition> CameraFocus;
    /// Follows the user's bot made at start-up; owned by the environment's Links.
    AILink* FollowLink = nullptr;

    // --- Hooks for the units of later steps; empty ones do nothing -------------------------
    /// Frame step 1; the toolbar unit sets it and runs the dynamic world while its button is down.
    std::function<void()> DynamicWorldStep;
    /// Frame step 6 and the progress step: the camera step (UpdateCamera).
    std::function<void()> UpdateCamera;
    /// The progress step, while the window is active: PollKeyboard.
    std::function<void()> PollKeyboard;
    /// Right after the tick of a frame step, before the things that went are freed.
    std::function<void()> TickObserved;
    /// In the frame step once every mirror is up to date, before the view is drawn.
    std::function<void()> MirrorsUpdated;
    /// Makes the camera follow the thing's mirror (the steering unit sets it).
    std::function<void(AIThing* thing)> FollowThing;
    /// After the world was emptied and made anew: the camera follows the target and the
    /// steering takes the new bot and squad (the steering unit sets it).
    std::function<void(TCrossover* target, AIQuestrel* bot)> WorldRestarted;

    /// The seed the running world started from.
    uint64_t Seed = 0;
    /// False once a world file was opened: its world started from a seed no file records.
    bool SeedKnown = true;
    /// Seconds of scene time (flames, sparks) each frame step moves on by; 0: the real time since
    /// the last progress. A fixed step makes the pictures of a run independent of the machine.
    double FixedStepSeconds = 0;

    // --- Run control: public for tests and the other units -----------------------------------
    QTimer* RealityClock = nullptr;
    QPushButton* btnGo = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnExit = nullptr;
    QRadioButton* radTicking = nullptr;
    QRadioButton* radFlowing = nullptr;
    QSlider* trackSpeed = nullptr;
    QLabel* laBspeed = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* labRoundTime = nullptr;
    QLabel* panRealityTime = nullptr;
    QLabel* panRealityTime1 = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanel = nullptr; ///< the status bar's one panel: the bot's own line
    /// Beside it: what just happened (the user's bot died or left, who took an errand).
    QLabel* StatusNote = nullptr;
    /// At the right end, shown only while the program runs silent for want of a sound device.
    QLabel* StatusSound = nullptr;
    /// An errand button or key was used: the note says which bot runs it, or why none does.
    void ShowErrand(TErrandKind kind, const AIErrand& errand);

    QWidget* Panel2 = nullptr;    ///< run-control bar
    QWidget* Panel6 = nullptr;    ///< upper toolbar's place
    QWidget* Panel8 = nullptr;    ///< lower toolbar's place
    QWidget* PanelHelp = nullptr; ///< help panel's place
    QSplitter* SplitterHelp = nullptr;

    // --- Menus, display modes and the help panel (fMenus.cpp) -------------------------------
    QMenu* File1 = nullptr;
    QAction* OpenWorld1 = nullptr;
    QAction* SaveWorld1 = nullptr;
    QAction* OpenAutosave1 = nullptr;
    QAction* SaveJournal1 = nullptr;

    // --- The journal of the running world (fJournal.cpp) -----------------------------------
    /// Every input that changed the running world since it started or was replaced, with a
    /// digest every 100 ticks. Kept always; recording is an append or a counter per tick.
    AIJournalRecorder Journal;
    /// A toolbar's action, recorded before it is done.
    void RecordAction(AIJournalEntry entry);
    /// A box or button that changes the mirror's draws or the frame step.
    void RecordSetting(AIJournalKind kind, bool on);
    /// The world was opened or made anew: the journal starts again from it, written as a world
    /// file at the next input, so that whatever the window did to it meanwhile is in the start.
    void RestartJournal() { JournalRestartPending = true; }
    /// Told when the journal starts again from a world, to record the boxes as they stand.
    std::function<void()> JournalRestarted;
    /// Writes the journal through a temporary file; false with a reason naming the file.
    bool SaveJournalFile(const QString& path, QString& reason);
    void SaveJournal1Click();
    QAction* Exit1 = nullptr;
    QMenu* View1 = nullptr;
    QAction* Fullscreen1 = nullptr;
    QAction* Windowed1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;
    /// The help text: read-only, white on navy; a key pressed in it gives the focus to the view.
    QPlainTextEdit* redIntro = nullptr;
    QWidget* Panel7 = nullptr; ///< under the help text: the command box and its button
    QLineEdit* edCommand = nullptr;
    QPushButton* btnCommand = nullptr;
    /// The fixed help text, one entry per line of the text box.
    static QStringList HelpLines();
    /// Only the 3D view and the menu bar, in a borderless maximised window.
    void Fullscreen1Click();
    /// Every bar and the help panel again, in a bordered, normal (not maximised) window.
    void Windowed1Click();
    void About1Click();
    /// Stops the clock, then closes the window, which ends the program.
    void Exit1Click();

    // --- World files (fWorldFile.cpp): the world's text and the window's side after it --------
    /// The world file last opened or saved (not an autosave), or empty.
    QString WorldFileName;
    /// The world file the running world now is (empty where it is none), in WorldFileName and
    /// in the window's title.
    void NameWorldFile(const QString& path);
    QString JournalFileName;
    bool JournalRestartPending = false;
    void CatchUpJournal();
    /// Writes the running world and the window's side, through a temporary renamed into place.
    /// Between ticks. False with the reason, which names the file.
    bool SaveWorldFile(const QString& path, QString& reason);
    /// Opens the file in place of the running world, its mirrors made without a draw, the camera,
    /// boxes and bars as they were saved; the clock keeps running or standing as it did. False with
    /// the reason (the file and the line), the running world untouched. Between ticks.
    bool OpenWorldFile(const QString& path, QString& reason);
    /// File > Open World..., Save World... and Open Autosave: the dialogs, then a warning box
    /// naming the file and the reason when it failed.
    void OpenWorld1Click();
    void SaveWorld1Click();
    void OpenAutosave1Click();
    /// The steering's part of a file (camera, boxes, up-downs, gravity bar, Dynamic World); set
    /// by the steering.
    std::function<void(TWindowSide&, AIWorldSide&)> SaveSteering;
    std::function<void(const TWindowSide&, const AIWorldSide&)> RestoreSteering;
    /// Where autosaves go: $XDG_STATE_HOME/questrel/, by default ~/.local/state/questrel/.
    static QString AutosaveFolder();
    /// The newest autosave, or empty.
    static QString NewestAutosave();
    /// Saves the world every five minutes and when the window closes, keeping the last three,
    /// and offers the newest when the last run did not end cleanly. The program calls it; a window
    /// without it never writes an autosave.
    void StartAutosave();
    /// One autosave now; false with the reason.
    bool Autosave(QString& reason);

    /// One tick of the world and everything that follows it. Between events only; never from
    /// inside a world operation.
    void FrameStep();
    void UpdateClockControls();
    void ShowTickCount();
    /// GO: runs the clock in flowing mode, else one frame step.
    void StartTime();
    /// STOP, EXIT: the clock stops.
    void StopTime();
    /// The cadencer's progress event: keyboard, camera, listener, then a render request (the
    /// view draws at most once per display frame, however often this runs).
    void GLCadencerProgress();
    /// Gives the keyboard focus back to the 3D view.
    void FocusView();

signals:
    /// Raised at the end of every frame step, once the camera has moved and the scene is ready
    /// to be drawn.
    void FrameStepped();
    /// Raised first in the shut-down, while every part of the window still lives. A unit that
    /// watches the whole application (an event filter) lets go here: the widgets taken apart
    /// after it send events of their own, and those must not reach a unit whose window is gone.
    void ShuttingDown();
    /// Raised once an opened world file has taken the place of the running world: whatever held
    /// things, links or the environment of the old world takes them anew.
    void WorldReplaced();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateRunControls();
    void CreateLayout();
    void CreateClock();
    void CreateHelpPanel();
    void CreateMenus();
    void CreateHelpMenu();
    void LoadAssets(bool silent);
    void StartWorld(const TWindowStart& start);
    void ShutDown();

    void btnGoClick();
    void btnStopClick();
    void btnExitClick();
    void radTickingClick();
    void radFlowingClick();
    void trackSpeedChange(int position);
    void RealityClockTimer();
    void ShowBotStatus();
    void ShowNote();

    std::unique_ptr<TScene> Scene;
    std::unique_ptr<TSceneMirror> SceneMirror;
    std::unique_ptr<TAssets> WindowAssets;
    TStatusNotes Notes;
    QTimer* NoteTimer = nullptr; ///< lets an errand's note pass
    bool Shown = false;
    bool InFrameStep = false;
    QElapsedTimer SinceProgress;  ///< since the last continuous keyboard and camera step
    qint64 FramePeriod = 16;      ///< one display frame, in milliseconds
    QTimer* PaintPacer = nullptr; ///< asks again for a repaint that came too soon
    QElapsedTimer SincePaint;     ///< since the last repaint of the window began
    qint64 PaintCostNs = 0;       ///< what the last repaint cost the thread
    qint64 StepsSincePaintNs = 0; ///< what the clock's frame steps cost it since
    bool ShutDownDone = false;
    /// Which frame steps each event of RealityClock owes, so that the world keeps its pace.
    std::unique_ptr<TClockPace> Pace;
    int PaceInterval = 0;     ///< the interval the pace was started with
    bool ShownBehind = false; ///< the speed label says the world cannot keep up
    /// The speed label: the timer's interval, and whether the world keeps up with it.
    void ShowPace();
    QTimer* AutosaveClock = nullptr; ///< null until StartAutosave
    QString TitleBase;               ///< the window's title without a file's name
    /// The last normal (bordered, not maximised) size and place seen on leaving it for full
    /// screen, with the frame around it then; none until the window has been normal.
    QRect WindowedGeometry;
    QRect WindowedFrame;
    /// Where "&Windowed" puts the window: where it was last normal while that still fits the
    /// work area with its frame, else a default size centred in the work area.
    QRect WindowedPlace() const;
    /// A window manager may answer "&Windowed" late, with the size it kept from before the window
    /// was maximised; for a short while after it, a frame that no longer fits the work area is
    /// put back where "&Windowed" put it.
    void KeepWindowedPlace();
    QRect PendingPlace;
    QElapsedTimer SinceWindowed;
};
