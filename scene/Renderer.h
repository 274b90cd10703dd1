#pragma once
// The GL side of the scene layer, shared by the 3D view and the off-screen renderer. Internal:
// callers use TSceneViewer or TOffscreenRenderer. Its files and what they share are listed in
// RendererLocal.h.

#include "scene/Image.h"
#include "scene/Scene.h"

#include <QOpenGLFunctions_3_3_Core>

#include <glm/mat4x4.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct TBatch;
struct TDrawItem;

/// Lives inside one GL context. Initialize and every other call need that context current;
/// Release frees the GL objects and must run while the context still exists.
class TRenderer : protected QOpenGLFunctions_3_3_Core {
public:
    TRenderer();
    ~TRenderer();

    /// Resolves GL 3.3 core, compiles the shaders and makes the fixed geometry.
    bool Initialize(std::string& error);
    void Release();
    bool Ready() const { return Ready_; }

    /// Draws scene into framebuffer fbo (0 or a GL name) of width x height pixels.
    void Render(TScene& scene, unsigned fbo, int width, int height);
    /// Draws scene off-screen at width x height and reads it back, in tiles when the size exceeds
    /// the GL limits. restoreFbo is bound again afterwards.
    bool RenderToImage(TScene& scene, int width, int height, TImage& image, std::string& error, unsigned restoreFbo);
    /// Draws into a reused off-screen buffer of that size without reading back.
    bool RenderOffscreen(TScene& scene, int width, int height, std::string& error);
    void Finish() { glFinish(); }

    const TRenderStats& Stats() const { return Stats_; }
    /// Largest side of one off-screen tile.
    int MaxTileSide() const { return MaxTile; }
    /// Tests may lower the tile side to make tiling happen at small sizes (at least 16).
    void SetMaxTileSide(int side);

    // Defined in RendererLocal.h, for the renderer's own files.
    struct TGeometry;
    struct TTexture;
    struct TState;

private:
    struct TTarget;
    struct TFrame;
    struct TCollector;
    /// One tile of the picture: the passes below, in this order.
    void RenderTile(TScene& scene, int fullWidth, int fullHeight, int x0, int y0, int w, int h);
    void ClearTile(const TScene& scene, int w, int h);
    TFrame TileProjection(TCamera& camera, int fullWidth, int fullHeight, int x0, int y0, int w, int h);
    /// Walks the tree into draw items; pixelsAtUnitDepth is the picture height of one unit seen
    /// one unit away, for choosing levels of detail.
    void Collect(TScene& scene, const glm::mat4& view, float pixelsAtUnitDepth);
    /// Things that share a place (the same bounds, as two things put in one spot have) would
    /// fight over every pixel: each after the first, in the order of the tree, is drawn a hair
    /// nearer the eye than the one before it, so the last is seen, whole and in every picture.
    /// Everything else is left exactly where it is.
    void SettleSharedPlaces(const TFrame& frame);
    void SortIntoPasses(const TFrame& frame);
    void UploadInstances();
    void SetFrameUniforms(const TScene& scene, const TFrame& frame);
    void DrawSky(TFrame& frame);
    void DrawOpaque(TFrame& frame);
    void DrawShadowPlanes(TFrame& frame);
    void DrawPlanarShadows(TFrame& frame);
    void DrawBlended(TFrame& frame);
    /// Draws the fire particles; width and height are the target's, pixelsAtUnitDepth as for Collect.
    void DrawParticles(TScene& scene, const glm::mat4& view, const glm::mat4& proj, float pixelsAtUnitDepth, int width,
                       int height);
    void EndTile();
    void DrawBatch(TFrame& frame, const TBatch& batch, bool colourPass);
    bool EnsureTarget(TTarget& target, int w, int h, std::string& error);
    void FreeTarget(TTarget& target);
    TGeometry* MeshGeometry(const std::shared_ptr<const TMeshData>& mesh);
    unsigned TextureFor(const std::shared_ptr<const TImage>& image);
    void DropExpired();

    std::unique_ptr<TState> S;
    TRenderStats Stats_;
    bool Ready_ = false;
    int MaxTile = 4096;
};
