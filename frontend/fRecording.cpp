/*
 * Hands the view's picture to a video writer at each frame step, from Start until Stop, a failed
 * frame or the window's end. Whether a recording runs is not stored here but asked of the writer,
 * so ShowState must follow each change of the writer to keep the menu text and the status label
 * true. The frame rate is fixed at Start, while the picture size is worked out anew for each
 * frame.
 */
#include "frontend/fRecording.h"

#include "frontend/fEnvironment.h"
#include "frontend/fPrompts.h"
#include "scene/SceneViewer.h"

#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>

#include <algorithm>
#include <cmath>

#include "world/cAIReality.h"

namespace {

/// The view's size in pixels, made even as a video's sides must be.
void VideoSize(const TSceneViewer& view, int& width, int& height)
{
    const double ratio = view.devicePixelRatioF();
    // Logical size times the device ratio gives real pixels, and clearing the lowest bit rounds
    // down to even: 401 at a ratio of 1.25 gives 501, then 500. The floor of 16 is itself even.
    width = std::max(16, static_cast<int>(std::lround(view.width() * ratio)) & ~1);
    height = std::max(16, static_cast<int>(std::lround(view.height() * ratio)) & ~1);
}

} // namespace

TVideoRecording::TVideoRecording(TfmEnvironment& window) : QObject(&window), Window(window)
{
    setObjectName(QStringLiteral("VideoRecording"));
    RecordVideo1 = new QAction(QStringLiteral("&Record Video..."), this);
    RecordVideo1->setObjectName(QStringLiteral("RecordVideo1"));
    connect(RecordVideo1, &QAction::triggered, this, [this] { RecordVideo1Click(); });
    // The entry goes just above Exit1. Without a File1 menu the action still exists and can be
    // triggered from code.
    if (Window.File1)
        Window.File1->insertAction(Window.Exit1, RecordVideo1);
    StatusRecording = new QLabel(Window.StatusBar);
    StatusRecording->setObjectName(QStringLiteral("StatusRecording"));
    StatusRecording->hide();
    Window.StatusBar->addPermanentWidget(StatusRecording);
    connect(&Window, &TfmEnvironment::FrameStepped, this, [this] { RecordFrame(); });
    // Whichever comes first, the window closing or going, finishes the file.
    connect(&Window, &TfmEnvironment::ShuttingDown, this, [this] {
        QString ignored;
        Stop(ignored);
    });
    Window.installEventFilter(this);
}

// As a child, this object is destroyed after the window's own members are gone, and finishing a
// file touches the status bar. The Stop at ShuttingDown has to come first; this one then returns
// at once.
TVideoRecording::~TVideoRecording()
{
    QString ignored;
    Stop(ignored);
}

bool TVideoRecording::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the window handles its close event, so a warning still has a window
    // to stand on. The event is passed on, not swallowed, and the recording ends even if the
    // window then refuses to close.
    if (watched == &Window && event->type() == QEvent::Close && Recording()) {
        QString reason;
        if (!Stop(reason))
            Prompts().Warning(&Window, reason);
    }
    return QObject::eventFilter(watched, event);
}

bool TVideoRecording::Start(const QString& path, QString& reason)
{
    // A running recording is finished first; if that fails, its reason is returned and the new
    // file is not opened.
    if (Recording() && !Stop(reason))
        return false;
    int width = 0;
    int height = 0;
    VideoSize(*Window.View, width, height);
    // One frame a frame step, played at the pace the world runs at now.
    const int interval = std::max(1, Window.reality ? Window.reality->Interval : 33);
    // An interval of 33 ms gives 30 frames a second, 10 ms is capped at 60, and 5000 ms rounds to
    // 0 and is raised to 1. Later changes of the interval do not alter a file already begun.
    const int fps = std::clamp(static_cast<int>(std::lround(1000.0 / interval)), 1, 60);
    std::string error;
    if (!Writer.Open(path.toStdString(), width, height, fps, error)) {
        reason = QString::fromStdString(error);
        return false;
    }
    File = path;
    ShowState();
    return true;
}

bool TVideoRecording::Stop(QString& reason)
{
    if (!Recording())
        return true;
    std::string error;
    const bool ok = Writer.Finish(error);
    if (!ok)
        reason = QString::fromStdString(error);
    // Runs on success and failure alike, so the menu entry does not go on offering to stop.
    ShowState();
    if (ok)
        Window.StatusBar->showMessage(QStringLiteral("Video saved: %1 (%2 frames)")
                                          .arg(QFileInfo(File).fileName())
                                          .arg(Writer.FrameCount()),
                                      5000);
    return ok;
}

void TVideoRecording::RecordFrame()
{
    if (!Recording() || !Window.View)
        return;
    int width = 0;
    int height = 0;
    VideoSize(*Window.View, width, height);
    TImage image;
    std::string error;
    // The view renders the picture it is about to show; a resized view is scaled to the video.
    if (!Window.View->RenderToImage(width, height, image, error) || !Writer.AddFrame(image, error)) {
        // The writer is given up before the warning because the modal box runs an event loop,
        // where further frame steps may arrive; with the writer still open each could fail and
        // raise another box.
        Writer.Abandon();
        ShowState();
        Prompts().Warning(&Window, QStringLiteral("The recording stopped: %1").arg(QString::fromStdString(error)));
        return;
    }
    ShowState();
}

void TVideoRecording::ShowState()
{
    RecordVideo1->setText(Recording() ? QStringLiteral("Stop &Recording") : QStringLiteral("&Record Video..."));
    if (!Recording()) {
        StatusRecording->hide();
        return;
    }
    // This is playing time, not time elapsed. Multiplying before dividing keeps the tenths: 2000
    // frames at 30 a second give 666 tenths, shown as 1:06.6.
    const int64_t tenths = Writer.FrameCount() * 10 / std::max(1, Writer.Fps());
    StatusRecording->setText(QStringLiteral("Recording %1:%2.%3")
                                 .arg(tenths / 600)
                                 .arg((tenths / 10) % 60, 2, 10, QLatin1Char('0'))
                                 .arg(tenths % 10));
    StatusRecording->show();
}

void TVideoRecording::RecordVideo1Click()
{
    QString reason;
    if (Recording()) {
        if (!Stop(reason))
            Prompts().Warning(&Window, reason);
        return;
    }
    const QString path = Prompts().SaveVideoName(&Window, QStringLiteral("recording.mp4"));
    if (path.isEmpty())
        return;
    if (!Start(path, reason))
        Prompts().Warning(&Window, reason);
}

TVideoRecording* PlugRecording(TfmEnvironment& window)
{
    // The window owns the result as its parent, so the caller must not delete it.
    return new TVideoRecording(window);
}
