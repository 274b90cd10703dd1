// The main window's toolbars and the Clear menu. Their pictures are drawn in fIcons.cpp; the
// window builds them in through fSteering.cpp.
//   1. the up-down box
//   2. the upper toolbar
//   3. the lower toolbar
//   4. the Clear menu
//   5. the click handlers

#include "frontend/fToolbar.h"

#include "frontend/fCamera.h"
#include "frontend/fKeyboard.h"
#include "frontend/fPrompts.h"
#include "world/cAIWorld.h"

#include <QtCore/QEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

// --- 1. The up-down box

TUpDown::TUpDown(int minimum, int maximum, int position, QWidget* parent)
    : QWidget(parent), Min(minimum), Max(maximum), CurrentPosition(position)
{
    // The starting position is taken as given, not clamped, so the caller must pass one inside the
    // bounds. The two arrows are stacked without margin or spacing and make a box 16 wide and 22
    // high.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    UpButton = new QToolButton(this);
    UpButton->setArrowType(Qt::UpArrow);
    DownButton = new QToolButton(this);
    DownButton->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {UpButton, DownButton}) {
        b->setFixedSize(16, 11);
        // A click on an arrow leaves the keyboard focus where it was, as the toolbar buttons do.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    // Both arrows go through Click, so a step made from code and a step made with the mouse take
    // the same path and raise the same signal.
    connect(UpButton, &QToolButton::clicked, this, [this] { Click(true); });
    connect(DownButton, &QToolButton::clicked, this, [this] { Click(false); });
}

// With bounds 2 to 15, a position of 20 becomes 15 and one of 0 becomes 2. A text that follows
// Clicked, like the edits beside the castle boxes, does not change here; whoever calls this has to
// set it as well.
void TUpDown::SetPosition(int position) { CurrentPosition = std::clamp(position, Min, Max); }

// The new position is stored before Clicked is raised, so a slot that reads Position() already
// sees it. With bounds 2 to 15, a step up from 15 computes 16, is clamped back to 15 and raises
// Clicked(15).
void TUpDown::Click(bool up)
{
    CurrentPosition = std::clamp(CurrentPosition + (up ? 1 : -1), Min, Max);
    emit Clicked(CurrentPosition);
}

// --- 2. The upper toolbar

namespace {

// Keeps a button's hint as its tooltip text while never showing it.
class THiddenHint : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true ends the event here, before the button sees it. That holds for the tooltip
    // event alone; clicks, painting and the rest pass through to the button.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};

} // namespace

// The hooks are copied, so a change made later to the caller's struct does not reach the toolbars.
// Control, Camera and Keys are dereferenced while the bars are being built; Reality is first used
// when something is clicked. The icons are drawn in the initialiser list because AddButton indexes
// them from the first button on.
TToolbars::TToolbars(const TToolbarHooks& hooks, QWidget* window)
    : QObject(window), imgIcons(DrawIconImages()), Hooks(hooks), Window(window)
{
    CreateUpperToolbar();
    CreateLowerToolbar();
    CreateClearMenu();
}

// Makes one button and appends it to the bar, so the order of the calls is the order on screen.
// The name becomes the object name, by which the button can be found as a child. A null hint sets
// neither tooltip nor "showHint"; a null click leaves the button unconnected, for a caller that
// connects another signal itself.
QToolButton* TToolbars::AddButton(QToolBar* bar, const char* name, int image, const char* hint, bool showHint,
                                  std::function<void()> click)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    // The index is not checked here: image must be below the number of pictures DrawIconImages
    // returns.
    button->setIcon(QIcon(QPixmap::fromImage(imgIcons[static_cast<size_t>(image)])));
    button->setIconSize(QSize(16, 16));
    button->setFixedWidth(24);
    button->setProperty("imageIndex", image);
    // The view keeps the keyboard: clicking a button must not take the focus from it.
    button->setFocusPolicy(Qt::NoFocus);
    // The hint's text is set even when it is not to be shown, so code can still read it from
    // toolTip(). The filter that keeps it off the screen is a child of the button and is deleted
    // with it.
    if (hint) {
        button->setToolTip(QString::fromUtf8(hint));
        button->setProperty("showHint", showHint);
        if (!showHint) button->installEventFilter(new THiddenHint(button));
    }
    // With this as the context object, the connection ends when the toolbars are destroyed, so no
    // click can reach a dead handler.
    if (click) connect(button, &QToolButton::clicked, this, std::move(click));
    bar->addWidget(button);
    return button;
}

// Serves the actions that a kind and two numbers describe in full; the meaning of a and b depends
// on the kind. NewBallClick fills its own entry because it has a position to give. Without a
// Record hook this does nothing and the action goes on unrecorded.
void TToolbars::Note(AIJournalKind kind, int32_t a, int32_t b)
{
    if (!Hooks.Record) return;
    AIJournalEntry entry;
    entry.Kind = kind;
    entry.A = a;
    entry.B = b;
    Hooks.Record(entry);
}

// Shared by the buttons that place one thing of a fixed kind. The kind's number travels as the
// entry's A, the same number that CreateThing gets.
void TToolbars::PlaceKind(int kind)
{
    Note(AIJournalKind::Place, kind);
    Hooks.Reality->Environment->ThingList->CreateThing(kind);
}

void TToolbars::CreateUpperToolbar()
{
    UpperToolbar = new QToolBar(Window);
    UpperToolbar->setObjectName(QStringLiteral("UpperToolbar"));
    UpperToolbar->setMovable(false);
    UpperToolbar->setIconSize(QSize(16, 16));
    // The buttons look the world up when clicked: an opened world file brings its own.
    AIUserControl& control = *Hooks.Control;
    QToolBar* bar = UpperToolbar;

    // No click handler: this button is a switch, and its state is what counts. The toggled signal
    // carries the new state and is also raised when code changes it, so both ways reach
    // RecordSetting.
    tbDynamicWorld = AddButton(bar, "tbDynamicWorld", 63, "Dynamic World", true, nullptr);
    tbDynamicWorld->setCheckable(true);
    connect(tbDynamicWorld, &QToolButton::toggled, this, [this](bool on) {
        if (Hooks.RecordSetting) Hooks.RecordSetting(AIJournalKind::Dynamic, on);
    });
    tbCube = AddButton(bar, "tbCube", 10, "Brick", true, [this] { PlaceKind(tkBrick); });
    // A heap needs no numbers, so its entry carries only the kind, with A and B left at 0.
    tbStructure = AddButton(bar, "tbStructure", 26, "Structure", true, [this] {
        Note(AIJournalKind::Heap);
        PlaceBrickHeap(*Hooks.Reality->Environment->ThingList);
    });
    tbNewBall = AddButton(bar, "tbNewBall", 74, "New Ball", true, [this] { NewBallClick(); });
    tbControlBot = AddButton(bar, "tbControlBot", 45, "New Control Bot", true, [this] { ControlBotClick(); });
    tbApple = AddButton(bar, "tbApple", 9, "Apple", true, [this] { PlaceKind(tkApple); });
    tbTree = AddButton(bar, "tbTree", 47, "Apple Tree", true, [this] { PlaceKind(tkAppleTree); });
    tbBird = AddButton(bar, "tbBird", 53, "Bird", true, [this] { PlaceKind(tkBird); });
    // The captured reference names the object behind Hooks.Control, not this method's local, so it
    // stays valid after the method returns for as long as that object lives.
    tbBomb = AddButton(bar, "tbBomb", 93, "Bomb", true, [&control] { UserBotBomb(control); });
    bar->addSeparator();
    tbNewBot = AddButton(bar, "tbNewBot", 45, "New Questrel", true, [this] { PlaceKind(tkQuestrelBot); });
    tbFetch = AddButton(bar, "tbFetch", 13, "Fetch a Ball", true, [this] { Errand(TErrandKind::FetchBall); });
    tbKickReturn = AddButton(bar, "tbKickReturn", 19, "Kick Return", false, [this] { KickReturnClick(); });
    tbFetchBird = AddButton(bar, "tbFetchBird", 71, "Fetch Bird", true, [this] { Errand(TErrandKind::FetchBird); });
    tbFetchApple = AddButton(bar, "tbFetchApple", 9, "Fetch Apple", false, [this] { Errand(TErrandKind::FetchApple); });
    tbGlobalBot = AddButton(bar, "tbGlobalBot", 18, "Global Bot", true, [this] { PlaceKind(tkGlobalBot); });
    bar->addSeparator();
    tbCrab = AddButton(bar, "tbCrab", 12, "Crab", true, [this] { PlaceKind(tkCrab); });
    tbHawk = AddButton(bar, "tbHawk", 13, "Hawk", true, [this] { PlaceKind(tkHawk); });
    tbGrazer = AddButton(bar, "tbGrazer", 14, "Grazer", true, [this] { PlaceKind(tkGrazer); });
    tbTrex = AddButton(bar, "tbTrex", 15, "Trex", true, [this] { PlaceKind(tkTrex); });
    tbNet = AddButton(bar, "tbNet", 16, "Net", true, [this] { PlaceKind(tkNet); });
    tbWeapon = AddButton(bar, "tbWeapon", 22, nullptr, true, [this] { PlaceKind(tkWeapon); });
    bar->addSeparator();
    tbCastle = AddButton(bar, "tbCastle", 17, "Castle", true, [this] { CastleClick(); });

    // Adds a number display and its arrows as a pair and stores both through the reference
    // parameters. The display is read-only and disabled, so only the arrows change the number.
    // Text and position both start at 2 and must agree, because the text is next written at the
    // first click.
    auto addUpDown = [this, bar](const char* editName, const char* upDownName, int minimum, int maximum,
                                 QLineEdit*& edit, TUpDown*& upDown) {
        edit = new QLineEdit(QStringLiteral("2"), bar);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setReadOnly(true);
        edit->setEnabled(false);
        edit->setFixedWidth(28);
        upDown = new TUpDown(minimum, maximum, 2, bar);
        upDown->setObjectName(QString::fromLatin1(upDownName));
        // The handler keeps its own copy of the pointer, since the reference parameter is gone by
        // the time a click arrives.
        QLineEdit* display = edit;
        connect(upDown, &TUpDown::Clicked, this,
                [display](int position) { display->setText(QString::number(position)); });
        bar->addWidget(edit);
        bar->addWidget(upDown);
    };
    // Sizes run from 2 to 15 and heights from 1 to 8; the common start of 2 lies inside both. The
    // castle button and ToolButton2 read the same two boxes.
    addUpDown("edCastleSize", "udCastleSize", 2, 15, edCastleSize, udCastleSize);
    addUpDown("edCastleHeight", "udCastleHeight", 1, 8, edCastleHeight, udCastleHeight);

    ToolButton2 = AddButton(bar, "ToolButton2", 18, nullptr, true, [this] { StructureClick(); });

    tbGravity = new QSlider(Qt::Horizontal, bar);
    tbGravity->setObjectName(QStringLiteral("tbGravity"));
    tbGravity->setRange(0, 100);
    tbGravity->setValue(1);
    tbGravity->setTickPosition(QSlider::TicksBelow);
    tbGravity->setTickInterval(1);
    tbGravity->setFixedWidth(150);
    // Connected after the start value is set: gravity keeps its own start until the first move.
    // The environment is looked up at each move: an opened world file brings its own.
    connect(tbGravity, &QSlider::valueChanged, this, [this](int position) {
        // Qt sliders track by default, so a single drag can report several values on its way and
        // leave a Gravity entry for each.
        Note(AIJournalKind::Gravity, position);
        SetGravityFromControl(*Hooks.Reality->Environment, position);
        Hooks.FocusView();
    });
    // A click on the handle that moves nothing still hands the keys back to the view, or the
    // next arrow key meant for the bot would move the bar.
    connect(tbGravity, &QSlider::sliderReleased, this, [this] { Hooks.FocusView(); });
    bar->addWidget(tbGravity);
}

// --- 3. The lower toolbar

void TToolbars::CreateLowerToolbar()
{
    LowerToolbar = new QToolBar(Window);
    LowerToolbar->setObjectName(QStringLiteral("LowerToolbar"));
    LowerToolbar->setMovable(false);
    LowerToolbar->setIconSize(QSize(16, 16));
    // The handlers below capture these two objects by reference, so the camera and the key states
    // must outlive the bar.
    TCameraControl& camera = *Hooks.Camera;
    TKeyStates& keys = *Hooks.Keys;
    QToolBar* bar = LowerToolbar;

    tbCamera = AddButton(bar, "tbCamera", 39, nullptr, true, [&camera] { camera.Toggle(); });
    tbPreviousTarget = AddButton(bar, "tbPreviousTarget", 65, nullptr, true, [&camera] { camera.PreviousTarget(); });
    tbNextTarget = AddButton(bar, "tbNextTarget", 64, nullptr, true, [&camera] { camera.NextTarget(); });
    bar->addSeparator();
    // Shift is read at the moment of the click, not when the button is made, and its state is
    // passed on to Forward.
    tbCameraUp = AddButton(bar, "tbCameraUp", 66, nullptr, true,
                           [&camera, &keys] { camera.Forward(keys.VirtualKeyDown(Qt::Key_Shift)); });
    tbCameraDown = AddButton(bar, "tbCameraDown", 67, nullptr, true, [&camera] { camera.Back(); });
    tbCameraLeft = AddButton(bar, "tbCameraLeft", 68, nullptr, true, [&camera] { camera.TurnLeft(); });
    tbCameraRight = AddButton(bar, "tbCameraRight", 69, nullptr, true, [&camera] { camera.TurnRight(); });
    bar->addSeparator();
    tbCameraLift = AddButton(bar, "tbCameraLift", 95, nullptr, true, [&camera] { camera.Lift(); });
    tbCameraSink = AddButton(bar, "tbCameraSink", 96, nullptr, true, [&camera] { camera.Sink(); });
    tbCameraShuffleLeft = AddButton(bar, "tbCameraShuffleLeft", 97, nullptr, true, [&camera] { camera.ShuffleLeft(); });
    tbCameraShuffleRight
        = AddButton(bar, "tbCameraShuffleRight", 98, nullptr, true, [&camera] { camera.ShuffleRight(); });
    bar->addSeparator();
    tbCameraLookUp = AddButton(bar, "tbCameraLookUp", 102, nullptr, true, [&camera] { camera.LookUp(); });
    tbCameraLookDown = AddButton(bar, "tbCameraLookDown", 99, nullptr, true, [&camera] { camera.LookDown(); });
    tbCameraLookLeft = AddButton(bar, "tbCameraLookLeft", 100, nullptr, true, nullptr);
    tbCameraLookRight = AddButton(bar, "tbCameraLookRight", 101, nullptr, true, nullptr);
    bar->addSeparator();
    // The hook is tested at each click, so it can be set long after the toolbars are built.
    tbPhoto = AddButton(bar, "tbPhoto", 34, "Photograph", true, [this] {
        if (PhotographClick) PhotographClick();
    });
    bar->addSeparator();

    cbShoulderCam = new QCheckBox(QStringLiteral("Shoulder Cam"), bar);
    cbShoulderCam->setObjectName(QStringLiteral("cbShoulderCam"));
    // The box is checked before its handler is connected, so the handler does not run for the
    // start value. The camera is therefore set by hand on the next line; without that, box and
    // camera could disagree until the first toggle.
    cbShoulderCam->setChecked(true);
    camera.ShoulderCam = true;
    connect(cbShoulderCam, &QCheckBox::toggled, this, [this, &camera](bool checked) {
        camera.ShoulderCam = checked;
        Hooks.FocusView();
    });
    bar->addWidget(cbShoulderCam);

    cbTextured = new QCheckBox(QStringLiteral("Textured"), bar);
    cbTextured->setObjectName(QStringLiteral("cbTextured"));
    // Set before the connection, so RecordSetting hears of later changes but not of this start
    // value: Textured begins on, and Football below begins off.
    cbTextured->setChecked(true);
    connect(cbTextured, &QCheckBox::toggled, this, [this](bool on) {
        if (Hooks.RecordSetting) Hooks.RecordSetting(AIJournalKind::Textured, on);
        Hooks.FocusView();
    });
    bar->addWidget(cbTextured);

    cbFootball = new QCheckBox(QStringLiteral("Football"), bar);
    cbFootball->setObjectName(QStringLiteral("cbFootball"));
    cbFootball->setChecked(false);
    connect(cbFootball, &QCheckBox::toggled, this, [this](bool on) {
        if (Hooks.RecordSetting) Hooks.RecordSetting(AIJournalKind::Football, on);
    });
    bar->addWidget(cbFootball);
}

// --- 4. The Clear menu

void TToolbars::CreateClearMenu()
{
    ClearMenu = new QMenu(QStringLiteral("&Clear"), Window);
    ClearMenu->setObjectName(QStringLiteral("Clear1"));
    // Enabled: a user who has filled the world expects a way to start over.
    miClearEverything = ClearMenu->addAction(QStringLiteral("&Everything"), this, [this] { ClearEverythingClick(); });
    miClearEverything->setObjectName(QStringLiteral("Everything1"));
    miClearBoxes = ClearMenu->addAction(QStringLiteral("&Boxes"), this, [this] {
        // The number tells the two clearings apart in the journal: 0 for the boxes alone, 1 for
        // everything.
        Note(AIJournalKind::Clear, 0);
        ClearBricks(*Hooks.Reality->Environment->ThingList);
    });
    miClearBoxes->setObjectName(QStringLiteral("Boxes1"));
}

// --- 5. The click handlers

bool TToolbars::DynamicWorld() const { return tbDynamicWorld->isChecked(); }

bool TToolbars::Textured() const { return cbTextured->isChecked(); }

// The key and the button share this one path, so either way the errand is recorded and its outcome
// reported.
void TToolbars::KickReturnClick() { Errand(TErrandKind::KickReturn); }

// Records the errand, runs the one function that belongs to its kind and hands the outcome to
// ErrandDone. The entry holds the enumerator's number, so renumbering TErrandKind changes what an
// entry says. The switch has no default: a new kind needs a case here, or a default-made AIErrand
// is reported.
void TToolbars::Errand(TErrandKind kind)
{
    AIThingList& things = *Hooks.Reality->Environment->ThingList;
    const AIUserControl& control = *Hooks.Control;
    Note(AIJournalKind::Errand, static_cast<int32_t>(kind));
    AIErrand errand;
    switch (kind) {
    case TErrandKind::FetchBall: errand = FetchBallErrand(things, control); break;
    case TErrandKind::KickReturn: errand = KickReturnErrand(things, control); break;
    case TErrandKind::FetchBird: errand = FetchBirdErrand(things, control); break;
    case TErrandKind::FetchApple: errand = FetchAppleErrand(things, control); break;
    }
    if (Hooks.ErrandDone) Hooks.ErrandDone(kind, errand);
}

void TToolbars::NewBallClick()
{
    // A new ball goes where the camera's focus is, with that position's direction, not to a place
    // chosen by the thing list.
    const AIPosition& spot = *Hooks.Camera->CameraFocus;
    if (Hooks.Record) {
        AIJournalEntry entry;
        entry.Kind = AIJournalKind::Ball;
        entry.X = spot.X;
        entry.Y = spot.Y;
        entry.H = spot.H;
        entry.Direction = spot.Direction;
        // The football box travels as A, 1 when checked and 0 when not, so the entry describes the
        // same ball that PlaceBall is asked for.
        entry.A = cbFootball->isChecked();
        Hooks.Record(entry);
    }
    PlaceBall(*Hooks.Reality->Environment->ThingList, spot, cbFootball->isChecked());
}

void TToolbars::ControlBotClick()
{
    AIUserControl& control = *Hooks.Control;
    // Asked before the Note, so a refused click leaves no entry in the journal.
    if (control.BotControl()) {
        Prompts().Message(Window, QStringLiteral("You already have a bot."));
        return;
    }
    Note(AIJournalKind::ControlBot);
    AIQuestrel* bot = TakeControlBot(*Hooks.Reality->Environment->ThingList, control);
    // The follow link names the bot made at start-up. Once that bot has gone, the link would make
    // every follow step drop its target and take the keyboard from the new bot; it follows the
    // new bot instead.
    AILink* follow = Hooks.Camera->FollowLink;
    // A link that still has its target is left alone, so the camera keeps following what it
    // followed. The link is also left alone when no bot came back.
    if (bot && !follow->IsLinked()) follow->LinkTo(bot);
}

// Height comes before size, in the entry and in the call alike, although the size box stands first
// on the toolbar. With untouched boxes both are 2, so a swapped pair would show only after one of
// them is moved.
void TToolbars::CastleClick()
{
    Note(AIJournalKind::Castle, udCastleHeight->Position(), udCastleSize->Position());
    RebuildCastle(*Hooks.Reality, *Hooks.Control, udCastleHeight->Position(), udCastleSize->Position(),
                  Hooks.FrameStep);
}

void TToolbars::StructureClick()
{
    Note(AIJournalKind::Structure, udCastleHeight->Position(), udCastleSize->Position());
    RebuildStructure(*Hooks.Reality, udCastleHeight->Position(), udCastleSize->Position(), Hooks.FrameStep);
}

// The order matters. The world is cleared first, which yields the bot; then the new things get
// their mirrors, the last of which becomes the camera's target; then the camera restarts on both.
// Only after that does the closing frame step run, with the camera already on its new target.
// Without a MirrorNewThings hook the camera is restarted with a null target.
void TToolbars::ClearEverythingClick()
{
    Note(AIJournalKind::Clear, 1);
    AIQuestrel* bot = ClearEverything(*Hooks.Reality, *Hooks.Control, Hooks.FrameStep);
    TCrossover* target = Hooks.MirrorNewThings ? Hooks.MirrorNewThings() : nullptr;
    Hooks.Camera->Restart(target, bot);
    Hooks.FrameStep();
}
