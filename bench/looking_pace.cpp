// What looking costs the window: the full world flowing at 1 ms with the inspector and the plots
// closed, then open (a Questrel bot selected, the first series plotted), taken in turns so that
// a busy machine weighs on both alike. It prints the ticks and pictures a second of each and the
// fall between them; a rate is a figure to read, not a pass or a fail.
//
// Run under a display, from the build directory so that the window finds the assets there:
//   cd build && xvfb-run -a -s '-screen 0 1280x800x24' ./questrel_looking_pace [--seconds N] [--rounds N] [--floating]

#include "frontend/fEnvironment.h"
#include "frontend/fLooking.h"
#include "scene/SceneViewer.h"
#include "world/cAIWorld.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void RunFor(double seconds)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 until = static_cast<qint64>(seconds * 1000);
    while (clock.elapsed() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Pace {
    double Ticks = 0;
    double Frames = 0;
};

Pace Measure(TfmEnvironment& window, double seconds)
{
    RunFor(0.5);  // settle
    const int32_t ticks = window.reality->TickCount;
    const int frames = window.View->RenderCount();
    QElapsedTimer clock;
    clock.start();
    RunFor(seconds);
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    return {(window.reality->TickCount - ticks) / elapsed, (window.View->RenderCount() - frames) / elapsed};
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 4;
    int rounds = 3;
    // Floating docks leave the view its size, so that only what the docks cost is measured.
    bool floating = false;
    for (int i = 1; i < argc; ++i)
        floating = floating || std::strcmp(argv[i], "--floating") == 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::atoi(argv[i + 1]);
    }
    if (!(seconds > 0))
        seconds = 4;
    if (rounds < 1)
        rounds = 3;

    QApplication app(argc, argv);
    auto window = std::make_unique<TfmEnvironment>();
    window->resize(1280, 760);
    window->show();
    QElapsedTimer wait;
    wait.start();
    while (!window->View->GLReady() && wait.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    auto* looking = window->findChild<TLooking*>(QStringLiteral("Looking"));
    if (!window->View->GLReady() || !looking) {
        std::fprintf(stderr, "questrel_looking_pace: the window came up without GL or without its docks\n");
        return 1;
    }
    window->btnStop->click();
    BuildFullWorld(*window->reality, 1);
    window->FrameStep();
    looking->Select(window->reality->Environment->ThingList->Present->FirstOfKind(tkQuestrelBot));
    looking->InspectorDock->setFloating(floating);
    looking->PlotsDock->setFloating(floating);
    window->trackSpeed->setValue(1);
    window->btnGo->click();

    Pace closed, open;
    for (int round = 0; round < rounds; ++round) {
        looking->InspectorDock->hide();
        looking->PlotsDock->hide();
        const Pace c = Measure(*window, seconds);
        looking->InspectorDock->show();
        looking->PlotsDock->show();
        const Pace o = Measure(*window, seconds);
        std::printf("round %d: docks closed %.1f ticks/s %.1f frames/s, open %.1f ticks/s %.1f frames/s\n", round + 1,
                    c.Ticks, c.Frames, o.Ticks, o.Frames);
        closed.Ticks += c.Ticks / rounds;
        closed.Frames += c.Frames / rounds;
        open.Ticks += o.Ticks / rounds;
        open.Frames += o.Frames / rounds;
    }
    std::printf("full world, %d things, view %d x %d (closed) and %d x %d (open)\n",
                window->reality->Environment->ThingList->Present->Count(), window->width(), window->height(),
                window->View->width(), window->View->height());
    std::printf("mean: closed %.1f ticks/s %.1f frames/s; open %.1f ticks/s %.1f frames/s; frames fall %.1f %%, ticks fall %.1f %%\n",
                closed.Ticks, closed.Frames, open.Ticks, open.Frames, 100.0 * (1.0 - open.Frames / closed.Frames),
                100.0 * (1.0 - open.Ticks / closed.Ticks));
    std::fflush(stdout);
    window->close();
    return 0;
}
