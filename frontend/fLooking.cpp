// Looking into the world.
//   1. making: the docks, the File entries, the seed, the marker
//   2. the selection: picking, following, the marker
//   3. the inspector
//   4. the plots and the export
//   5. a new world

#include "frontend/fLooking.h"

#include "frontend/fCrossover.h"
#include "frontend/fEnvironment.h"
#include "frontend/fMirror.h"
#include "frontend/fPicking.h"
#include "frontend/fPrompts.h"
#include "frontend/fSaveText.h"
#include "world/cAIDynamicWorld.h"
#include "scene/SceneObject.h"
#include "scene/SceneViewer.h"
#include "world/cAIWorld.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPalette>
#include <QtGui/QPen>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>

namespace {

/// The series drawn at first: the animals, the bots and the first two nets' scores.
const char* const FirstPlotted[] = {"questrelbot", "bird", "crab", "hawk", "grazer", "trex", "apple",
                                    "score0", "score1"};
/// A line holds at most so many points; longer stretches show every so-many-th sample.
constexpr int32_t MostPoints = 400;
/// How often the plots follow the run while they are shown.
constexpr int PlotPeriodMs = 1000;
/// A press and release further apart than this is a drag, not a click.
constexpr int ClickSlack = 4;

// Gives the two coded recorder columns a readable caption and passes the rest through unchanged.
// The list in BuildPlots and the chart legend both take their text from here, so a series reads
// the same in both places.
QString SeriesCaption(const std::string& column)
{
    if (column == "made100")
        return QStringLiteral("made in 100 ticks");
    if (column == "gone100")
        return QStringLiteral("gone in 100 ticks");
    return QString::fromStdString(column);
}

// Fixed notation with two decimals: 3.14159 gives "3.14". Position, velocity and heading all go
// through here.
QString Real(float value) { return QString::number(static_cast<double>(value), 'f', 2); }

// A negative id stands for no thing and reads "nothing" whatever the kind says; otherwise kind
// "apple" with id 12 reads "apple #12".
QString ThingName(const std::string& kind, int64_t id)
{
    return id < 0 ? QStringLiteral("nothing") : QStringLiteral("%1 #%2").arg(QString::fromStdString(kind)).arg(id);
}

// Leaves a label alone when its text has not changed. A visible inspector is refreshed with each
// shown frame, so this avoids needless layout work and keeps text the user has marked with the
// mouse from being reset.
void SetText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

// --- 1. Making

TLooking::TLooking(TfmEnvironment& window)
    : QObject(&window), Window(window), Recorder(std::make_unique<AISeriesRecorder>(1))
{
    // The order of these steps matters. BuildMenus takes its toggle actions from the two docks, so
    // both must exist by then, and the closing ShowReport writes into the inspector's labels and
    // buttons.
    setObjectName(QStringLiteral("Looking"));
    BuildInspector();
    BuildPlots();
    BuildMenus();
    BuildMarker();
    Recorder->Start(*Window.environment->ThingList, Window.reality->TickCount);

    // The window calls these two hooks, which capture this object: the first feeds the recorder,
    // the second refreshes marker and inspector. They are set after everything they touch has been
    // built, and the ShuttingDown handler below clears them again.
    Window.TickObserved = [this] { TickObserved(); };
    Window.MirrorsUpdated = [this] { FrameShown(); };
    if (Window.View)
        Window.View->installEventFilter(this);
    ShowReport();
    // An opened world file is another world: nothing of the old one stays picked or plotted.
    connect(&Window, &TfmEnvironment::WorldReplaced, this, [this] {
        // The selection is held as an id, so it must be dropped before the new world is looked at:
        // a thing there may carry the same number. The plotted count is then set to -1, which no
        // recording has, so that RefreshPlots cannot mistake the new recording for the one already
        // drawn.
        Select(nullptr);
        Recorder->Start(*Window.environment->ThingList, Window.reality->TickCount);
        PlottedSamples = -1;
        RefreshPlots();
        ShowSeed();
    });
    // The window's members and its scene go before its children do: let go of both while they
    // are still there.
    connect(&Window, &TfmEnvironment::ShuttingDown, this, [this] {
        // Clears the hooks first, so that no tick or frame calls back into a half-dismantled
        // object. The marker shapes hang under a scene object of the window's mirror and must be
        // freed before it. With Selected at -1, SelectedThing and RefreshInspector return before
        // they touch the environment.
        Window.TickObserved = nullptr;
        Window.MirrorsUpdated = nullptr;
        PlotClock->stop();
        MarkerHead.reset();
        MarkerStalk.reset();
        Selected = -1;
    });
}

// Defined here, where the types behind the owning pointers are complete, as unique_ptr needs when
// it deletes.
TLooking::~TLooking() = default;

// Builds the inspector once with a row for each property any kind of thing can have. ShowReport
// later finds the rows by caption and shows or hides them to suit the selected thing, so no
// widgets are made or destroyed when the selection changes.
void TLooking::BuildInspector()
{
    InspectorDock = new QDockWidget(QStringLiteral("Inspector"), &Window);
    InspectorDock->setObjectName(QStringLiteral("InspectorDock"));
    auto* page = new QWidget(InspectorDock);
    auto* column = new QVBoxLayout(page);
    labTitle = new QLabel(page);
    labTitle->setObjectName(QStringLiteral("labTitle"));
    QFont bold = labTitle->font();
    bold.setBold(true);
    labTitle->setFont(bold);
    labGone = new QLabel(page);
    labGone->setObjectName(QStringLiteral("labGone"));
    // Colours through palettes: a style sheet in this window makes the GL teardown of the
    // window's composition crash in Mesa's software driver.
    QPalette red = labGone->palette();
    red.setColor(QPalette::WindowText, QColor(0xa0, 0, 0));
    labGone->setPalette(red);
    column->addWidget(labTitle);
    column->addWidget(labGone);

    // A grid, not a form layout: Qt's form layout overruns its own arrays when rows of
    // word-wrapped labels are hidden and shown.
    Form = new QGridLayout;
    Form->setColumnStretch(1, 1);
    // The next free grid row is the number of rows recorded so far, so Rows must grow by one with
    // each call or two fields would land in the same cell. The caption is stored as the key by
    // which ShowReport finds the row.
    const auto addRow = [&](const QString& caption, QWidget* field) {
        const int row = static_cast<int>(Rows.size());
        auto* name = new QLabel(caption, page);
        Form->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignTop);
        Form->addWidget(field, row, 1);
        Rows.push_back({caption, name, field});
    };
    const auto addLabel = [&](const QString& caption) {
        auto* value = new QLabel(page);
        // The object name is the caption without its spaces: "Fruit countdown" becomes
        // "inspFruitcountdown".
        value->setObjectName(QStringLiteral("insp") + QString(caption).remove(QLatin1Char(' ')));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        addRow(caption, value);
    };
    // Makes a flat button that looks like a link and stores it in the member passed by reference.
    // NoFocus keeps a click from taking the keyboard focus away from the widget that has it.
    const auto addButton = [&](const QString& caption, QPushButton*& button) {
        button = new QPushButton(page);
        button->setObjectName(QStringLiteral("insp") + caption);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        QPalette blue = button->palette();
        blue.setColor(QPalette::ButtonText, QColor(0, 0x40, 0xc0));
        button->setPalette(blue);
        QFont underlined = button->font();
        underlined.setUnderline(true);
        button->setFont(underlined);
        addRow(caption, button);
    };
    // These captions must match, letter for letter, those ShowReport passes to its show helper. A
    // row whose caption is not matched there would keep its first text and never be hidden.
    for (const char* caption : {"Describe", "Health", "Age", "Mood", "Position", "Velocity", "Heading"})
        addLabel(QString::fromLatin1(caption));
    addButton(QStringLiteral("Holds"), btnHolds);
    addButton(QStringLiteral("Focus"), btnFocus);
    for (const char* caption : {"Squad", "Role", "Score", "Defended by", "Fruit countdown"})
        addLabel(QString::fromLatin1(caption));
    column->addLayout(Form);
    // The handler reads Shown at the time of the click, so it follows the id of the latest report
    // and not the one known when the button was made.
    connect(btnHolds, &QPushButton::clicked, this, [this] { SelectId(Shown.HoldsId); });
    connect(btnFocus, &QPushButton::clicked, this, [this] { SelectId(Shown.FocusId); });

    auto* planCaption = new QLabel(QStringLiteral("Plan"), page);
    // ShowReport finds this caption by its object name, as no member keeps it. If the name changes
    // here it must change there too, or the caption stays visible when there is no plan.
    planCaption->setObjectName(QStringLiteral("labPlan"));
    column->addWidget(planCaption);
    lstPlan = new QLabel(page);
    lstPlan->setObjectName(QStringLiteral("lstPlan"));
    lstPlan->setTextFormat(Qt::RichText);
    lstPlan->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lstPlan->setWordWrap(true);
    column->addWidget(lstPlan);
    column->addStretch(1);

    btnFollow = new QPushButton(QStringLiteral("Follow"), page);
    btnFollow->setObjectName(QStringLiteral("btnFollow"));
    btnFollow->setFocusPolicy(Qt::NoFocus);
    btnFollow->setToolTip(QStringLiteral("The camera follows this thing"));
    connect(btnFollow, &QPushButton::clicked, this, [this] { FollowSelected(); });
    column->addWidget(btnFollow);

    InspectorDock->setWidget(page);
    InspectorDock->setMinimumWidth(240);
    Window.addDockWidget(Qt::RightDockWidgetArea, InspectorDock);
    // Hidden before visibilityChanged is connected, so the handler is not run by this first hide.
    InspectorDock->hide();
    // Opening the inspector shows the selection as it stands now, not as it stood when it closed.
    connect(InspectorDock, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        if (shown)
            RefreshInspector();
    });
}

// Builds the series list and the chart from the recorder's column names. Column 0 is the tick and
// serves as the x value, so the loops start at 1. List row r and Lines[r] both stand for column r
// + 1, and the handlers and RefreshPlots rely on that offset.
void TLooking::BuildPlots()
{
    PlotsDock = new QDockWidget(QStringLiteral("Plots"), &Window);
    PlotsDock->setObjectName(QStringLiteral("PlotsDock"));
    auto* page = new QWidget(PlotsDock);
    auto* row = new QHBoxLayout(page);

    auto* side = new QVBoxLayout;
    cbRange = new QComboBox(page);
    cbRange->setObjectName(QStringLiteral("cbRange"));
    cbRange->setFocusPolicy(Qt::NoFocus);
    cbRange->addItems({QStringLiteral("Whole run"), QStringLiteral("Last ticks:")});
    spLastTicks = new QSpinBox(page);
    spLastTicks->setObjectName(QStringLiteral("spLastTicks"));
    spLastTicks->setRange(10, 1000000);
    spLastTicks->setSingleStep(500);
    spLastTicks->setValue(5000);
    // Usable while "Last ticks:" is chosen, which is index 1 of the range box; index 0, the whole
    // run, is the initial choice.
    spLastTicks->setEnabled(false);
    lstSeries = new QListWidget(page);
    lstSeries->setObjectName(QStringLiteral("lstSeries"));
    lstSeries->setFocusPolicy(Qt::NoFocus);
    const auto& names = AISeriesRecorder::ColumnNames();
    for (size_t c = 1; c < names.size(); ++c) {
        auto* item = new QListWidgetItem(SeriesCaption(names[c]), lstSeries);
        // Keeps the recorder column with the item, so the itemChanged handler can find its line
        // without relying on the caption.
        item->setData(Qt::UserRole, static_cast<int>(c));
        const bool first = std::find_if(std::begin(FirstPlotted), std::end(FirstPlotted), [&](const char* n) {
                               return names[c] == n;
                           }) != std::end(FirstPlotted);
        // The check state is set before itemChanged is connected further down, so filling the list
        // does not set off redraws of a chart that does not exist yet.
        item->setCheckState(first ? Qt::Checked : Qt::Unchecked);
    }
    side->addWidget(cbRange);
    side->addWidget(spLastTicks);
    side->addWidget(lstSeries, 1);
    row->addLayout(side);

    Chart = new QChart;
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->legend()->setAlignment(Qt::AlignRight);
    Chart->setMargins(QMargins(2, 2, 2, 2));
    AxisX = new QValueAxis(Chart);
    AxisX->setTitleText(QStringLiteral("tick"));
    AxisX->setLabelFormat(QStringLiteral("%d"));
    AxisY = new QValueAxis(Chart);
    AxisY->setLabelFormat(QStringLiteral("%d"));
    Chart->addAxis(AxisX, Qt::AlignBottom);
    Chart->addAxis(AxisY, Qt::AlignLeft);
    // One colour of its own for every series, so that any choice of them reads apart.
    static const QRgb colours[] = {0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd, 0x8c564b, 0xe377c2,
                                   0x7f7f7f, 0xbcbd22, 0x17becf, 0x393b79, 0xad494a, 0x637939, 0x8c6d31,
                                   0x843c39, 0x7b4173, 0x3182bd, 0xe6550d, 0x31a354, 0x756bb1, 0x636363,
                                   0xfd8d3c, 0x74c476, 0x9e9ac8};
    for (size_t c = 1; c < names.size(); ++c) {
        auto* line = new QLineSeries(Chart);
        line->setName(SeriesCaption(names[c]));
        // A series has to belong to the chart before it can be attached to the chart's axes, so
        // this comes before the attachAxis calls.
        Chart->addSeries(line);
        line->attachAxis(AxisX);
        line->attachAxis(AxisY);
        line->setVisible(lstSeries->item(static_cast<int>(c) - 1)->checkState() == Qt::Checked);
        Lines.push_back(line);
    }
    auto* view = new QChartView(Chart, page);
    // Once the chart is in its view: the theme gives every series a pen of its own until then.
    // The series drawn at first take the most distinct colours.
    size_t others = std::size(FirstPlotted);
    for (size_t i = 0; i < Lines.size(); ++i) {
        const auto first = std::find_if(std::begin(FirstPlotted), std::end(FirstPlotted),
                                        [&](const char* n) { return names[i + 1] == n; });
        // A series of the first set takes the colour at its place in FirstPlotted, the others take
        // the following ones in column order. With nine first names, "crab" gets colour 2 and the
        // first other series gets colour 9. The remainder below wraps round the 24 colours if
        // there are ever more series than that.
        const size_t colour = first != std::end(FirstPlotted)
                                  ? static_cast<size_t>(first - std::begin(FirstPlotted))
                                  : others++;
        QPen pen{QColor(colours[colour % std::size(colours)])};
        pen.setWidthF(1.5);
        Lines[i]->setPen(pen);
    }
    view->setObjectName(QStringLiteral("ChartView"));
    view->setRenderHint(QPainter::Antialiasing, false);
    view->setMinimumSize(360, 160);
    row->addWidget(view, 1);

    PlotsDock->setWidget(page);
    Window.addDockWidget(Qt::BottomDockWidgetArea, PlotsDock);
    PlotsDock->hide();

    // The line must be made visible before the redraw, because RefreshPlots skips hidden lines and
    // leaves their points as they were. Resetting PlottedSamples forces the redraw even though no
    // new sample has come in.
    connect(lstSeries, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int c = item->data(Qt::UserRole).toInt();
        if (c >= 1 && static_cast<size_t>(c) <= Lines.size())
            Lines[static_cast<size_t>(c) - 1]->setVisible(item->checkState() == Qt::Checked);
        PlottedSamples = -1;
        RefreshPlots();
    });
    connect(cbRange, &QComboBox::currentIndexChanged, this, [this](int index) {
        spLastTicks->setEnabled(index == 1);
        PlottedSamples = -1;
        RefreshPlots();
    });
    connect(spLastTicks, &QSpinBox::valueChanged, this, [this] {
        PlottedSamples = -1;
        RefreshPlots();
    });
    PlotClock = new QTimer(this);
    PlotClock->setInterval(PlotPeriodMs);
    connect(PlotClock, &QTimer::timeout, this, [this] { RefreshPlots(); });
    // The clock runs while the plots are shown, so hidden plots cost nothing. The direct
    // RefreshPlots on opening saves waiting a whole period for the first picture.
    connect(PlotsDock, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        if (shown) {
            PlotClock->start();
            RefreshPlots();
        } else {
            PlotClock->stop();
        }
    });
}

// Adds the File and View entries and the seed label in the status bar. It needs both docks, since
// the View entries are the docks' own toggle actions and so keep their check marks in step when a
// dock is closed by its title bar.
void TLooking::BuildMenus()
{
    QAction* before = Window.Exit1;
    NewWorld1 = new QAction(QStringLiteral("&New World..."), this);
    NewWorld1->setObjectName(QStringLiteral("NewWorld1"));
    connect(NewWorld1, &QAction::triggered, this, [this] { NewWorldClick(); });
    ExportSeries1 = new QAction(QStringLiteral("E&xport Series..."), this);
    ExportSeries1->setObjectName(QStringLiteral("ExportSeries1"));
    connect(ExportSeries1, &QAction::triggered, this, [this] { ExportSeriesClick(); });
    if (Window.File1) {
        // Each insertion goes directly before Exit, so the calls stand in the order the menu
        // shows: New World, Export Series, a separator, Exit.
        Window.File1->insertAction(before, NewWorld1);
        Window.File1->insertAction(before, ExportSeries1);
        Window.File1->insertSeparator(before);
    }
    if (Window.View1) {
        Window.View1->addSeparator();
        QAction* inspector = InspectorDock->toggleViewAction();
        inspector->setObjectName(QStringLiteral("Inspector1"));
        QAction* plots = PlotsDock->toggleViewAction();
        plots->setObjectName(QStringLiteral("Plots1"));
        Window.View1->addAction(inspector);
        Window.View1->addAction(plots);
    }
    labSeed = new QLabel(Window.StatusBar);
    labSeed->setObjectName(QStringLiteral("labSeed"));
    labSeed->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (Window.StatusBar)
        Window.StatusBar->addPermanentWidget(labSeed);
    ShowSeed();
}

// Must be called whenever Seed or SeedKnown changes, as the label does not follow them by itself.
// BuildMenus, the WorldReplaced handler and NewWorld do so.
void TLooking::ShowSeed()
{
    labSeed->setText(Window.SeedKnown ? QStringLiteral("Seed: %1").arg(Window.Seed)
                                      : QStringLiteral("Seed: unknown (opened from a file)"));
}

// Makes the two marker shapes once and leaves them hidden; PlaceMarker then moves and shows them.
// This object owns them, while the parent is just their place in the scene.
void TLooking::BuildMarker()
{
    // An arrow above the selected thing: a ball on a short stalk, lit by itself so that it reads
    // in shade. It hangs with the blasts, which cast no shadows.
    TSceneObject* parent = Window.Mirror().Projectiles.get();
    const glm::vec4 yellow{1.0f, 0.85f, 0.0f, 1.0f};
    MarkerHead = std::make_unique<TSphere>();
    MarkerHead->Name = "SelectionMarker";
    MarkerHead->Radius = 0.3f;
    MarkerHead->Material.Emission = yellow;
    MarkerHead->Material.Diffuse = yellow;
    MarkerHead->SetParent(parent);
    MarkerStalk = std::make_unique<TCube>();
    MarkerStalk->Name = "SelectionMarkerStalk";
    MarkerStalk->CubeWidth = 0.08f;
    MarkerStalk->CubeDepth = 0.08f;
    MarkerStalk->CubeHeight = 0.7f;
    MarkerStalk->Material.Emission = yellow;
    MarkerStalk->Material.Diffuse = yellow;
    MarkerStalk->SetParent(parent);
    MarkerHead->Visible = MarkerStalk->Visible = false;
}

// --- 2. The selection

AIThing* TLooking::SelectedThing() const
{
    if (Selected < 0 || !Window.environment)
        return nullptr;
    const AIThingReferenceList& present = *Window.environment->ThingList->Present;
    for (int32_t i = 0; i < present.Count(); ++i)
        if (present.Thing(i)->Id == Selected)
            return present.Thing(i);
    return nullptr;
}

// Takes null to clear the selection. The report is taken into Shown at once, so the inspector
// still has something to show after the thing has gone. GoneAtTick is reset first, because
// ShowReport would otherwise mark the new selection as gone.
void TLooking::Select(AIThing* thing)
{
    Selected = thing ? thing->Id : -1;
    GoneAtTick = -1;
    Shown = thing ? InspectThing(*thing) : AIThingReport{};
    PlaceMarker();
    ShowReport();
}

// Selects by number, for the Holds and Focus buttons. A negative id, or one no longer present,
// leaves the current selection as it is.
void TLooking::SelectId(int64_t id)
{
    if (id < 0)
        return;
    const int64_t before = Selected;
    // SelectedThing searches for whatever Selected holds, so the wanted id is put there for the
    // search and the old one restored before the outcome is known.
    Selected = id;
    AIThing* thing = SelectedThing();
    Selected = before;
    if (thing)
        Select(thing);
}

// Turns a pixel of the view into a ray through the mirror's camera and selects what PickThing
// finds along it. When that is null, as Select allows, a click clears the selection.
void TLooking::PickAt(QPoint viewPixel)
{
    TSceneViewer* view = Window.View;
    TCamera* camera = Window.Mirror().GLCamera.get();
    if (!view || !camera)
        return;
    const TPickRay ray = RayThroughPixel(*camera, view->width(), view->height(), static_cast<float>(viewPixel.x()),
                                         static_cast<float>(viewPixel.y()));
    Select(PickThing(*Window.environment->ThingList->Present, ray));
}

// Looks the thing up afresh, since it may have left since the button was last enabled; in that
// case, or with no FollowThing hook set, the click does nothing.
void TLooking::FollowSelected()
{
    if (AIThing* thing = SelectedThing(); thing && Window.FollowThing)
        Window.FollowThing(thing);
}

// Watches the 3D view for clicks and returns false throughout, so the view still receives all its
// mouse events and handles them as before.
bool TLooking::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Window.View)
        return false;
    // Only a plain left click picks; the right drag turns the camera and the wheel zooms as ever.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        // A press of another button clears the flag, so a left press followed by a right press no
        // longer counts as a click. Qt reports the second press of a double click as a different
        // event type, so a double click picks once, at its first release.
        Pressed = press->button() == Qt::LeftButton;
        PressedAt = press->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto* release = static_cast<QMouseEvent*>(event);
        const QPoint at = release->position().toPoint();
        // The distance is the sum of the x and y offsets. A press at (100, 100) released at (102,
        // 102) has moved 4 and still picks; released at (103, 102) it has moved 5 and is taken for
        // a drag.
        if (Pressed && release->button() == Qt::LeftButton && (at - PressedAt).manhattanLength() <= ClickSlack)
            PickAt(at);
        Pressed = false;
    }
    return false;
}

// Puts the marker above the selected thing, or hides it when the thing is gone or has no mirror in
// the scene. Called on each selection and each shown frame, so the marker keeps up with a moving
// thing.
void TLooking::PlaceMarker()
{
    if (!MarkerHead || !MarkerStalk)
        return;
    AIThing* thing = SelectedThing();
    const bool shown = thing && thing->Crossover;
    MarkerHead->Visible = MarkerStalk->Visible = shown;
    if (!shown)
        return;
    glm::vec3 low, high;
    ShownBox(*thing, low, high);
    // The marker stands over the middle of the box as drawn. For a box from 2 to 4 in x and a top
    // at 2, x is 3, the stalk sits at height 3.45 and the ball at 3.95.
    const float x = (low.x + high.x) / 2;
    const float y = (low.y + high.y) / 2;
    const float top = high.z;
    // Scene axes: world X, height, world Y.
    // Clear of the models, which stand up to a unit above their boxes.
    MarkerStalk->Position = {x, top + 1.45f, y};
    MarkerHead->Position = {x, top + 1.95f, y};
}

// Runs from the window's tick hook, so the recorder sees the run tick by tick however often frames
// are drawn.
void TLooking::TickObserved()
{
    Recorder->Observe(*Window.environment->ThingList, Window.reality->TickCount);
}

void TLooking::FrameShown()
{
    PlaceMarker();
    RefreshInspector();
}

// --- 3. The inspector

QLabel* TLooking::Value(const QString& caption) const
{
    for (const TRow& row : Rows)
        if (row.Caption == caption)
            return qobject_cast<QLabel*>(row.Field);
    return nullptr;
}

// Renews the report while the selected thing is present and notes the tick at which it is first
// missed. From then on it returns at once, so the last report stays as it was. That is why the
// moment of leaving is drawn even with the inspector hidden: opening it later would not draw it.
void TLooking::RefreshInspector()
{
    if (Selected < 0 || GoneAtTick >= 0)
        return;
    if (AIThing* thing = SelectedThing())
        Shown = InspectThing(*thing);
    else
        GoneAtTick = Window.reality->TickCount;
    // A hidden inspector only keeps the report; it draws when it is opened.
    if (InspectorDock->isVisible() || GoneAtTick >= 0)
        ShowReport();
}

// Writes the report in Shown to the inspector's widgets. It reads the stored copy and not the
// thing itself, so it also works after the thing has gone. Rows that do not apply to this kind of
// thing are hidden, but their texts are still set.
void TLooking::ShowReport()
{
    const AIThingReport& r = Shown;
    const bool any = Selected >= 0;
    SetText(labTitle, any ? ThingName(r.KindName, r.Id) : QStringLiteral("Nothing selected"));
    SetText(labGone, GoneAtTick >= 0 ? QStringLiteral("gone at tick %1").arg(GoneAtTick) : QString());
    labGone->setVisible(GoneAtTick >= 0);
    btnFollow->setEnabled(any && GoneAtTick < 0);

    // Applies to any row with the caption, whether its field is a label or a link button. The
    // button's text is compared first, for the same reason as in SetText.
    const auto show = [&](const QString& caption, bool visible, const QString& text) {
        for (TRow& row : Rows) {
            if (row.Caption != caption)
                continue;
            row.Name->setVisible(visible);
            row.Field->setVisible(visible);
            if (auto* label = qobject_cast<QLabel*>(row.Field))
                SetText(label, text);
            else if (auto* button = qobject_cast<QPushButton*>(row.Field); button && button->text() != text)
                button->setText(text);
        }
    };
    show(QStringLiteral("Describe"), any, QString::fromStdString(r.Description));
    show(QStringLiteral("Health"), any && r.Living,
         r.DeathTicks != 0 ? QStringLiteral("%1 (dead)").arg(r.Health) : QString::number(r.Health));
    show(QStringLiteral("Age"), any, QString::number(r.Age));
    show(QStringLiteral("Mood"), any && r.Creature, QString::fromStdString(MoodWords(r.Mood)));
    show(QStringLiteral("Position"), any, QStringLiteral("%1, %2, %3").arg(Real(r.X), Real(r.Y), Real(r.H)));
    show(QStringLiteral("Velocity"), any, QStringLiteral("%1, %2, %3").arg(Real(r.VX), Real(r.VY), Real(r.VH)));
    // The factor is 180 divided by pi: a direction of 1.57 reads "1.57 rad (89.95°)".
    show(QStringLiteral("Heading"), any,
         QStringLiteral("%1 rad (%2\u00b0)").arg(Real(r.Direction), Real(r.Direction * 57.29578f)));
    show(QStringLiteral("Holds"), any && r.Creature, ThingName(r.HoldsKind, r.HoldsId));
    show(QStringLiteral("Focus"), any && r.Creature, ThingName(r.FocusKind, r.FocusId));
    // A negative id shows as "nothing" and its link is disabled, so there is nothing to jump to.
    btnHolds->setEnabled(r.HoldsId >= 0);
    btnFocus->setEnabled(r.FocusId >= 0);
    show(QStringLiteral("Squad"), any && r.Questrel, r.SquadId < 0 ? QStringLiteral("none") : QStringLiteral("squad #%1").arg(r.SquadId));
    show(QStringLiteral("Role"), any && r.Questrel,
         QString::fromStdString(r.Role) + (r.Controlled ? QStringLiteral(" (the user's bot)") : QString()));
    show(QStringLiteral("Score"), any && r.Net, QString::number(r.Score));
    show(QStringLiteral("Defended by"), any && r.Net,
         r.NetSquadId < 0 ? QStringLiteral("no squad") : QStringLiteral("squad #%1").arg(r.NetSquadId));
    show(QStringLiteral("Fruit countdown"), any && r.Tree, QStringLiteral("%1 ticks").arg(r.FruitCountdown));

    const bool plan = any && r.Questrel;
    lstPlan->setVisible(plan);
    if (QWidget* caption = lstPlan->parentWidget()->findChild<QLabel*>(QStringLiteral("labPlan")))
        caption->setVisible(plan);
    QStringList steps;
    QString html;
    // Index into PlanSteps of the step being carried out, or -1 when there is none. It is taken
    // before the step is appended, so it equals the step's own position in the list.
    MarkedStep = -1;
    if (plan) {
        for (const AIGoalReport& g : r.Plan) {
            // With action "Carry", object apple 12 and destination 3 the step reads "Carry apple
            // #12 towards #3". The plain text goes to PlanSteps; the HTML gets an escaped copy, so
            // a "<" in a name is shown and not read as markup.
            QString step = QString::fromStdString(g.Action) + QLatin1Char(' ') + ThingName(g.ObjectKind, g.ObjectId);
            if (g.DestinationId >= 0)
                step += QStringLiteral(" towards #%1").arg(g.DestinationId);
            // Current is tested before Done, so a goal with both flags is marked as the running
            // step.
            if (g.Current) {
                MarkedStep = static_cast<int>(steps.size());
                html += QStringLiteral("<b>&#9654; %1</b><br>").arg(step.toHtmlEscaped());
            } else if (g.Done) {
                html += QStringLiteral("<font color=gray>&#10003; %1</font><br>").arg(step.toHtmlEscaped());
            } else {
                html += QStringLiteral("&nbsp;&nbsp;&nbsp;%1<br>").arg(step.toHtmlEscaped());
            }
            steps << step;
        }
        if (steps.isEmpty())
            html = QStringLiteral("(no plan)");
    }
    PlanSteps = steps;
    SetText(lstPlan, html);
}

// --- 4. The plots and the export

void TLooking::RefreshPlots()
{
    const AISeriesRecorder& s = *Recorder;
    // Nothing is done while the dock is hidden or the picture is already up to date. The two
    // stamps are set after this test, so samples that arrive while the dock is hidden are drawn
    // when it opens.
    if (!PlotsDock->isVisible() || (s.Count() == PlottedSamples && s.LastTick() == PlottedTick))
        return;
    PlottedSamples = s.Count();
    PlottedTick = s.LastTick();
    int32_t first = 0;
    if (cbRange->currentIndex() == 1) {
        // With the last tick at 12000 and 5000 chosen, samples before tick 7000 are skipped. In a
        // run shorter than the chosen stretch the limit is negative and nothing is skipped. The
        // loop counts on samples being in tick order.
        const int32_t from = s.LastTick() - spLastTicks->value();
        while (first < s.Count() && s.Value(first, 0) < from)
            ++first;
    }
    const int32_t count = s.Count() - first;
    // Rounds the division up, so that the stride never yields more than MostPoints points. 400
    // samples give a stride of 1, 401 give 2, and 5000 give 13, which is 385 points and the newest
    // sample added below. The lower bound of 1 keeps the divisions and the loop valid for an empty
    // recording.
    const int32_t step = std::max(1, (count + MostPoints - 1) / MostPoints);
    int32_t top = 1;
    for (size_t line = 0; line < Lines.size(); ++line) {
        if (!Lines[line]->isVisible())
            continue;
        const int32_t column = static_cast<int32_t>(line) + 1;
        QList<QPointF> points;
        points.reserve(count / step + 2);
        for (int32_t i = first; i < s.Count(); i += step) {
            points.append(QPointF(s.Value(i, 0), s.Value(i, column)));
            top = std::max(top, s.Value(i, column));
        }
        // The newest sample always shows, whatever the stride.
        if (count > 0 && (s.Count() - 1 - first) % step != 0)
            points.append(QPointF(s.Value(s.Count() - 1, 0), s.Value(s.Count() - 1, column)));
        Lines[line]->replace(points);
    }
    // An empty recording falls back to 0. The upper end is kept at least one tick above the lower,
    // so a single sample at tick 0 still gives a range from 0 to 1. The y axis leaves some room
    // above the highest value: a top of 40 gives 43.
    const int32_t low = count > 0 ? s.Value(first, 0) : 0;
    const int32_t high = count > 0 ? s.Value(s.Count() - 1, 0) : 0;
    AxisX->setRange(low, std::max(high, low + 1));
    AxisY->setRange(0, top * 1.05 + 1);
}

// Writes the recording as CSV without asking anything, so it can be used apart from the menu. The
// range and the ticked series of the plots have no influence on the file. On failure error holds a
// sentence fit for the user; on success it is left untouched.
bool TLooking::ExportSeries(const QString& file, QString& error) const
{
    QString reason;
    if (!SaveTextFile(file, SeriesCsv(*Recorder), reason)) {
        error = QStringLiteral("The series could not be written to %1: %2").arg(file, reason);
        return false;
    }
    return true;
}

void TLooking::ExportSeriesClick()
{
    const QString file = Prompts().SaveCsvFileName(&Window, QStringLiteral("series.csv"));
    if (file.isEmpty())
        return;
    // Asks before replacing an existing file; a refusal ends the export with nothing written.
    if (QFileInfo::exists(file) &&
        !Prompts().Confirm(&Window, QStringLiteral("%1 already exists. Replace it?").arg(file)))
        return;
    QString error;
    if (!ExportSeries(file, error))
        Prompts().Warning(&Window, error);
}

// --- 5. A new world

void TLooking::NewWorldClick()
{
    QString text;
    if (!Prompts().AskText(&Window, QStringLiteral("Seed of the new world (empty for a fresh one):"), text))
        return;
    text = text.trimmed();
    uint64_t seed = 0;
    // Empty input, including blanks alone, takes the clock's count as the seed. The seed is shown
    // in the status bar afterwards, so such a world can be made again by typing it in.
    if (text.isEmpty()) {
        seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    } else {
        bool ok = false;
        seed = text.toULongLong(&ok, 10);
        // The conversion fails on letters and on numbers beyond 64 bits, such as
        // 18446744073709551616. Signs are refused separately, because "+5" would otherwise convert
        // to 5. A plain 0 is a valid seed.
        if (!ok || text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
            Prompts().Warning(&Window, QStringLiteral("\"%1\" is not a seed: type a whole number from 0 to %2.")
                                           .arg(text)
                                           .arg(UINT64_MAX));
            return;
        }
    }
    NewWorld(seed);
}

// Replaces the running world in place, keeping the window, its thing list and its mirror. The old
// world is emptied first, then the counters and the generator are reset, and the first things are
// created last, so that they get their numbers and random values from the fresh state.
void TLooking::NewWorld(uint64_t seed)
{
    TfmEnvironment& w = Window;
    AIThingList& things = *w.environment->ThingList;
    // Selection and user bot are let go before the things are freed. The ids start again below, so
    // a selection left standing could match an unrelated thing of the new world.
    Select(nullptr);
    w.UserControl->SetUserBot(nullptr);
    w.UserControl->SetBotControl(false);
    // Everything leaves at once and is freed here, in the frame's order (out of Present, then
    // the mirrors, then freed). A thing merely out of Present still acts at the next tick, so
    // one left unfreed would play one last tick in the new world. A destructor that removes a
    // further thing leaves it for the next round.
    for (int round = 0; round < 8 && (things.Present->Count() > 0 || things.Departed->Count() > 0); ++round) {
        things.Present->RemoveAll();
        things.RemoveDeparted();
        w.Mirror().RemoveDeadMirrors(things);
        things.PurgeDeparted();
    }
    things.ClearArrived();
    // The index keeps what it learnt of the old world's moves; a new one starts as a new
    // world's does.
    if (things.Indexed()) {
        things.SetIndexed(false);
        things.SetIndexed(true);
    }

    // As a window started with the seed: tick 0, things numbered from 1, the generator afresh.
    w.reality->TickCount = 0;
    ResetIdCounter();
    SeedRandom(seed);
    w.Seed = seed;
    w.SeedKnown = true;
    // A new world is no file's world until it is saved.
    w.NameWorldFile(QString());
    if (w.StatusPanel)
        w.StatusPanel->setText(QStringLiteral("New world from seed %1").arg(seed));

    // Created after the id counter and the generator were reset, and before the ball, so it takes
    // the lower number. The cast relies on tkQuestrelBot making an AIQuestrel. If no bot is made,
    // bot control stays off.
    auto* bot = static_cast<AIQuestrel*>(things.CreateThing(tkQuestrelBot));
    if (bot)
        bot->Controlled = true;
    w.UserControl->SetUserBot(bot);
    w.UserControl->SetBotControl(bot != nullptr);
    // Runs between the creation of the bot and that of the ball, so the mirror it returns, which
    // the camera is then set on, cannot be the ball's.
    TCrossover* first = w.Mirror().MirrorNewThings(things);
    w.Mirror().CameraTarget = first;
    if (first && first->Thing)
        w.FollowLink->LinkTo(first->Thing);
    if (w.WorldRestarted)
        w.WorldRestarted(first, bot);
    // The start-up ball, at the camera's first goal.
    AIPosition start(nullptr);
    start.SetLocation(5, 5, 2);
    if (AIThing* ball = things.CreateThing(tkBall))
        ball->Position->CopyFrom(start);

    // Recording starts over after the first things exist and the tick is back at 0. As in the
    // WorldReplaced handler, the plotted count is reset before RefreshPlots so that the old curves
    // are not kept.
    Recorder->Start(things, w.reality->TickCount);
    PlottedSamples = -1;
    ShowSeed();
    w.ShowTickCount();
    RefreshPlots();
}

// The window is the new object's QObject parent and deletes it, so the pointer need not be kept
// here. The environment, its mirror and the menus must be in place by this call, as the
// constructor uses them.
void PlugLooking(TfmEnvironment& window)
{
    new TLooking(window);
}
