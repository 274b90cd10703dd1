// The window's pace: how many ticks a second the real main window runs, and how many pictures a
// second its view draws, at the interval the speed bar sets.
//   1. the start-up world, flowing at 16 ms;
//   2. the full world (every kind at its limit), flowing at 1 ms.
// Beside each rate it gives the share of the main thread's time spent in repaints (the window's
// and the view's), in the clock's frame steps, in other events, and idle, timed event by event.
// It reports what it measured and always ends with status 0 when the window came up: a rate is a
// figure to read, not a pass or a fail.
//
// Run under a display, from the build directory so that the window finds the assets there:
//   cd build && xvfb-run -a -s '-screen 0 1280x800x24' ./questrel_window_pace [--seconds N] [--size WxH]
// (the window is 1280 x 760 unless --size says otherwise).

#include "frontend/fEnvironment.h"
#include "scene/SceneViewer.h"
#include "world/cAIWorld.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Times every event the main thread delivers, by what it is for. Only the outermost delivery is
// timed: a repaint sent from inside a frame step counts to the frame step.
class TProbedApplication : public QApplication {
public:
    using QApplication::QApplication;
    QObject* Clock = nullptr;  ///< the window's RealityClock
    qint64 RepaintNs = 0, StepNs = 0, OtherNs = 0;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (Depth > 0)
            return QApplication::notify(receiver, event);
        ++Depth;
        QElapsedTimer t;
        t.start();
        const bool done = QApplication::notify(receiver, event);
        const qint64 ns = t.nsecsElapsed();
        --Depth;
        const QEvent::Type type = event->type();
        if (type == QEvent::UpdateRequest || type == QEvent::Paint || type == QEvent::Expose)
            RepaintNs += ns;
        else if (type == QEvent::Timer && receiver == Clock)
            StepNs += ns;
        else
            OtherNs += ns;
        return done;
    }

private:
    int Depth = 0;
};

// Lets the window's own event loop run for the time given.
void RunFor(double seconds)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 until = static_cast<qint64>(seconds * 1000);
    while (clock.elapsed() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Pace {
    double TicksPerSecond = 0;
    double FramesPerSecond = 0;
    double Repaints = 0, Steps = 0, Other = 0, Idle = 0;  ///< shares of the main thread, in %
};

// The speed bar is moved as the user would move it; the clock then runs at its interval.
Pace Measure(TfmEnvironment& window, int interval, double seconds)
{
    window.trackSpeed->setValue(interval);
    if (!window.RealityClock->isActive())
        window.btnGo->click();
    RunFor(0.5);  // settle at the new pace
    const int32_t ticks = window.reality->TickCount;
    const int frames = window.View->RenderCount();
    auto& app = static_cast<TProbedApplication&>(*QCoreApplication::instance());
    app.RepaintNs = app.StepNs = app.OtherNs = 0;
    QElapsedTimer clock;
    clock.start();
    RunFor(seconds);
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    Pace pace;
    pace.TicksPerSecond = (window.reality->TickCount - ticks) / elapsed;
    pace.FramesPerSecond = (window.View->RenderCount() - frames) / elapsed;
    const double total = elapsed * 1e9 / 100;
    pace.Repaints = static_cast<double>(app.RepaintNs) / total;
    pace.Steps = static_cast<double>(app.StepNs) / total;
    pace.Other = static_cast<double>(app.OtherNs) / total;
    pace.Idle = 100 - pace.Repaints - pace.Steps - pace.Other;
    return pace;
}

void Breakdown(const Pace& p)
{
    std::printf("  main thread: repaints %.0f %%, frame steps %.0f %%, other events %.0f %%, idle %.0f %%\n", p.Repaints,
                p.Steps, p.Other, p.Idle);
}

// The world's own share of a tick at the full world, timed apart from the window.
double WorldMsPerTick(TfmEnvironment& window, int ticks)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < ticks; ++i) window.reality->Tick();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6 / ticks;
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 5;
    int width = 1280, height = 760;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--size") == 0 && std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2)
            width = 1280, height = 760;
    }
    if (!(seconds > 0))
        seconds = 5;

    TProbedApplication app(argc, argv);
    auto window = std::make_unique<TfmEnvironment>();
    app.Clock = window->RealityClock;
    window->resize(width, height);
    window->show();
    QElapsedTimer wait;
    wait.start();
    while (!window->View->GLReady() && wait.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!window->View->GLReady()) {
        std::fprintf(stderr, "questrel_window_pace: the view got no GL\n");
        return 1;
    }
    RunFor(1);
    std::printf("window %d x %d, view %d x %d\n", window->width(), window->height(), window->View->width(),
                window->View->height());

    const Pace start = Measure(*window, 16, seconds);
    std::printf("start-up world, %d things, interval 16 ms: %.1f ticks/s, %.1f frames/s\n",
                window->reality->Environment->ThingList->Present->Count(), start.TicksPerSecond,
                start.FramesPerSecond);
    Breakdown(start);

    window->btnStop->click();
    BuildFullWorld(*window->reality, 1);
    window->FrameStep();  // the new things are mirrored
    const Pace full = Measure(*window, 1, seconds);
    std::printf("full world, %d things, interval 1 ms: %.1f ticks/s, %.1f frames/s\n",
                window->reality->Environment->ThingList->Present->Count(), full.TicksPerSecond,
                full.FramesPerSecond);
    Breakdown(full);
    const Pace full16 = Measure(*window, 16, seconds);
    std::printf("full world, interval 16 ms: %.1f ticks/s, %.1f frames/s\n", full16.TicksPerSecond,
                full16.FramesPerSecond);
    Breakdown(full16);

    window->btnStop->click();
    const double worldMs = WorldMsPerTick(*window, 200);
    std::printf("full world, the world's tick alone: %.3f ms\n", worldMs);
    std::fflush(stdout);
    window->close();
    return 0;
}
