// Questrel: one window that runs the world and shows it.
//
// The program takes no settings. A few options are there for its documentation and its developers:
//   --snapshot FILE [--ticks N]   once the world has run N ticks (300 unless given), saves a picture
//                                 of the whole window as FILE (PNG, BMP or JPEG by its ending) and
//                                 ends; the exit status says whether the picture was written.
//   --show-assets                 prints where every model, texture and sound is read from.
//   --frames DIR, --video FILE    runs the world for --ticks ticks without a window and writes every
//                                 --every-th tick's picture (--size, 1280x720) as DIR/frame-000001.png ...
//                                 and as a video (.mp4, .webm) at --fps; --seed or --load FILE say
//                                 which world. Exit status 1 when a file could not be written.
//   --help, --version             print and end, without a display.
// An option it does not know, or a bad value, ends it with 2.

#include "frontend/fAssets.h"
#include "frontend/fEnvironment.h"
#include "frontend/fFrames.h"
#include "scene/SceneViewer.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "world/cAIWorld.h"

namespace {

/// The program's own options; QApplication takes Qt's (-platform, -display, ...) out first.
struct TProgramOptions {
    QCommandLineOption Snapshot{"snapshot", "Save a picture of the window as FILE once the ticks have run, then end.", "FILE"};
    QCommandLineOption Ticks{"ticks", "Ticks to run before the picture, or to write pictures of (300).", "N", "300"};
    QCommandLineOption Frames{"frames", "Without a window, write the run's pictures as DIR/frame-000001.png ... and end.", "DIR"};
    QCommandLineOption Video{"video", "Without a window, write the run's pictures as a video (.mp4 or .webm) and end.", "FILE"};
    QCommandLineOption Every{"every", "With --frames or --video: a picture of every K-th tick (1).", "K", "1"};
    QCommandLineOption Size{"size", "With --frames or --video: the pictures' size (1280x720).", "WxH", "1280x720"};
    QCommandLineOption Fps{"fps", "With --video: frames a second (30).", "N", "30"};
    QCommandLineOption Seed{"seed", "With --frames or --video: the start-up world's seed (1).", "N", "1"};
    QCommandLineOption Load{"load", "With --frames or --video: start from this world file.", "FILE"};
    QCommandLineOption ShowAssets{"show-assets", "Print where every model, texture and sound is read from, or that it is missing."};
    QCommandLineOption Help{QStringList{"h", "help"}, "Print these lines and end."};
    QCommandLineOption Version{QStringList{"v", "version"}, "Print the version and end."};

    QList<QCommandLineOption> All() const { return {Snapshot, Ticks, Frames, Video, Every, Size, Fps, Seed, Load, ShowAssets, Help, Version}; }

    /// A parser that reads -word as one option, so that Qt's -reverse is never -r -e -v.
    void Prepare(QCommandLineParser& parser) const
    {
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions(All());
    }

    std::string HelpText() const
    {
        std::string text = "Usage: questrel [OPTION]...\n"
                           "Runs a small three-dimensional artificial-life world in a window.\n\n";
        for (const QCommandLineOption& option : All()) {
            std::string names;
            for (const QString& name : option.names())
                names += (names.empty() ? "" : ", ") + std::string(name.size() == 1 ? "-" : "--") + name.toStdString();
            if (!option.valueName().isEmpty())
                names += " " + option.valueName().toStdString();
            names.resize(std::max<std::size_t>(names.size() + 2, 20), ' ');
            text += "  " + names + option.description().toStdString() + "\n";
        }
        return text + "\nQt's own options, such as -platform NAME and -display DISPLAY, are taken too.\n";
    }
};

/// --help and --version are answered before the application starts, so that they need no display.
/// Anything else, Qt's options included, is left to the full reading later.
bool AnswerHelpOrVersion(const TProgramOptions& program, int argc, char* argv[], int& status)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    program.Prepare(parser);
    parser.parse(arguments);
    if (parser.isSet(program.Help)) {
        std::fputs(program.HelpText().c_str(), stdout);
        status = 0;
        return true;
    }
    if (parser.isSet(program.Version)) {
        std::printf("questrel %s\n", QUESTREL_VERSION);
        status = 0;
        return true;
    }
    return false;
}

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
    const TProgramOptions program;
    if (int status = 0; AnswerHelpOrVersion(program, argc, argv, status))
        return status;

    SetDefaultSceneFormat();
    // The view and the off-screen renders (photographs) share textures and meshes.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const std::unique_ptr<QApplication> application = OpenApplication(argc, argv);
    QApplication::setApplicationName("Questrel");
    QApplication::setApplicationVersion(QUESTREL_VERSION);
    // The menu entry's name, so that a desktop shows the window with the entry's icon.
    QGuiApplication::setDesktopFileName("questrel");
    // X window managers show the window's own icon: the theme's, else the one installed beside
    // the program, else the one the build drew.
    const QString here = QCoreApplication::applicationDirPath() + "/";
    QIcon icon = QIcon::fromTheme("questrel");
    for (const QString& file : {here + QUESTREL_ICON_FROM_PROGRAM, here + "icons/hicolor/256x256/apps/questrel.png"})
        if (icon.isNull() && QFileInfo(file).isFile())
            icon = QIcon(file);
    QApplication::setWindowIcon(icon);

    QCommandLineParser options;
    program.Prepare(options);
    if (!options.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "questrel: %s\nquestrel: --help lists the options\n",
                     options.errorText().toLocal8Bit().constData());
        return 2;
    }
    if (!options.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "questrel: takes no file or word like %s\nquestrel: --help lists the options\n",
                     options.positionalArguments().first().toLocal8Bit().constData());
        return 2;
    }
    bool ticksGiven = false;
    const qlonglong snapshotTicks = options.value(program.Ticks).toLongLong(&ticksGiven);
    if (!ticksGiven || snapshotTicks < 0) {
        std::fprintf(stderr, "questrel: --ticks wants a whole number of ticks, not %s\n",
                     options.value(program.Ticks).toLocal8Bit().constData());
        return 2;
    }
    TAssets::ShowLookups = options.isSet(program.ShowAssets);

    if (options.isSet(program.Frames) || options.isSet(program.Video)) {
        TFrameExport job;
        job.FramesFolder = options.value(program.Frames);
        job.VideoFile = options.value(program.Video);
        job.WorldFile = options.value(program.Load);
        job.Ticks = snapshotTicks;
        bool whole = false;
        job.Every = options.value(program.Every).toLongLong(&whole);
        if (!whole || job.Every < 1) {
            std::fprintf(stderr, "questrel: --every wants a whole number of ticks from 1, not %s\n",
                         options.value(program.Every).toLocal8Bit().constData());
            return 2;
        }
        job.Fps = options.value(program.Fps).toInt(&whole);
        if (!whole || job.Fps < 1 || job.Fps > 240) {
            std::fprintf(stderr, "questrel: --fps wants a whole number from 1 to 240, not %s\n",
                         options.value(program.Fps).toLocal8Bit().constData());
            return 2;
        }
        job.Seed = options.value(program.Seed).toULongLong(&whole);
        if (!whole) {
            std::fprintf(stderr, "questrel: --seed wants a whole number, not %s\n",
                         options.value(program.Seed).toLocal8Bit().constData());
            return 2;
        }
        if (!ReadFrameSize(options.value(program.Size), job.Width, job.Height)) {
            std::fprintf(stderr, "questrel: --size wants a width and a height such as 1280x720, not %s\n",
                         options.value(program.Size).toLocal8Bit().constData());
            return 1;
        }
        return RunFrameExport(job);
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
    if (options.isSet(program.Snapshot))
        SnapshotAfter(window, options.value(program.Snapshot), snapshotTicks);
    window.show();
    // A picture for the documentation is no session of the user's: it neither restores nor saves.
    if (!options.isSet(program.Snapshot))
        QTimer::singleShot(0, &window, [&window] { window.StartAutosave(); });
    return QApplication::exec();
}
