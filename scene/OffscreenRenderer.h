#pragma once
// Rendering a scene without a window: its own hidden surface and GL context. For tests, tools
// and benchmarks; the 3D view renders its pictures with its own context instead.

#include "scene/Image.h"
#include "scene/Scene.h"

#include <memory>
#include <string>

class QOffscreenSurface;
class QOpenGLContext;
class TRenderer;

/// Owns its surface, context and GL objects. Needs a QGuiApplication, and is used on its thread only.
class TOffscreenRenderer {
public:
    TOffscreenRenderer();
    ~TOffscreenRenderer();
    TOffscreenRenderer(const TOffscreenRenderer&) = delete;
    TOffscreenRenderer& operator=(const TOffscreenRenderer&) = delete;

    /// Makes the context (3.3 core or later) and the GL objects; false with a reason when it cannot.
    bool Initialize(std::string& error);
    /// As TSceneViewer::RenderToImage.
    bool RenderToImage(TScene& scene, int width, int height, TImage& image, std::string& error);
    bool RenderToBmpFile(TScene& scene, const std::string& path, int width, int height, std::string& error);
    /// Draws one frame into a reused off-screen buffer without reading it back (benchmarks).
    bool RenderFrame(TScene& scene, int width, int height, std::string& error);
    /// Waits until the GPU has finished everything asked of it so far.
    void Finish();
    const TRenderStats& LastStats() const;
    /// Lowers the largest tile side (at least 16), so that tests can see tiling at small sizes.
    void SetMaxTileSide(int side);

private:
    std::unique_ptr<QOffscreenSurface> Surface;
    std::unique_ptr<QOpenGLContext> Context;
    std::unique_ptr<TRenderer> Renderer;
};
