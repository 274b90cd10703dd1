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
#include <memory>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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

/// While the application connects to the display, Qt's messages are held back: when it cannot
/// connect, Qt ends the program with a fatal message that blames its platform plugin, and the
/// user gets one line that says what went wrong instead. Once connected, the held messages are
/// passed on as they came.
class TDisplayGuard {
public:
    TDisplayGuard() { Previous = qInstallMessageHandler(&TDisplayGuard::Hold); }
    ~TDisplayGuard()
    {
        qInstallMessageHandler(Previous);
        for (const auto& [type, text] : Held)
            Previous(type, QMessageLogContext(), text);
    }

private:
    static void Hold(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtFatalMsg) {
            Held.emplace_back(type, text);
            return;
        }
        const char* display = std::getenv("DISPLAY");
        if (display)
            std::fprintf(stderr, "questrel: cannot open the display (DISPLAY=\"%s\")\n", display);
        else
            std::fprintf(stderr, "questrel: cannot open the display (DISPLAY is not set)\n");
        std::fflush(stderr);
        // Nothing is built yet that needs taking down, and the half-made application cannot be.
        std::_Exit(1);
    }

    static inline QtMessageHandler Previous = nullptr;
    static inline std::vector<std::pair<QtMsgType, QString>> Held;
};

/// The application, made under the guard.
std::unique_ptr<QApplication> OpenApplication(int& argc, char* argv[])
{
    TDisplayGuard guard;
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace

int main(int argc, char* argv[])
{
    SetDefaultSceneFormat();
    // The view and the off-screen renders (photographs) share textures and meshes.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const std::unique_ptr<QApplication> application = OpenApplication(argc, argv);
    QApplication::setApplicationName("Questrel");

    QCommandLineParser options;
    const QCommandLineOption snapshot("snapshot", "Save a picture of the window as FILE, then end.", "FILE");
    const QCommandLineOption ticks("ticks", "Ticks to run before the picture (300).", "N", "300");
    options.addOptions({snapshot, ticks});
    options.addHelpOption();
    options.process(*application);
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
