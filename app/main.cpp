// Questrel: one window that runs the world and shows it.
//
// The program takes no settings. One option is there for its documentation and its developers:
//   --snapshot FILE [--ticks N]   once the world has run N ticks (300 unless given), saves a picture
//                                 of the whole window as FILE (PNG, BMP or JPEG by its ending) and
//                                 ends; the exit status says whether the picture was written.

#include "frontend/fEnvironment.h"
#include "scene/SceneViewer.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <cstdio>
#include <string>

#include "world/cAIWorld.h"

namespace {

/// Watches the tick count and saves the window once it reaches ticks.
void SnapshotAfter(TfmEnvironment& window, const QString& file, int64_t ticks)
{
    auto* watch = new QTimer(&window);
    QObject::connect(watch, &QTimer::timeout, &window, [&window, watch, file, ticks] {
        if (!window.reality || window.reality->TickCount < ticks)
            return;
        watch->stop();
        const QPixmap picture = window.grab();
        if (picture.isNull() || !picture.save(file)) {
            std::fprintf(stderr, "questrel: cannot write the picture %s\n", file.toLocal8Bit().constData());
            QApplication::exit(1);
            return;
        }
        QApplication::exit(0);
    });
    watch->start(20);
}

} // namespace

int main(int argc, char* argv[])
{
    SetDefaultSceneFormat();
    // The view and the off-screen renders (photographs) share textures and meshes.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName("Questrel");

    QCommandLineParser options;
    const QCommandLineOption snapshot("snapshot", "Save a picture of the window as FILE, then end.", "FILE");
    const QCommandLineOption ticks("ticks", "Ticks to run before the picture (300).", "N", "300");
    options.addOptions({snapshot, ticks});
    options.addHelpOption();
    options.process(application);
    bool ticksGiven = false;
    const qlonglong snapshotTicks = options.value(ticks).toLongLong(&ticksGiven);
    if (!ticksGiven || snapshotTicks < 0) {
        std::fprintf(stderr, "questrel: --ticks wants a whole number of ticks, not %s\n",
                     options.value(ticks).toLocal8Bit().constData());
        return 2;
    }

    std::string problem;
    if (!CheckOpenGL(problem)) {
        std::fprintf(stderr, "questrel: %s\n", problem.c_str());
        QMessageBox::critical(nullptr, "Questrel", QString::fromStdString(problem));
        return 1;
    }

    TfmEnvironment window;
    // The view's own context can still fail where the test context did not.
    QObject::connect(window.View, &TSceneViewer::GLFailed, &window, [&window](const QString& message) {
        std::fprintf(stderr, "questrel: %s\n", message.toLocal8Bit().constData());
        window.StopTime();
        QMessageBox::critical(nullptr, "Questrel", message);
        QApplication::exit(1);
    }, Qt::QueuedConnection);
    if (options.isSet(snapshot))
        SnapshotAfter(window, options.value(snapshot), snapshotTicks);
    window.show();
    return QApplication::exec();
}
