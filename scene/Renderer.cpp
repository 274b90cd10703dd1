// The renderer: one frame of a scene through GL 3.3 core, in five files that share
// RendererLocal.h:
//
//   Renderer.cpp          set-up and release; template meshes and textures on the GPU, made
//                         when first drawn and dropped when their source goes; off-screen
//                         targets, tiles and reading pictures back
//   RendererShaders.cpp   the lit, instanced surface program; the shadow, the sky, the fire
//                         particles; compiling and linking
//   RendererMeshes.cpp    unit cube, sphere and plane; welding, the closed-shell checks, shadow
//                         indices, coarser levels of detail (no GL)
//   RendererCollect.cpp   walking the tree into draw items, lights, skies and shadow planes;
//                         sorting them into the passes and batching them into instanced draws
//   RendererPasses.cpp    a tile's passes, in order (RenderTile)
//
// A frame is drawn in this order: background, the sky (everywhere, behind all else), opaque
// things (nearest first, so that hidden pixels are not shaded), shadow planes (marking the
// pixels where they show in the stencil buffer), the planar shadows on them, transparent things
// from the farthest, additive things, fire.
//
// A software GL pays for every triangle it sets up, seen or not, so a shape is drawn with no more
// triangles than its size on the picture needs, and a shadow with its corners shared.

#include "scene/RendererLocal.h"

#include <algorithm>
#include <cstring>

using namespace RendererMeshes;

// --- setup ------------------------------------------------------------------------------------

TRenderer::TRenderer() : S(std::make_unique<TState>()) {}

TRenderer::~TRenderer() = default;

void PointInstances(QOpenGLFunctions_3_3_Core& gl, std::size_t first)
{
    const GLsizei stride = sizeof(TInstance);
    const std::size_t base = first * sizeof(TInstance);
    auto at = [&](std::size_t floats) { return reinterpret_cast<const void*>(base + floats * sizeof(float)); };
    for (GLuint c = 0; c < 4; ++c) gl.glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride, at(c * 4));
    gl.glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, at(16));
    gl.glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, at(20));
    gl.glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, at(24));
    gl.glVertexAttribPointer(10, 2, GL_FLOAT, GL_FALSE, stride, at(28));
}

namespace {

// Makes g's vertex array: the vertices, the colour and shadow indices, and the instance
// attributes read from instanceVbo.
void UploadGeometry(QOpenGLFunctions_3_3_Core& gl, TRenderer::TGeometry& g, const TVertexData& d, GLuint instanceVbo)
{
    const std::vector<uint32_t>& indices = d.I;
    gl.glGenVertexArrays(1, &g.Vao);
    gl.glGenBuffers(1, &g.Vbo);
    gl.glGenBuffers(1, &g.Ibo);
    gl.glBindVertexArray(g.Vao);
    gl.glBindBuffer(GL_ARRAY_BUFFER, g.Vbo);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.V.size() * sizeof(float)), d.V.data(), GL_STATIC_DRAW);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.Ibo);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                    GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    gl.glEnableVertexAttribArray(2);
    gl.glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    gl.glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (GLuint loc = 3; loc <= 10; ++loc) {
        gl.glEnableVertexAttribArray(loc);
        gl.glVertexAttribDivisor(loc, 1);
    }
    PointInstances(gl, 0);
    gl.glBindVertexArray(0);
    g.Details = d.Details;
    Bound(d, g.Centre, g.Radius);
}

} // namespace

bool TRenderer::Initialize(std::string& error)
{
    Ready_ = false;
    if (!initializeOpenGLFunctions()) {
        error = "OpenGL 3.3 core functions are not available";
        return false;
    }
    if (!BuildPrograms(*this, *S, error)) {
        Release();
        return false;
    }
    GLfloat pointSizes[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, pointSizes);
    S->MaxPointSize = std::max(1.0f, pointSizes[1]);

    glGenBuffers(1, &S->InstanceVbo);
    auto upload = [&](TGeometry& g, TVertexData d) {
        OneLevel(d);
        AddShadowIndices(d);
        UploadGeometry(*this, g, d, S->InstanceVbo);
    };
    upload(S->Cube, MakeCube());
    upload(S->Sphere, MakeSphere());
    upload(S->Plane, MakePlane());

    glGenVertexArrays(1, &S->SkyVao);
    glGenBuffers(1, &S->SkyVbo);
    glBindVertexArray(S->SkyVao);
    glBindBuffer(GL_ARRAY_BUFFER, S->SkyVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));

    glGenVertexArrays(1, &S->ParticleVao);
    glGenBuffers(1, &S->ParticleVbo);
    glBindVertexArray(S->ParticleVao);
    glBindBuffer(GL_ARRAY_BUFFER, S->ParticleVbo);
    const GLsizei particleStride = 10 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, particleStride, reinterpret_cast<const void*>(8 * sizeof(float)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, particleStride, nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, particleStride, reinterpret_cast<const void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    GLint maxRb = 0, maxTex = 0, dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRb);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    MaxTile = std::max(16, std::min({4096, maxRb, dims[0], dims[1]}));
    (void)maxTex;
    Ready_ = true;
    return true;
}

void TRenderer::SetMaxTileSide(int side) { MaxTile = std::max(16, side); }

void TRenderer::Release()
{
    if (!S) return;
    auto freeGeometry = [&](TGeometry& g) {
        if (g.Vao) glDeleteVertexArrays(1, &g.Vao);
        if (g.Vbo) glDeleteBuffers(1, &g.Vbo);
        if (g.Ibo) glDeleteBuffers(1, &g.Ibo);
        g = TGeometry();
    };
    const bool anyProgram
        = std::any_of(S->Surfaces.begin(), S->Surfaces.end(), [](const TSurfaceProgram& p) { return p.Id != 0; });
    if (Ready_ || anyProgram || S->Shadow || S->Sky || S->Particle || S->Point) {
        freeGeometry(S->Cube);
        freeGeometry(S->Sphere);
        freeGeometry(S->Plane);
        for (auto& m : S->Meshes) freeGeometry(m.second);
        for (auto& t : S->Textures) glDeleteTextures(1, &t.second.Id);
        if (S->InstanceVbo) glDeleteBuffers(1, &S->InstanceVbo);
        if (S->SkyVao) glDeleteVertexArrays(1, &S->SkyVao);
        if (S->SkyVbo) glDeleteBuffers(1, &S->SkyVbo);
        if (S->ParticleVao) glDeleteVertexArrays(1, &S->ParticleVao);
        if (S->ParticleVbo) glDeleteBuffers(1, &S->ParticleVbo);
        FreeTarget(S->Offscreen);
        FreeTarget(S->Tile);
        for (const TSurfaceProgram& p : S->Surfaces)
            if (p.Id) glDeleteProgram(p.Id);
        if (S->Shadow) glDeleteProgram(S->Shadow);
        if (S->Sky) glDeleteProgram(S->Sky);
        if (S->Particle) glDeleteProgram(S->Particle);
        if (S->Point) glDeleteProgram(S->Point);
    }
    S = std::make_unique<TState>();
    Ready_ = false;
}

// --- geometry ---------------------------------------------------------------------------------

TRenderer::TGeometry* TRenderer::MeshGeometry(const std::shared_ptr<const TMeshData>& mesh)
{
    auto it = S->Meshes.find(mesh.get());
    if (it != S->Meshes.end() && it->second.Source.lock() == mesh) return &it->second;
    if (it != S->Meshes.end()) {
        // The address was reused by a new mesh: the old geometry is stale.
        glDeleteVertexArrays(1, &it->second.Vao);
        glDeleteBuffers(1, &it->second.Vbo);
        glDeleteBuffers(1, &it->second.Ibo);
        S->Meshes.erase(it);
    }
    TGeometry g;
    g.Source = mesh;
    UploadGeometry(*this, g, FromMesh(*mesh), S->InstanceVbo);
    return &(S->Meshes[mesh.get()] = g);
}

unsigned TRenderer::TextureFor(const std::shared_ptr<const TImage>& image)
{
    if (!image || !image->Valid()) return 0;
    auto it = S->Textures.find(image.get());
    if (it != S->Textures.end() && it->second.Source.lock() == image) return it->second.Id;
    if (it != S->Textures.end()) {
        glDeleteTextures(1, &it->second.Id);
        S->Textures.erase(it);
    }
    // GL wants the bottom row first; the picture keeps the top row first.
    const std::size_t row = static_cast<std::size_t>(image->Width) * 3;
    std::vector<uint8_t> flipped(image->Rgb.size());
    for (int y = 0; y < image->Height; ++y)
        std::memcpy(flipped.data() + static_cast<std::size_t>(image->Height - 1 - y) * row,
                    image->Rgb.data() + static_cast<std::size_t>(y) * row, row);
    TTexture t;
    t.Source = image;
    glGenTextures(1, &t.Id);
    glBindTexture(GL_TEXTURE_2D, t.Id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, image->Width, image->Height, 0, GL_RGB, GL_UNSIGNED_BYTE, flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    // A texture seen small is read from the nearest of its smaller copies rather than blended
    // from the two nearest: a software GL pays for every texel it reads, and the blend changes
    // the picture by less than one step of colour on average.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    S->Textures[image.get()] = t;
    return t.Id;
}

void TRenderer::DropExpired()
{
    for (auto it = S->Meshes.begin(); it != S->Meshes.end();) {
        if (it->second.Source.expired()) {
            glDeleteVertexArrays(1, &it->second.Vao);
            glDeleteBuffers(1, &it->second.Vbo);
            glDeleteBuffers(1, &it->second.Ibo);
            it = S->Meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = S->Textures.begin(); it != S->Textures.end();) {
        if (it->second.Source.expired()) {
            glDeleteTextures(1, &it->second.Id);
            it = S->Textures.erase(it);
        } else {
            ++it;
        }
    }
}

// --- targets ----------------------------------------------------------------------------------

bool TRenderer::EnsureTarget(TTarget& t, int w, int h, std::string& error)
{
    if (t.Fbo && t.W == w && t.H == h) return true;
    FreeTarget(t);
    while (glGetError() != GL_NO_ERROR) {}
    glGenFramebuffers(1, &t.Fbo);
    glGenRenderbuffers(1, &t.Colour);
    glGenRenderbuffers(1, &t.DepthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, t.Colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, t.DepthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, t.Fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.Colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.DepthStencil);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    const GLenum glError = glGetError();
    if (status != GL_FRAMEBUFFER_COMPLETE || glError != GL_NO_ERROR) {
        error = "no off-screen buffer of " + std::to_string(w) + " x " + std::to_string(h) + " pixels could be made";
        FreeTarget(t);
        return false;
    }
    t.W = w;
    t.H = h;
    return true;
}

void TRenderer::FreeTarget(TTarget& t)
{
    if (t.Fbo) glDeleteFramebuffers(1, &t.Fbo);
    if (t.Colour) glDeleteRenderbuffers(1, &t.Colour);
    if (t.DepthStencil) glDeleteRenderbuffers(1, &t.DepthStencil);
    t = TTarget();
}

bool TRenderer::RenderOffscreen(TScene& scene, int width, int height, std::string& error)
{
    Stats_ = TRenderStats();
    if (!Ready_) {
        error = "the renderer has no GL context";
        return false;
    }
    if (width <= 0 || height <= 0 || width > MaxTile || height > MaxTile) {
        error = "an off-screen frame must be 1 to " + std::to_string(MaxTile) + " pixels on each side";
        return false;
    }
    if (!EnsureTarget(S->Offscreen, width, height, error)) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, S->Offscreen.Fbo);
    RenderTile(scene, width, height, 0, 0, width, height);
    return true;
}

bool TRenderer::RenderToImage(TScene& scene, int width, int height, TImage& image, std::string& error,
                              unsigned restoreFbo)
{
    image = TImage();
    Stats_ = TRenderStats();
    if (!Ready_) {
        error = "the renderer has no GL context";
        return false;
    }
    if (width <= 0 || height <= 0) {
        error = "a picture needs a width and a height of at least 1 pixel";
        return false;
    }
    const unsigned long long bytes
        = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 3ull;
    if (bytes > (1ull << 30)) {
        error = "a picture of " + std::to_string(width) + " x " + std::to_string(height)
            + " pixels is too large (more than 1 GiB)";
        return false;
    }
    try {
        image.Rgb.resize(static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc&) {
        image = TImage();
        error = "not enough memory for a picture of " + std::to_string(width) + " x " + std::to_string(height)
            + " pixels";
        return false;
    }
    image.Width = width;
    image.Height = height;
    const int tw = std::min(width, MaxTile);
    const int th = std::min(height, MaxTile);
    if (!EnsureTarget(S->Tile, tw, th, error)) {
        image = TImage();
        glBindFramebuffer(GL_FRAMEBUFFER, restoreFbo);
        return false;
    }
    TRenderStats total;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th) * 4);
    for (int y0 = 0; y0 < height; y0 += th) {
        for (int x0 = 0; x0 < width; x0 += tw) {
            const int w = std::min(tw, width - x0);
            const int h = std::min(th, height - y0);
            glBindFramebuffer(GL_FRAMEBUFFER, S->Tile.Fbo);
            RenderTile(scene, width, height, x0, y0, w, h);
            total.DrawCalls += Stats_.DrawCalls;
            total.MeshDrawCalls += Stats_.MeshDrawCalls;
            total.ShapeDrawCalls += Stats_.ShapeDrawCalls;
            total.ShadowDrawCalls += Stats_.ShadowDrawCalls;
            total.Instances += Stats_.Instances;
            total.Particles += Stats_.Particles;
            total.Triangles += Stats_.Triangles;
            total.ShadowTriangles += Stats_.ShadowTriangles;
            Stats_ = TRenderStats();
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            // GL counts rows from the bottom; y0 is this tile's bottom row in the whole picture.
            for (int r = 0; r < h; ++r) {
                const uint8_t* src = pixels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w) * 4;
                uint8_t* dst = image.Pixel(x0, height - 1 - (y0 + r));
                for (int x = 0; x < w; ++x) {
                    dst[x * 3] = src[x * 4];
                    dst[x * 3 + 1] = src[x * 4 + 1];
                    dst[x * 3 + 2] = src[x * 4 + 2];
                }
            }
        }
    }
    Stats_ = total;
    glBindFramebuffer(GL_FRAMEBUFFER, restoreFbo);
    return true;
}
