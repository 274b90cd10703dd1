#pragma once
// What the renderer's own files share, and no one else includes: the instance layout, the
// geometry and texture records, one frame's draw items, batches, lights, shadow and sky jobs,
// the programs, the renderer's state and one tile's frame.
//
//   Renderer.cpp          set-up and release, the geometry and texture caches, targets
//   RendererShaders.cpp   the shader sources, compiling and linking them
//   RendererMeshes.cpp    the mesh work without GL (RendererMeshes.h)
//   RendererCollect.cpp   walking the tree into draw items, sorting them into the passes
//   RendererPasses.cpp    a tile's passes, in order

#include "scene/Fire.h"
#include "scene/Renderer.h"
#include "scene/RendererMeshes.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct TInstance {
    float M[16];
    float Ambient[4];
    float Diffuse[4];
    float Emission[4];
    float UvScale[2];
};
static_assert(sizeof(TInstance) == 30 * sizeof(float), "instance layout is tightly packed");

enum class TCategory { Shape, Mesh };

inline void Copy4(float* out, const glm::vec4& v) { std::memcpy(out, glm::value_ptr(v), 4 * sizeof(float)); }

struct TRenderer::TGeometry {
    GLuint Vao = 0;
    GLuint Vbo = 0;
    GLuint Ibo = 0;
    std::vector<RendererMeshes::TDetail> Details; // the full shape first, then ever coarser ones
    glm::vec3 Centre{0.0f};                       // a sphere round every vertex, for culling
    float Radius = 0.0f;
    std::weak_ptr<const TMeshData> Source;
};

struct TRenderer::TTexture {
    GLuint Id = 0;
    std::weak_ptr<const TImage> Source;
};

struct TDrawItem {
    TRenderer::TGeometry* Geom = nullptr;
    GLuint First = 0;
    GLuint Count = 0;
    GLuint ShadowFirst = 0;
    GLsizei ShadowCount = 0;
    GLuint Texture = 0;
    TBlendMode Blend = TBlendMode::Opaque;
    bool Cull = true;
    TCategory Category = TCategory::Shape;
    const TSceneObject* Object = nullptr;
    int ShadowPlane = -1;    // index of the shadow plane this item is, or -1
    uint32_t Casts = 0;      // bit k: casts a shadow on shadow plane k
    bool ShadowWhole = true; // the first part of its object: it casts the whole object's shadow
    // Its shadow's shape is closed and not mirrored: the faces towards the light cover the whole
    // shadow, so those turned away need not be drawn.
    bool ShadowClosed = false;
    // Smaller than half a pixel in radius: it may touch one pixel's middle or none, so its colour
    // is not drawn; its shadow still is.
    bool SubPixel = false;
    float Depth = 0.0f;     // distance in front of the eye, for sorting transparency
    glm::vec4 Sphere{0.0f}; // bounding sphere in root space: centre, radius
    TInstance Inst;
};

struct TRenderer::TTarget {
    GLuint Fbo = 0;
    GLuint Colour = 0;
    GLuint DepthStencil = 0;
    int W = 0;
    int H = 0;
};

struct TBatch {
    const TDrawItem* First = nullptr; // draw state and geometry of the whole batch
    std::size_t Offset = 0;           // first instance in the frame's instance buffer
    int Count = 0;
};

struct TLight {
    glm::vec3 Position;
    glm::vec4 Ambient;
    glm::vec4 Diffuse;
    glm::vec3 Atten;
    glm::vec3 SpotDir;
    float SpotCos;
};

struct TShadowJob {
    const TShadowPlane* Plane = nullptr;
    glm::mat4 Projection{1.0f}; // squashes geometry onto the plane from the light
    glm::vec4 Colour{0.0f};
    bool Active = false;
    // The eye on the light's side of the plane sees the faces towards the light wound as fronts.
    bool EyeOnLightSide = true;
    std::vector<TBatch> Batches;
};

struct TWalk {
    const TSceneObject* Obj;
    glm::mat4 Parent;
};

struct TSkyJob {
    glm::mat3 Rotation{1.0f};
    std::size_t First = 0;
    GLsizei Count = 0;
};

// One kind of the surface program and where its uniforms are.
struct TSurfaceProgram {
    GLuint Id = 0;
    GLint View = -1, Proj = -1, SceneAmbient = -1, LightCount = -1, LightPos = -1, LightAmbient = -1, LightDiffuse = -1,
          LightAtten = -1, SpotDir = -1, SpotCos = -1, Texture = -1;
};

// The kind of surface program for a draw with or without a texture, showing one side or both.
inline std::size_t SurfaceKind(bool textured, bool twoSided) { return (textured ? 1u : 0u) + (twoSided ? 2u : 0u); }

struct TRenderer::TState {
    std::array<TSurfaceProgram, 4> Surfaces; // by SurfaceKind
    GLuint Shadow = 0;
    GLuint Sky = 0;
    GLuint Particle = 0;
    GLuint Point = 0;
    float MaxPointSize = 1.0f;
    struct {
        GLint ViewProj, Shadow, Colour;
    } ShadowU{};
    struct {
        GLint Proj, Rot, Distance;
    } SkyU{};
    struct {
        GLint View, Proj;
    } PartU{};
    struct {
        GLint View, Proj, Pixels;
    } PointU{};
    TGeometry Cube, Sphere, Plane;
    GLuint InstanceVbo = 0;
    std::size_t InstanceBytes = 0;
    GLuint SkyVao = 0, SkyVbo = 0;
    // A particle is one triangle round its round glow, not an instance of a quad: a software GL
    // pays for every primitive and every instance it sets up about as much as for its pixels.
    GLuint ParticleVao = 0, ParticleVbo = 0;
    std::size_t ParticleRoom = 0; // vertices the particle buffer holds
    std::map<const TMeshData*, TGeometry> Meshes;
    std::map<const TImage*, TTexture> Textures;
    TTarget Offscreen;
    TTarget Tile;

    // One frame's worth, rebuilt by Collect.
    std::vector<TDrawItem> Items;
    std::vector<TLight> Lights;
    std::vector<TShadowJob> Shadows;
    std::vector<TSkyJob> Skies;
    std::vector<float> SkyVertices;
    std::vector<TInstance> Instances;
    std::vector<TBatch> ShadowPlaneBatches, Opaque, Transparent, Additive;
    std::vector<float> ParticleData, ParticleTriangles;
    /// This frame's particles that show, with their depth, to be drawn from the farthest.
    struct TQueuedParticle {
        float Depth;
        bool Point;
        glm::vec3 Position;
        TParticleLook Look;
    };
    std::vector<TQueuedParticle> ParticleQueue;
    std::vector<TWalk> Walk;
};

// One tile's view: its projection (a share of the whole picture's), and what the passes have
// bound so far, so that a batch binds only what changed.
struct TRenderer::TFrame {
    TCamera* Camera = nullptr;
    int Width = 0; // the tile's
    int Height = 0;
    glm::mat4 View{1.0f};
    glm::mat4 Proj{1.0f};
    // The picture height of one unit seen one unit away, on the whole picture, for the levels
    // of detail, so that the tiles of one picture agree.
    float PixelsAtUnitDepth = 0.0f;
    GLuint BoundTexture = ~0u;
    GLuint UsedProgram = ~0u; // the surface program in use, ~0 while another program is
};

// The per-instance attributes (locations 3 to 10) of the surface program, read from the instance
// buffer starting at instance `first`.
void PointInstances(QOpenGLFunctions_3_3_Core& gl, std::size_t first);

// Compiles and links every program and finds its uniforms; false with the reason in error
// (and the compiler's log on stderr) when one fails. What was made is left for Release.
bool BuildPrograms(QOpenGLFunctions_3_3_Core& gl, TRenderer::TState& s, std::string& error);
