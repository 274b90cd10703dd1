// The window's pace: how many ticks a second the real main window runs, and how many pictures a
// second its view draws, at the interval the speed bar sets.
//   1. the start-up world, flowing at 16 ms;
//   2. the full world (every kind at its limit), flowing at 1 ms.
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
    QElapsedTimer clock;
    clock.start();
    RunFor(seconds);
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    Pace pace;
    pace.TicksPerSecond = (window.reality->TickCount - ticks) / elapsed;
    pace.FramesPerSecond = (window.View->RenderCount() - frames) / elapsed;
    return pace;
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

    QApplication app(argc, argv);
    auto window = std::make_unique<TfmEnvironment>();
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

    window->btnStop->click();
    BuildFullWorld(*window->reality, 1);
    window->FrameStep();  // the new things are mirrored
    const Pace full = Measure(*window, 1, seconds);
    std::printf("full world, %d things, interval 1 ms: %.1f ticks/s, %.1f frames/s\n",
                window->reality->Environment->ThingList->Present->Count(), full.TicksPerSecond,
                full.FramesPerSecond);

    window->btnStop->click();
    const double worldMs = WorldMsPerTick(*window, 200);
    std::printf("full world, the world's tick alone: %.3f ms\n", worldMs);
    std::fflush(stdout);
    window->close();
    return 0;
}
