// The main window.
//   1. building the window: run controls, layout, clock
//   2. start-up: assets, world, mirrors, camera, the first ball
//   3. the frame step and the progress step
//   4. the clock: controls, GO, STOP, time modes, speed
//   5. shut-down

#include "frontend/fEnvironment.h"

#include "frontend/fAssets.h"
#include "frontend/fClockPace.h"
#include "frontend/fLooking.h"
#include "frontend/fMirror.h"
#include "frontend/fPhotograph.h"
#include "frontend/fRecording.h"
#include "frontend/fSteering.h"
#include "frontend/fToolbar.h"
#include "scene/Scene.h"
#include "scene/SceneViewer.h"
#include "world/cAIDynamicWorld.h"
#include "world/cAIWorld.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QShowEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>
#include <QtCore/QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

// --- 1. Building the window

TfmEnvironment::TfmEnvironment(QWidget* parent, const TWindowStart& start) : QMainWindow(parent)
{
    setObjectName("fmEnvironment");
    setWindowTitle("Vivarix");
    Scene = std::make_unique<TScene>();
    SceneMirror = std::make_unique<TSceneMirror>(*Scene);
    CreateRunControls();
    CreateLayout();
    CreateHelpPanel();
    CreateMenus();
    CreateClock();
    StartWorld(start);
    PlugSteering(*this); // adds the Clear menu after File and View
    CreateHelpMenu();
    PlugPhotograph(*this);
    PlugLooking(*this);
    PlugRecording(*this);
}

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint, bool bold)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    if (hint) button->setToolTip(hint);
    if (bold) {
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
    }
    // Clicks must not leave the keyboard focus on the button: the keys steer the bot.
    button->setFocusPolicy(Qt::NoFocus);
    // The style's width where there is room; on a narrow screen down to the caption's.
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 16);
    button->setSizePolicy(QSizePolicy::Preferred, button->sizePolicy().verticalPolicy());
    return button;
}

/// The speed bar: 150 pixels long where there is room, shorter on a narrow screen.
class TSpeedBar : public QSlider {
public:
    explicit TSpeedBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) { setMinimumWidth(60); }
    QSize sizeHint() const override { return {150, QSlider::sizeHint().height()}; }
};

QLabel* MakePanel(QWidget* parent, const char* name, const QString& caption)
{
    auto* panel = new QLabel(caption, parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAlignment(Qt::AlignCenter);
    panel->setMinimumWidth(56);
    return panel;
}

} // namespace

void TfmEnvironment::CreateRunControls()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    Panel2->setFixedHeight(45);

    btnGo = MakeButton(Panel2, "btnGo", "GO", "Start time.", true);
    btnStop = MakeButton(Panel2, "btnStop", "STOP", "Stop time.", true);
    radTicking = new QRadioButton("Ticking", Panel2);
    radTicking->setObjectName("radTicking");
    radTicking->setToolTip("Set time to ticking mode if you want to pause between each round.");
    radTicking->setFocusPolicy(Qt::NoFocus);
    radFlowing = new QRadioButton("Flowing", Panel2);
    radFlowing->setObjectName("radFlowing");
    radFlowing->setToolTip("Flowing time mode sets the planet running until you press stop.");
    radFlowing->setFocusPolicy(Qt::NoFocus);

    trackSpeed = new TSpeedBar(Panel2);
    trackSpeed->setObjectName("trackSpeed");
    trackSpeed->setToolTip("Speed between each clock tick.");
    trackSpeed->setRange(1, 500);
    trackSpeed->setSingleStep(2);
    trackSpeed->setTickInterval(50);
    trackSpeed->setTickPosition(QSlider::NoTicks);
    trackSpeed->setValue(50);
    laBspeed = new QLabel("fast", Panel2);
    laBspeed->setObjectName("laBspeed");
    Label1 = new QLabel("slow", Panel2);
    Label1->setObjectName("Label1");
    labRoundTime = new QLabel("100ms", Panel2);
    labRoundTime->setObjectName("labRoundTime");
    labRoundTime->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    panRealityTime = MakePanel(Panel2, "panRealityTime", "Time:");
    panRealityTime1 = MakePanel(Panel2, "panRealityTime1", "0");
    panRealityTime1->setMinimumWidth(80);

    btnExit = MakeButton(Panel2, "btnExit", "EXIT", nullptr, false);

    auto* speed = new QGridLayout;
    speed->setContentsMargins(0, 0, 0, 0);
    speed->setVerticalSpacing(0);
    speed->addWidget(laBspeed, 0, 0);
    speed->addWidget(trackSpeed, 0, 1);
    speed->addWidget(Label1, 0, 2);
    speed->addWidget(labRoundTime, 1, 1);

    auto* modes = new QVBoxLayout;
    modes->setContentsMargins(0, 0, 0, 0);
    modes->setSpacing(0);
    modes->addWidget(radTicking);
    modes->addWidget(radFlowing);

    auto* bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(btnGo);
    bar->addWidget(btnStop);
    bar->addLayout(modes);
    bar->addLayout(speed);
    bar->addWidget(panRealityTime);
    bar->addWidget(panRealityTime1);
    bar->addStretch(1);
    bar->addWidget(btnExit);

    connect(btnGo, &QPushButton::clicked, this, &TfmEnvironment::btnGoClick);
    connect(btnStop, &QPushButton::clicked, this, &TfmEnvironment::btnStopClick);
    connect(btnExit, &QPushButton::clicked, this, &TfmEnvironment::btnExitClick);
    connect(radTicking, &QRadioButton::clicked, this, &TfmEnvironment::radTickingClick);
    connect(radFlowing, &QRadioButton::clicked, this, &TfmEnvironment::radFlowingClick);
    connect(trackSpeed, &QSlider::valueChanged, this, &TfmEnvironment::trackSpeedChange);
    // A press on the handle that moves nothing would leave the keys on the track bar, and the
    // arrows that steer the bot would slide the speed.
    connect(trackSpeed, &QSlider::sliderReleased, this, &TfmEnvironment::FocusView);
}

void TfmEnvironment::CreateLayout()
{
    Panel6 = new QWidget(this);
    Panel6->setObjectName("Panel6");
    Panel6->setFixedHeight(33);
    Panel8 = new QWidget(this);
    Panel8->setObjectName("Panel8");
    Panel8->setFixedHeight(26);

    View = new TSceneViewer(*Scene, this);
    View->setObjectName("GLSceneViewer");
    View->setFocusPolicy(Qt::StrongFocus);
    View->setMinimumSize(64, 64);

    PanelHelp = new QWidget(this);
    PanelHelp->setObjectName("PanelHelp");

    SplitterHelp = new QSplitter(Qt::Horizontal, this);
    SplitterHelp->setObjectName("SplitterHelp");
    SplitterHelp->setHandleWidth(6);
    SplitterHelp->setChildrenCollapsible(false);
    SplitterHelp->addWidget(View);
    SplitterHelp->addWidget(PanelHelp);
    SplitterHelp->setStretchFactor(0, 1);
    SplitterHelp->setStretchFactor(1, 0);

    auto* central = new QWidget(this);
    central->setObjectName("Central");
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Panel2);
    column->addWidget(Panel6);
    column->addWidget(SplitterHelp, 1);
    column->addWidget(Panel8);
    setCentralWidget(central);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusPanel = new QLabel(StatusBar);
    StatusPanel->setObjectName("StatusPanel0");
    // A long status line is cut at the window's edge; it never widens the window.
    StatusPanel->setSizePolicy(QSizePolicy::Ignored, StatusPanel->sizePolicy().verticalPolicy());
    StatusBar->addWidget(StatusPanel, 1);
    // The notes stand in panels of their own: a temporary message of the status bar would hide
    // the bot's line while it shows.
    StatusNote = new QLabel(StatusBar);
    StatusNote->setObjectName("StatusNote");
    StatusBar->addWidget(StatusNote, 1);
    StatusSound = new QLabel(StatusBar);
    StatusSound->setObjectName("StatusSound");
    StatusSound->hide();
    StatusBar->addPermanentWidget(StatusSound);
    setStatusBar(StatusBar);
    NoteTimer = new QTimer(this);
    NoteTimer->setObjectName("NoteTimer");
    NoteTimer->setSingleShot(true);
    connect(NoteTimer, &QTimer::timeout, this, [this] {
        Notes.Expire();
        ShowNote();
    });
}

void TfmEnvironment::CreateClock()
{
    // The clock is enabled in the window's design, so the world runs from the first moment;
    // the first UpdateClockControls replaces these 10 ms by the reality's interval.
    RealityClock = new QTimer(this);
    RealityClock->setObjectName("RealityClock");
    RealityClock->setTimerType(Qt::PreciseTimer);
    RealityClock->setInterval(10);
    connect(RealityClock, &QTimer::timeout, this, &TfmEnvironment::RealityClockTimer);
    Pace = std::make_unique<TClockPace>([] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    });
    RealityClock->start();
    PaceInterval = RealityClock->interval();
    Pace->Start(PaceInterval);

    GLCadencer = new TCadencer(*Scene, this);
    GLCadencer->setObjectName("GLCadencer");
    GLCadencer->SetSleepLength(1);
    // The continuous progress wakes every millisecond, but the keyboard and camera steps run once
    // per display frame, as they would if every progress drew a picture; inside a frame step
    // they always run.
    GLCadencer->OnProgress = [this](double, double) {
        if (!InFrameStep && SinceProgress.isValid() && SinceProgress.elapsed() < FramePeriod) return;
        SinceProgress.start();
        GLCadencerProgress();
    };
    SceneMirror->FireClock = GLCadencer;

    PaintPacer = new QTimer(this);
    PaintPacer->setObjectName("PaintPacer");
    PaintPacer->setSingleShot(true);
    PaintPacer->setTimerType(Qt::PreciseTimer);
    connect(PaintPacer, &QTimer::timeout, this,
            [this] { QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority); });
}

// --- 2. Start-up

void TfmEnvironment::LoadAssets(bool silent)
{
    WindowAssets = std::make_unique<TAssets>();
    TAssets& a = *WindowAssets;
    TMaterialLibrary& library = Scene->Materials();
    a.LoadTextures(library);
    a.AttachTemplates(SceneMirror->ModelCube.get(), SceneMirror->BirdModels.get());
    a.LoadModels();
    a.BuildNumberTextures(library);
    if (silent) {
        // No device, so nothing to say about it.
    } else if (!a.StartSoundManager()) {
        // The sound libraries are kept quiet; this is the one word about it.
        std::fprintf(stderr, "questrel: no sound device; running silent\n");
        StatusSound->setText("No sound device; running silent");
        StatusSound->show();
    }
    a.CreateSoundPool(64, SceneMirror->SpeakerCube.get());
    a.LoadSounds();

    SceneMirror->Models = &a.Templates;
    SceneMirror->PlaySound = [this](int32_t index, const AIPosition& at) { WindowAssets->PlaySound(index, at); };
    SceneMirror->NetMaterialName
        = [this](int32_t score, bool red) { return WindowAssets->NumberMaterial(Scene->Materials(), score, red); };
}

void TfmEnvironment::StartWorld(const TWindowStart& start)
{
    // Without a window manager nobody maximises: start at the screen's size all the same.
    if (QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->availableGeometry().size());
    setWindowState(windowState() | Qt::WindowMaximized);
    LoadAssets(start.Silent);

    reality = std::make_unique<AIReality>();
    environment = reality->Environment.get();
    // The clock's seed, kept so that the run can be repeated from it.
    Seed
        = start.Seed ? *start.Seed : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    SeedRandom(Seed);
    Journal.StartStartup(RandomState());

    CameraPosition = std::make_unique<AIPosition>(nullptr);
    CameraGoal = std::make_unique<AIPosition>(nullptr);
    CameraFocus = std::make_unique<AIPosition>(nullptr);
    CameraPosition->SetLocation(10, 10, 10);
    CameraGoal->SetLocation(5, 5, 5);

    FollowLink = environment->Links->NewLink();
    UserControl = std::make_unique<AIUserControl>(*environment);

    auto* bot = static_cast<AIQuestrel*>(environment->ThingList->CreateThing(tkQuestrelBot));
    if (bot) bot->Controlled = true;
    UserControl->SetUserBot(bot);
    UserControl->SetBotControl(true);

    TCrossover* first = SceneMirror->MirrorNewThings(*environment->ThingList);
    SceneMirror->CameraTarget = first;
    if (first && first->Thing) FollowLink->LinkTo(first->Thing);

    // The camera unit sets its mode, lag and distances itself.
    CameraGoal->SetH(2);
    CameraFocus->SetH(2);

    SceneMirror->SetLandMaterial("grass");
    SceneMirror->SetWallMaterial("pond");

    if (AIThing* ball = environment->ThingList->CreateThing(tkBall)) ball->Position->CopyFrom(*CameraGoal);
}

AIQuestrel* TfmEnvironment::UserBot() const { return UserControl ? UserControl->UserBot() : nullptr; }

// --- 3. The frame step and the progress step

void TfmEnvironment::FrameStep()
{
    CatchUpJournal();
    Journal.BeforeFrame(reality->TickCount, *UserControl);
    if (DynamicWorldStep) DynamicWorldStep();
    reality->Tick();
    if (TickObserved) TickObserved();
    SceneMirror->RemoveDeadMirrors(*environment->ThingList);
    // The world's half of its frame's end, split around the mirror: the departed are freed
    // once their mirrors are gone, Arrived is emptied by the mirroring that reads it.
    environment->ThingList->PurgeDeparted();
    // The digest counts the things still in the list, so it is taken once the departed are
    // freed, where a replay without a window takes it too.
    Journal.AfterFrame(reality->TickCount);
    SceneMirror->MirrorNewThings(*environment->ThingList);
    SceneMirror->UpdateMirrors();
    if (MirrorsUpdated) MirrorsUpdated();
    if (UpdateCamera) UpdateCamera();
    InFrameStep = true;
    if (FixedStepSeconds > 0)
        GLCadencer->Progress(FixedStepSeconds);
    else
        GLCadencer->Progress();
    InFrameStep = false;
    ShowTickCount();
    if (UserControl->BotControl()) ShowBotStatus();
    if (Notes.WatchUserBot(UserBot())) ShowNote();
    emit FrameStepped();
}

void TfmEnvironment::ShowBotStatus()
{
    // A bot that has left the world has nothing to say; the panel keeps its last text.
    if (AIQuestrel* bot = UserBot()) StatusPanel->setText(QString::fromStdString(bot->Describe()));
}

void TfmEnvironment::ShowNote() { StatusNote->setText(Notes.Text()); }

void TfmEnvironment::ShowErrand(TErrandKind kind, const AIErrand& errand)
{
    Notes.ShowErrand(kind, errand);
    ShowNote();
    NoteTimer->start(TStatusNotes::ErrandNoteMs);
}

void TfmEnvironment::GLCadencerProgress()
{
    if (!isVisible()) return;
    if (isActiveWindow() && PollKeyboard) PollKeyboard();
    if (UpdateCamera)
        UpdateCamera();
    else
        SceneMirror->PlaceCamera(*CameraPosition);
    WindowAssets->UpdateListener(*SceneMirror->GLCamera);
    View->RequestRender();
}

void TfmEnvironment::RealityClockTimer()
{
    // Every step owed since the last event, each a whole frame step: a repaint that held the
    // thread for longer than an interval costs the world no ticks.
    QElapsedTimer busy;
    busy.start();
    Pace->RunDue([this] { FrameStep(); });
    StepsSincePaintNs += busy.nsecsElapsed();
    if (Pace->Behind() != ShownBehind) ShowPace();
}

void TfmEnvironment::ShowPace()
{
    ShownBehind = Pace->Behind();
    QString text = QString::number(RealityClock->interval()) + " ms";
    if (ShownBehind) text += ", behind";
    labRoundTime->setText(text);
    labRoundTime->setToolTip(ShownBehind ? "The world cannot keep this pace: it runs as fast as it can." : QString());
}

// --- 4. The clock

void TfmEnvironment::UpdateClockControls()
{
    RealityClock->setInterval(reality->Interval);
    trackSpeed->setValue(reality->Interval);
    const bool running = RealityClock->isActive();
    btnGo->setEnabled(!running);
    btnStop->setEnabled(running);
    radTicking->setChecked(reality->IsTicking());
    radFlowing->setChecked(reality->IsFlowing());
    radTicking->setEnabled(!running);
    radFlowing->setEnabled(!running);
    if (RealityClock->interval() != PaceInterval) {
        PaceInterval = RealityClock->interval();
        Pace->Start(PaceInterval);
    }
    ShowPace();
    ShowTickCount();
}

void TfmEnvironment::ShowTickCount() { panRealityTime1->setText(QString::number(reality->TickCount)); }

void TfmEnvironment::StartTime()
{
    if (reality->IsFlowing()) {
        RealityClock->start();
        // The time stopped is owed nothing.
        Pace->Start(RealityClock->interval());
    } else
        FrameStep();
}

void TfmEnvironment::StopTime()
{
    RealityClock->stop();
    UpdateClockControls();
}

void TfmEnvironment::FocusView()
{
    if (View) View->setFocus(Qt::OtherFocusReason);
}

void TfmEnvironment::btnGoClick()
{
    StartTime();
    UpdateClockControls();
    FocusView();
}

void TfmEnvironment::btnStopClick()
{
    StopTime();
    FocusView();
}

void TfmEnvironment::btnExitClick()
{
    StopTime();
    close();
}

void TfmEnvironment::radTickingClick()
{
    reality->SetTicking();
    UpdateClockControls();
    FocusView();
}

void TfmEnvironment::radFlowingClick()
{
    reality->SetFlowing();
    UpdateClockControls();
    FocusView();
}

void TfmEnvironment::trackSpeedChange(int position)
{
    reality->Interval = position;
    UpdateClockControls();
    FocusView();
}

bool TfmEnvironment::event(QEvent* event)
{
    // Every tick changes the tick display and the status bar, and every repaint of the window
    // puts all of it, the 3D view too, on the screen anew. The window repaints at most once per
    // display frame, and where pictures are dear (a software GL) it leaves the clock room: after
    // a repaint it waits for what the frame steps took meanwhile and a quarter more, and for as
    // long as the repaint took while the world cannot keep up. What changed meanwhile waits for
    // the next repaint; nothing is lost.
    if (event->type() != QEvent::UpdateRequest) return QMainWindow::event(event);
    const qint64 roomNs = Pace->Behind() ? PaintCostNs : StepsSincePaintNs + StepsSincePaintNs / 4;
    const qint64 gapNs = std::max(FramePeriod * 1000000, PaintCostNs + roomNs);
    if (SincePaint.isValid() && SincePaint.nsecsElapsed() < gapNs) {
        if (!PaintPacer->isActive())
            PaintPacer->start(static_cast<int>((gapNs - SincePaint.nsecsElapsed() + 999999) / 1000000));
        return true;
    }
    SincePaint.start();
    StepsSincePaintNs = 0;
    const bool done = QMainWindow::event(event);
    PaintCostNs = SincePaint.nsecsElapsed();
    return done;
}

void TfmEnvironment::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Every time the window is shown (not when the desktop merely uncovers it) the controls
    // show the clock as it stands and the keys go to the 3D view.
    if (event->spontaneous()) return;
    if (!Shown) {
        Shown = true;
        if (QScreen* screen = this->screen(); screen && screen->refreshRate() >= 1)
            FramePeriod = std::max<qint64>(1, static_cast<qint64>(1000.0 / screen->refreshRate()));
        GLCadencer->SetEnabled(true);
    }
    UpdateClockControls();
    FocusView();
}

void TfmEnvironment::closeEvent(QCloseEvent* event)
{
    // Time stops before the window goes, so no frame step runs into a closing window.
    StopTime();
    GLCadencer->SetEnabled(false);
    QMainWindow::closeEvent(event);
}

// --- 5. Shut-down

TfmEnvironment::~TfmEnvironment() { ShutDown(); }

void TfmEnvironment::ShutDown()
{
    if (ShutDownDone) return;
    ShutDownDone = true;
    emit ShuttingDown();
    RealityClock->stop();
    GLCadencer->SetEnabled(false);

    CameraPosition.reset();
    CameraGoal.reset();
    CameraFocus.reset();
    WindowAssets->SoundPool.ClearAll();
    SceneMirror->ClearMirrors();
    environment->Links->Remove(FollowLink);
    FollowLink = nullptr;
    UserControl.reset();
    reality.reset();
    environment = nullptr;

    // The view, the cadencer and the fire draw from the scene: they go before it.
    delete GLCadencer;
    GLCadencer = nullptr;
    delete View;
    View = nullptr;
    SceneMirror.reset();
    WindowAssets.reset(); // its emitters and templates
    Scene.reset();
}
