// The second bridge between the window and the world (the scene mirror is the first): the
// steering units of one window (the keyboard, the camera, the toolbars and the Clear menu),
// wired to the window's frame and progress steps, to the world through the window's one
// AIUserControl and to the scene through one small seam:
//   TWindowStage     the camera's view of the scene mirror
//   TSteering        owns the units, filters the mouse and the wheel, lets go at shut-down
//   PlugSteering     builds it into the window

#include "frontend/fSteering.h"

#include "frontend/fCamera.h"
#include "frontend/fEnvironment.h"
#include "frontend/fKeyboard.h"
#include "frontend/fMirror.h"
#include "frontend/fToolbar.h"
#include "frontend/fWorldFile.h"
#include "scene/SceneObject.h"
#include "scene/SceneViewer.h"
#include "world/cAIDynamicWorld.h"
#include "world/cAIWorld.h"
#include "world/cAIWorldFile.h"

#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>

namespace {

class TWindowStage : public TCameraStage {
public:
    explicit TWindowStage(TSceneMirror& mirror) : Mirror(mirror) {}

    TCrossover* CameraTarget() const override { return Mirror.CameraTarget; }
    void SetCameraTarget(TCrossover* target) override { Mirror.CameraTarget = target; }
    AIThing* ThingOf(TCrossover* mirror) const override { return mirror->Thing; }
    TCrossover* MoveCursor(bool forward) override
    {
        if (forward)
            Mirror.Crossovers.NextOrFirst();
        else
            Mirror.Crossovers.PreviousOrLast();
        return Mirror.Crossovers.CurrentCrossover();
    }
    TCrossover* FindQuestrelBot() override
    {
        return Mirror.Crossovers.FindKind(tkQuestrelBot) ? Mirror.Crossovers.CurrentCrossover() : nullptr;
    }
    void LookAtFocusCube() override { Mirror.GLCamera->TargetObject.Set(Mirror.FocusCube.get()); }
    void LookAtLand() override { Mirror.GLCamera->TargetObject.Set(Mirror.Land.get()); }
    void LookAtMirror(TCrossover* mirror) override { Mirror.GLCamera->TargetObject.Set(mirror->Object()); }
    void PlaceCamera(const AIPosition& position) override { ToScene(position, Mirror.GLCamera->Position); }
    void PlaceFocusCube(const AIPosition& position) override { ToScene(position, Mirror.FocusCube->Position); }
    void CameraMoved() override { Mirror.GLCamera->NotifyChange(); }

private:
    TSceneMirror& Mirror;
};

// Owns the steering units of one window; a child of the window. Every unit it holds reaches the
// world only through hooks the window runs while its world exists.
class TSteering : public QObject {
public:
    explicit TSteering(TfmEnvironment& window)
        : QObject(&window), Window(window), Control(*window.UserControl), Stage(window.Mirror()),
          Camera(Stage, Control, *window.CameraPosition, *window.CameraGoal, *window.CameraFocus, *window.FollowLink)
    {
        setObjectName(QStringLiteral("Steering"));
        // The errand squad is the first global bot of the world at start-up.
        Control.TakeFirstGlobalBot();
        Keys.LayoutScanCode = NativeLayoutScanCode();
        Feed = new TKeyboardFeed(Keys, &window, window.View, this);
        Feed->setObjectName(QStringLiteral("KeyboardFeed"));

        TToolbarHooks hooks;
        hooks.Reality = window.reality.get();
        hooks.Control = &Control;
        hooks.Camera = &Camera;
        hooks.Keys = &Keys;
        hooks.FrameStep = [this] { Window.FrameStep(); };
        hooks.MirrorNewThings = [this] { return Window.Mirror().MirrorNewThings(*Window.environment->ThingList); };
        hooks.FocusView = [this] { Window.FocusView(); };
        hooks.ErrandDone = [this](TErrandKind kind, const AIErrand& errand) { Window.ShowErrand(kind, errand); };
        hooks.Record = [this](const AIJournalEntry& entry) { Window.RecordAction(entry); };
        hooks.RecordSetting = [this](AIJournalKind kind, bool on) { Window.RecordSetting(kind, on); };
        Toolbars = new TToolbars(hooks, &window);
        Toolbars->setObjectName(QStringLiteral("Toolbars"));
        PlaceToolbar(window.Panel6, Toolbars->UpperToolbar);
        PlaceToolbar(window.Panel8, Toolbars->LowerToolbar);
        window.menuBar()->addMenu(Toolbars->ClearMenu);
        window.Mirror().Textured = Toolbars->Textured();
        connect(Toolbars->cbTextured, &QCheckBox::toggled, this,
                [this](bool checked) { Window.Mirror().Textured = checked; });

        window.DynamicWorldStep = [this] {
            if (Toolbars->DynamicWorld()) RunDynamicWorld(*Window.reality);
        };
        window.UpdateCamera = [this] { Camera.UpdateCamera(); };
        window.FollowThing = [this](AIThing* thing) {
            if (!thing || !thing->Crossover) return;
            Stage.SetCameraTarget(thing->Crossover);
            Camera.CameraMode = TCameraMode::Follow;
        };
        window.WorldRestarted = [this](TCrossover* target, AIQuestrel* bot) {
            Control.TakeFirstGlobalBot();
            Camera.Restart(target, bot);
            Window.RestartJournal();
        };
        // The journal's start holds the world; the boxes that shape what follows stand after it.
        window.JournalRestarted = [this] { RecordBoxes(); };
        RecordBoxes();
        window.PollKeyboard = [this] {
            TKeyboardTargets targets;
            targets.Camera = &Camera;
            targets.Control = &Control;
            targets.KickReturn = [this] { Toolbars->KickReturnClick(); };
            ::PollKeyboard(Keys, targets);
        };

        window.SaveSteering = [this](TWindowSide& side, AIWorldSide& world) { SaveSide(side, world); };
        window.RestoreSteering
            = [this](const TWindowSide& side, const AIWorldSide& world) { RestoreSide(side, world); };
        // An opened world brings its own links: the camera follows through the window's new one.
        connect(&window, &TfmEnvironment::WorldReplaced, this, [this] {
            Camera.FollowLink = Window.FollowLink;
            Window.RestartJournal();
        });

        // Every mouse move over the view counts, with or without a button: the drag starts from
        // the last place seen.
        window.View->setMouseTracking(true);
        // The wheel belongs to the whole window: every turn over any of its controls counts, and
        // the control under the mouse still does what it does with a wheel. One filter on the
        // application sees both the view's mouse moves and every wheel turn.
        qApp->installEventFilter(this);
        // This unit dies with the window's children, after the window itself is gone; both
        // filters let go while it still stands.
        connect(&window, &TfmEnvironment::ShuttingDown, this, [this] {
            qApp->removeEventFilter(this);
            delete Feed;
            Feed = nullptr;
        });
    }

    ~TSteering() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == Window.View && event->type() == QEvent::MouseMove) {
            auto* move = static_cast<QMouseEvent*>(event);
            const QPoint at = move->position().toPoint();
            Camera.MouseMove(move->buttons(), move->modifiers(), at.x(), at.y());
        } else if (event->type() == QEvent::Wheel && event->spontaneous()) {
            // Only the first receiver of a turn sees it as spontaneous; the copies passed on to
            // its parents are not, so a turn counts once.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == &Window)
                Camera.MouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        }
        return false;
    }

private:
    void RecordBoxes()
    {
        const int32_t tick = Window.reality->TickCount;
        Window.Journal.Setting(tick, AIJournalKind::Textured, Toolbars->Textured());
        Window.Journal.Setting(tick, AIJournalKind::Football, Toolbars->cbFootball->isChecked());
        Window.Journal.Setting(tick, AIJournalKind::Dynamic, Toolbars->DynamicWorld());
    }

    // What a world file keeps of the steering.
    void SaveSide(TWindowSide& side, AIWorldSide& world) const
    {
        side.CameraMode = Camera.CameraMode;
        side.CameraLag = Camera.CameraLag;
        side.FollowDistance = Camera.FollowDistance;
        side.FollowHeight = Camera.FollowHeight;
        side.ShoulderCam = Toolbars->cbShoulderCam->isChecked();
        side.Textured = Toolbars->cbTextured->isChecked();
        side.Football = Toolbars->cbFootball->isChecked();
        side.CastleSize = Toolbars->udCastleSize->Position();
        side.CastleHeight = Toolbars->udCastleHeight->Position();
        side.Gravity = Toolbars->tbGravity->value();
        world.Dynamic = Toolbars->DynamicWorld();
    }

    // Everything is put back as it was saved; nothing touches the world on the way (the gravity
    // bar moves without setting the gravity, which came with the world).
    void RestoreSide(const TWindowSide& side, const AIWorldSide& world)
    {
        Camera.CameraMode = side.CameraMode;
        Camera.CameraLag = side.CameraLag;
        Camera.FollowDistance = side.FollowDistance;
        Camera.FollowHeight = side.FollowHeight;
        Toolbars->cbShoulderCam->setChecked(side.ShoulderCam);
        Camera.ShoulderCam = side.ShoulderCam;
        Toolbars->cbTextured->setChecked(side.Textured);
        Window.Mirror().Textured = side.Textured;
        Toolbars->cbFootball->setChecked(side.Football);
        Toolbars->udCastleSize->SetPosition(side.CastleSize);
        Toolbars->edCastleSize->setText(QString::number(Toolbars->udCastleSize->Position()));
        Toolbars->udCastleHeight->SetPosition(side.CastleHeight);
        Toolbars->edCastleHeight->setText(QString::number(Toolbars->udCastleHeight->Position()));
        {
            const QSignalBlocker quiet(Toolbars->tbGravity);
            Toolbars->tbGravity->setValue(side.Gravity);
        }
        Toolbars->tbDynamicWorld->setChecked(world.Dynamic);
    }

    static void PlaceToolbar(QWidget* panel, QToolBar* bar)
    {
        auto* layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(bar);
    }

    TfmEnvironment& Window;
    AIUserControl& Control; ///< the window's
    TWindowStage Stage;
    TCameraControl Camera;
    TKeyStates Keys;
    TKeyboardFeed* Feed = nullptr;
    TToolbars* Toolbars = nullptr;
};

} // namespace

void PlugSteering(TfmEnvironment& window) { new TSteering(window); }
