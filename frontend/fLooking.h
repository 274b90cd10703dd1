#pragma once
// Looking into the world: picking a thing in the 3D view, its marker, the inspector dock, the
// plots dock with the series recorder behind it, File > New World and File > Export Series.
//
// Nothing here changes the world. The selection is held by id and looked up in Present at each
// frame, so no pointer to a thing is kept across frames; the report shown is a copy of plain
// values, so a thing that has gone keeps its last values on screen. Following hands the thing's
// mirror to the camera as its target, which the mirror list clears the moment that mirror dies.
// The recorder and the report read the world only and make no draws from its generator.
//
//   TLooking      the selection, the marker, both docks and the two File entries
//   PlugLooking   builds it into the main window

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "world/cAIInspect.h"
#include "world/cAISeries.h"

class AIThing;
class QAction;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QGridLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimer;
class QWidget;
class TCube;
class TSphere;
class TfmEnvironment;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

class TLooking : public QObject {
    Q_OBJECT
public:
    /// A child of the window; the window's world must exist while it does.
    explicit TLooking(TfmEnvironment& window);
    ~TLooking() override;

    // --- The selection --------------------------------------------------------------------
    /// Selects the thing (null clears the selection) and shows it at once.
    void Select(AIThing* thing);
    /// The selected thing's id, -1 when none is selected.
    int64_t SelectedId() const { return Selected; }
    /// The selected thing while it is in the world, else null. Valid until the next frame step.
    AIThing* SelectedThing() const;
    /// A left click at a pixel of the 3D view: selects the nearest thing under it, or clears.
    void PickAt(QPoint viewPixel);
    /// The "Follow" button: the camera follows the selected thing.
    void FollowSelected();
    /// The report shown (the last one of a thing that has gone).
    const AIThingReport& Report() const { return Shown; }
    /// The tick at which the selected thing left the world, -1 while it is there.
    int32_t GoneAt() const { return GoneAtTick; }

    // --- The series ------------------------------------------------------------------------
    const AISeriesRecorder& Series() const { return *Recorder; }
    /// Writes the series as CSV through a temporary file; false with a reason when it cannot.
    bool ExportSeries(const QString& file, QString& error) const;
    /// Redraws the chosen series now (the plots otherwise follow a few times a second).
    void RefreshPlots();

    // --- A new world -----------------------------------------------------------------------
    /// Empties the world and builds the start-up world again from the seed, tick 0, as a window
    /// started with that seed would have it.
    void NewWorld(uint64_t seed);

    // --- Widgets (public for tests) --------------------------------------------------------
    QDockWidget* InspectorDock = nullptr;
    QDockWidget* PlotsDock = nullptr;
    QLabel* labTitle = nullptr;  ///< "kind #id", or "Nothing selected"
    QLabel* labGone = nullptr;   ///< "gone at tick T" once the thing has left
    QPushButton* btnHolds = nullptr;
    QPushButton* btnFocus = nullptr;
    QPushButton* btnFollow = nullptr;
    QLabel* lstPlan = nullptr;  ///< the plan's steps, the one worked on marked
    /// The plan's steps as shown, and which of them is marked (-1: none).
    QStringList PlanSteps;
    int MarkedStep = -1;
    QListWidget* lstSeries = nullptr;  ///< checkable: the series plotted
    QComboBox* cbRange = nullptr;      ///< "Whole run" or "Last N ticks"
    QSpinBox* spLastTicks = nullptr;
    QChart* Chart = nullptr;
    QAction* NewWorld1 = nullptr;
    QAction* ExportSeries1 = nullptr;
    QLabel* labSeed = nullptr;
    /// The value label of an inspector row by its caption ("Health", "Age", ...), or null.
    QLabel* Value(const QString& caption) const;

private:
    void BuildInspector();
    void BuildPlots();
    void BuildMenus();
    void BuildMarker();
    void TickObserved();
    void FrameShown();
    void RefreshInspector();
    void PlaceMarker();
    void ShowReport();
    void NewWorldClick();
    void ExportSeriesClick();
    void ShowSeed();
    void SelectId(int64_t id);
    bool eventFilter(QObject* watched, QEvent* event) override;

    TfmEnvironment& Window;
    std::unique_ptr<AISeriesRecorder> Recorder;
    int64_t Selected = -1;
    AIThingReport Shown;
    int32_t GoneAtTick = -1;
    int32_t PlottedSamples = -1;  ///< samples the plots last showed
    int32_t PlottedTick = -1;
    QPoint PressedAt;
    bool Pressed = false;

    struct TRow {
        QString Caption;
        QLabel* Name = nullptr;
        QWidget* Field = nullptr;
    };
    std::vector<TRow> Rows;
    QGridLayout* Form = nullptr;
    std::vector<QLineSeries*> Lines;  ///< one per recorder column after the tick (index column - 1)
    QValueAxis* AxisX = nullptr;
    QValueAxis* AxisY = nullptr;
    QTimer* PlotClock = nullptr;

    std::unique_ptr<TSphere> MarkerHead;
    std::unique_ptr<TCube> MarkerStalk;
};

/// Builds the looking unit into the window: the docks (toggled from the View menu), the File
/// entries, the seed in the status bar and the left click in the 3D view.
void PlugLooking(TfmEnvironment& window);
