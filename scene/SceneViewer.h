#pragma once
// Putting a scene on the screen and into pictures.
//
//   SetDefaultSceneFormat, CheckOpenGL   the GL context every view asks for, and a test for it
//   TSceneViewer                         the 3D view widget: renders into the window, an image, a BMP file

#include "scene/Image.h"
#include "scene/Scene.h"

#include <QOpenGLWidget>

#include <memory>
#include <string>

class TRenderer;
class QTimer;

/// Asks every GL surface made from now on for an OpenGL 3.3 core context with a 24-bit depth and
/// an 8-bit stencil buffer. Call once, before the QApplication is made.
void SetDefaultSceneFormat();

/// Tries to make an OpenGL 3.3 (or later) core context; false with a message for the user when
/// there is none or only an older one. Needs a QGuiApplication; makes and frees its own context.
bool CheckOpenGL(std::string& error);

/// The 3D view. Draws its scene through the scene's camera on a black (BackgroundColor) ground.
/// Its GL objects are made in initializeGL and freed when its context goes away. The scene must
/// outlive the viewer.
class TSceneViewer : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit TSceneViewer(TScene& scene, QWidget* parent = nullptr);
    ~TSceneViewer() override;

    TScene& Scene() { return Scene_; }

    /// Asks for a render; several asks within one display frame give one render. Cheap; call it
    /// from the cadencer's progress hook as often as it runs.
    void RequestRender();
    /// Renders now, inside this call (tests; the window uses RequestRender).
    void RenderNow();

    /// False before initializeGL has run and after it failed; GLError() then says why.
    bool GLReady() const { return Ready; }
    const std::string& GLError() const { return Error; }

    /// Renders the scene off-screen at width x height into image (rows top first). Pictures larger
    /// than the GL limits are drawn in tiles. False, with error set and image emptied, when the view
    /// has no GL yet, a size is not positive, or the picture would need more than 1 GiB.
    bool RenderToImage(int width, int height, TImage& image, std::string& error);
    /// RenderToImage, then writes the picture as a 24-bit BMP at path (replacing any file there).
    bool RenderToBmpFile(const std::string& path, int width, int height, std::string& error);

    /// What the last render into the window drew.
    const TRenderStats& LastStats() const;
    /// Renders into the window so far.
    int RenderCount() const { return Renders; }

signals:
    /// Raised from initializeGL when no usable GL 3.3 context exists; connect before show().
    void GLFailed(const QString& message);
    /// Raised after each render into the window.
    void Rendered();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void ReleaseGL();

    TScene& Scene_;
    std::unique_ptr<TRenderer> Renderer;
    QTimer* PaceTimer;
    bool Ready = false;
    bool Pending = false;
    qint64 LastPaintNs = -1;
    int Renders = 0;
    std::string Error;
};
