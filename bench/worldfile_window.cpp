// Saving and opening the full world in the real main window, as File > Save World and Open World
// do them: the world and the window's side written through a temporary file, then the file read,
// the world swapped in and every mirror made anew. It prints the median of several rounds and
// always ends with status 0 when the window came up: a time is a figure to read.
//
// Run under a display, from the build directory so that the window finds the assets there:
//   cd build && xvfb-run -a -s '-screen 0 1280x800x24' ./questrel_worldfile_window [--rounds N]

#include "frontend/fEnvironment.h"
#include "frontend/fMirror.h"
#include "scene/SceneViewer.h"
#include "world/cAIWorld.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    SetDefaultSceneFormat();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    int rounds = 9;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath("full.qworld");

    TfmEnvironment window;
    window.show();
    window.StopTime();
    BuildFullWorld(*window.reality, 1);
    for (int i = 0; i < 1000; ++i)
        window.FrameStep();

    std::vector<double> saves, opens;
    for (int r = 0; r < rounds; ++r) {
        QString reason;
        QElapsedTimer clock;
        clock.start();
        if (!window.SaveWorldFile(file, reason)) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(reason));
            return 1;
        }
        saves.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        if (!window.OpenWorldFile(file, reason)) {
            std::fprintf(stderr, "open failed: %s\n", qPrintable(reason));
            return 1;
        }
        opens.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("full world in the window, %d things, %d mirrors, %lld bytes: save %.1f ms, open %.1f ms (medians of %d)\n",
                window.environment->ThingList->Count(), window.Mirror().Crossovers.Count(),
                static_cast<long long>(QFileInfo(file).size()), Median(saves), Median(opens), rounds);
    return 0;
}
