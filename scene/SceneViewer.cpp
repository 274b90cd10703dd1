// The 3D view widget, the GL context it asks for, and the start-up test for GL.

#include "scene/SceneViewer.h"

#include "scene/Renderer.h"
#include "scene/SceneFiles.h"

#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTimer>

#include <algorithm>

QSurfaceFormat SceneSurfaceFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    return format;
}

// Looks at the format the context really got, which may be lower than the one asked for. An empty
// string means it will do: 3.3 and 4.0 pass, 3.2 and 2.1 do not.
std::string CheckSceneContext(const QOpenGLContext& context)
{
    const QSurfaceFormat f = context.format();
    if (f.renderableType() != QSurfaceFormat::OpenGL || f.majorVersion() < 3
        || (f.majorVersion() == 3 && f.minorVersion() < 3))
        return "This program needs OpenGL 3.3 or later; the display offers only OpenGL "
            + std::to_string(f.majorVersion()) + "." + std::to_string(f.minorVersion()) + ".";
    return {};
}

void SetDefaultSceneFormat() { QSurfaceFormat::setDefaultFormat(SceneSurfaceFormat()); }

bool CheckOpenGL(std::string& error)
{
    QOpenGLContext context;
    context.setFormat(SceneSurfaceFormat());
    if (!context.create()) {
        error = "This program needs OpenGL 3.3 or later, and no OpenGL context could be made on this display.";
        return false;
    }
    error = CheckSceneContext(context);
    return error.empty();
}

namespace {
// The clock starts on the first call, so a reading means something only when subtracted from
// another.
qint64 NowNs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed();
}
} // namespace

TSceneViewer::TSceneViewer(TScene& scene, QWidget* parent)
    : QOpenGLWidget(parent), Scene_(scene), Renderer(std::make_unique<TRenderer>()), PaceTimer(new QTimer(this))
{
    setFormat(SceneSurfaceFormat());
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    PaceTimer->setSingleShot(true);
    PaceTimer->setTimerType(Qt::PreciseTimer);
    connect(PaceTimer, &QTimer::timeout, this, [this] { update(); });
}

TSceneViewer::~TSceneViewer()
{
    // The base class destroys the context after Renderer is gone, so the GL objects are freed here
    // and the signal is cut first.
    if (QOpenGLContext* c = context()) {
        disconnect(c, nullptr, this, nullptr);
        ReleaseGL();
    }
}

void TSceneViewer::initializeGL()
{
    // Qt calls this again when the widget gets a new context, so the old verdict is dropped first.
    Ready = false;
    // A direct call runs while the context still exists. It is connected before the checks, so a
    // renderer that failed half way is released too.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &TSceneViewer::ReleaseGL, Qt::DirectConnection);
    Error = CheckSceneContext(*context());
    if (Error.empty() && !Renderer->Initialize(Error))
        Error = "This program needs OpenGL 3.3 or later: " + Error + ".";
    if (!Error.empty()) {
        emit GLFailed(QString::fromStdString(Error));
        return;
    }
    Ready = true;
}

void TSceneViewer::ReleaseGL()
{
    if (!Renderer) return;
    // GL deletes objects in the current context, which need not be this one when the signal or
    // destructor arrives.
    makeCurrent();
    Renderer->Release();
    doneCurrent();
    Ready = false;
}

// Nothing to keep here: paintGL works out the size for each render.
void TSceneViewer::resizeGL(int, int) {}

void TSceneViewer::paintGL()
{
    // Cleared even when nothing can be drawn; otherwise RequestRender would ignore later asks.
    Pending = false;
    LastPaintNs = NowNs();
    if (!Ready) return;
    const qreal ratio = devicePixelRatioF();
    // Widget sizes are in logical pixels: 800 x 600 at ratio 1.5 renders 1200 x 900.
    Renderer->Render(Scene_, defaultFramebufferObject(), std::max(1, static_cast<int>(width() * ratio)),
                     std::max(1, static_cast<int>(height() * ratio)));
    ++Renders;
    emit Rendered();
}

void TSceneViewer::RequestRender()
{
    if (Pending) return;
    Pending = true;
    const double hz = screen() && screen()->refreshRate() > 1.0 ? screen()->refreshRate() : 60.0;
    const qint64 frameNs = static_cast<qint64>(1e9 / hz);
    // A view that has never painted counts as a full frame late, so its first request goes
    // straight through.
    const qint64 since = LastPaintNs < 0 ? frameNs : NowNs() - LastPaintNs;
    if (since >= frameNs) {
        update();
    } else {
        // Rounded up so the timer does not fire before the frame is over: at 60 Hz, 5 ms after a
        // paint, 11666666 ns remain and the wait is 12 ms.
        PaceTimer->start(static_cast<int>((frameNs - since + 999999) / 1000000));
    }
}

void TSceneViewer::RenderNow()
{
    // The repaint also serves a request waiting on the timer, which would otherwise paint again.
    PaceTimer->stop();
    repaint();
}

const TRenderStats& TSceneViewer::LastStats() const { return Renderer->Stats(); }

bool TSceneViewer::RenderToImage(int width, int height, TImage& image, std::string& error)
{
    if (!Ready) {
        // Error is still empty if initializeGL has not run, hence the general message.
        image = TImage();
        error = Error.empty() ? "the 3D view has no OpenGL context yet" : Error;
        return false;
    }
    // Qt makes the context current by itself just for the GL callbacks, not for a call from
    // outside.
    makeCurrent();
    const bool ok = Renderer->RenderToImage(Scene_, width, height, image, error, defaultFramebufferObject());
    doneCurrent();
    return ok;
}

bool TSceneViewer::RenderToBmpFile(const std::string& path, int width, int height, std::string& error)
{
    TImage image;
    return RenderToImage(width, height, image, error) && WriteSceneBmp(path, image, error);
}
