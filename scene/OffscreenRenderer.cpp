// Off-screen rendering with a context of its own.

#include "scene/OffscreenRenderer.h"

#include "scene/Renderer.h"
#include "scene/SceneFiles.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

// Wraps a renderer in a private GL context and hidden surface, so that scenes can be drawn without
// a window. Initialize must succeed first: a null Renderer marks the object as unusable, and the
// other calls test it before touching the context. Each call that draws makes the context current
// itself.
TOffscreenRenderer::TOffscreenRenderer() = default;

TOffscreenRenderer::~TOffscreenRenderer()
{
    // GL objects can be freed only while their context is current, so this must happen before the
    // members are destroyed.
    if (Context && Renderer && Context->makeCurrent(Surface.get())) {
        Renderer->Release();
        Context->doneCurrent();
    }
}

bool TOffscreenRenderer::Initialize(std::string& error)
{
    Context = std::make_unique<QOpenGLContext>();
    Context->setFormat(SceneSurfaceFormat());
    if (!Context->create()) {
        error = "no OpenGL context could be made";
        Context.reset();
        return false;
    }
    error = CheckSceneContext(*Context);
    if (!error.empty()) {
        Context.reset();
        return false;
    }
    Surface = std::make_unique<QOffscreenSurface>();
    // The surface takes the format the context really got, which may differ from the one
    // requested, so that the two match.
    Surface->setFormat(Context->format());
    Surface->create();
    if (!Surface->isValid() || !Context->makeCurrent(Surface.get())) {
        error = "no off-screen surface could be made current";
        Context.reset();
        Surface.reset();
        return false;
    }
    Renderer = std::make_unique<TRenderer>();
    const bool ok = Renderer->Initialize(error);
    // Dropped while the context is still current; the null pointer then makes later drawing calls
    // fail with an error.
    if (!ok) Renderer.reset();
    Context->doneCurrent();
    return ok;
}

bool TOffscreenRenderer::RenderToImage(TScene& scene, int width, int height, TImage& image, std::string& error)
{
    if (!Renderer || !Context->makeCurrent(Surface.get())) {
        image = TImage();
        error = "the off-screen renderer is not initialised";
        return false;
    }
    const bool ok = Renderer->RenderToImage(scene, width, height, image, error, Context->defaultFramebufferObject());
    Context->doneCurrent();
    return ok;
}

bool TOffscreenRenderer::RenderToBmpFile(TScene& scene, const std::string& path, int width, int height,
                                         std::string& error)
{
    TImage image;
    // The file is written only after a successful render, so error keeps the reason of whichever
    // step failed first.
    return RenderToImage(scene, width, height, image, error) && WriteSceneBmp(path, image, error);
}

bool TOffscreenRenderer::RenderFrame(TScene& scene, int width, int height, std::string& error)
{
    if (!Renderer || !Context->makeCurrent(Surface.get())) {
        error = "the off-screen renderer is not initialised";
        return false;
    }
    // Unlike RenderToImage, this leaves the context current on return.
    return Renderer->RenderOffscreen(scene, width, height, error);
}

void TOffscreenRenderer::Finish()
{
    if (Renderer && Context->makeCurrent(Surface.get())) Renderer->Finish();
}

const TRenderStats& TOffscreenRenderer::LastStats() const
{
    // Static, so the returned reference stays valid when there is no renderer to ask.
    static const TRenderStats none;
    return Renderer ? Renderer->Stats() : none;
}

void TOffscreenRenderer::SetMaxTileSide(int side)
{
    // Without a renderer the value is dropped, not remembered, so call this after Initialize.
    if (Renderer) Renderer->SetMaxTileSide(side);
}
