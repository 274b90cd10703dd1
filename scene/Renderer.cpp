// The renderer: one frame of a scene through GL 3.3 core.
//
//   shaders          the lit, instanced surface program; the sky; the fire particles
//   geometry         unit cube, sphere and plane; template meshes on the GPU with their coarser
//                    levels of detail and shadow indices; textures
//   collecting       walking the tree into draw items, lights, skies and shadow planes
//   batching         grouping items by geometry and draw state into instanced draws
//   drawing          the passes of a frame, in order
//   targets          off-screen buffers, tiles and reading pictures back
//
// A frame is drawn in this order: background, the sky (everywhere, behind all else), opaque
// things (nearest first, so that hidden pixels are not shaded), shadow planes (marking the
// pixels where they show in the stencil buffer), the planar shadows on them, transparent things
// from the farthest, additive things, fire.
//
// A software GL pays for every triangle it sets up, seen or not, so a shape is drawn with no more
// triangles than its size on the picture needs, and a shadow with its corners shared.

#include "scene/Renderer.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <tuple>

// --- shaders ----------------------------------------------------------------------------------

namespace {

// Lighting is worked out at the corners and blended across each face, as the classic fixed
// pipeline does: the light stands far off, so faces hardly differ inside, and a software GL
// would otherwise pay for the lights in every pixel. Both sides of a face are lit, each from
// its own side; the picture takes the side it sees.
//
// The surface program comes in four kinds, by whether the draw has a texture and whether both
// sides of its faces can show (culled draws show only fronts). A software GL pays for every value
// handed from corners to pixels and for every texture look-up, asked for or not, so each kind
// carries only what its draws use. The colour's fourth component is the material's alpha.
const char* SurfaceVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iAmbient;
layout(location = 8) in vec4 iDiffuse;
layout(location = 9) in vec4 iEmission;
layout(location = 10) in vec2 iUvScale;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec4 uSceneAmbient;
uniform int uLightCount;
uniform vec3 uLightPos[4];
uniform vec4 uLightAmbient[4];
uniform vec4 uLightDiffuse[4];
uniform vec3 uLightAtten[4];
uniform vec3 uSpotDir[4];
uniform float uSpotCos[4];
out vec4 vFront;
#ifdef TWO_SIDED
out vec3 vBack;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
void main()
{
    mat4 model = mat4(iM0, iM1, iM2, iM3);
    vec4 eye = uView * (model * vec4(aPos, 1.0));
    // Objects are scaled along their own axes only, and flat faces along those axes keep their
    // normals' directions, so the model matrix itself turns normals well enough.
    vec3 n = normalize(mat3(uView) * (mat3(model) * aNormal));
    vec3 base = iEmission.rgb + iAmbient.rgb * uSceneAmbient.rgb;
    vec3 front = base;
#ifdef TWO_SIDED
    vec3 back = base;
#endif
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l = uLightPos[i] - eye.xyz;
        float d = length(l);
        l /= max(d, 1e-6);
        float k = uLightAtten[i].x + uLightAtten[i].y * d + uLightAtten[i].z * d * d;
        float att = 1.0 / max(k, 1e-6);
        if (uSpotCos[i] > -1.5 && dot(-l, uSpotDir[i]) < uSpotCos[i]) att = 0.0;
        vec3 ambient = iAmbient.rgb * uLightAmbient[i].rgb;
        vec3 diffuse = iDiffuse.rgb * uLightDiffuse[i].rgb;
        float facing = dot(n, l);
        front += att * (ambient + diffuse * max(facing, 0.0));
#ifdef TWO_SIDED
        back += att * (ambient + diffuse * max(-facing, 0.0));
#endif
    }
    vFront = vec4(min(front, vec3(1.0)), iDiffuse.a);
#ifdef TWO_SIDED
    vBack = min(back, vec3(1.0));
#endif
#ifdef TEXTURED
    vUv = aUv * iUvScale;
#endif
    gl_Position = uProj * eye;
}
)";

const char* SurfaceFragment = R"(
in vec4 vFront;
#ifdef TWO_SIDED
in vec3 vBack;
#endif
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
out vec4 fragColor;
void main()
{
#ifdef TWO_SIDED
    vec4 colour = gl_FrontFacing ? vFront : vec4(vBack, vFront.a);
#else
    vec4 colour = vFront;
#endif
#ifdef TEXTURED
    colour *= texture(uTexture, vUv);
#endif
    fragColor = colour;
}
)";

// Shadows need only where the geometry lands on the plane.
const char* ShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uViewProj;
uniform mat4 uShadow;
void main() { gl_Position = uViewProj * (uShadow * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0))); }
)";

const char* ShadowFragment = R"(#version 330 core
uniform vec4 uShadowColor;
out vec4 fragColor;
void main() { fragColor = uShadowColor; }
)";

const char* SkyVertex = R"(#version 330 core
layout(location = 0) in vec3 aDir;
layout(location = 1) in vec4 aColour;
uniform mat4 uProj;
uniform mat3 uRot;
uniform float uDistance;
out vec4 vColour;
void main()
{
    vColour = aColour;
    gl_Position = (uProj * vec4(uRot * aDir * uDistance, 1.0)).xyww;
}
)";

const char* SkyFragment = R"(#version 330 core
in vec4 vColour;
out vec4 fragColor;
void main() { fragColor = vColour; }
)";

const char* ParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPosSize;
layout(location = 2) in vec4 aColour;
uniform mat4 uView;
uniform mat4 uProj;
out vec2 vCorner;
out vec4 vColour;
void main()
{
    vec4 eye = uView * vec4(aPosSize.xyz, 1.0);
    eye.xy += aCorner * aPosSize.w;
    vCorner = aCorner * 2.0;
    vColour = aColour;
    gl_Position = uProj * eye;
}
)";

const char* ParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColour;
out vec4 fragColor;
void main()
{
    float r = dot(vCorner, vCorner);
    if (r > 1.0) discard;
    float glow = (1.0 - r) * vColour.a;
    fragColor = vec4(vColour.rgb * glow, 1.0);
}
)";

// Most particles are drawn as points: a software GL sets up a point as one square, cheaper than
// any triangle, and the square wastes less than the triangle round the same glow. A particle
// seen larger than the largest point, or reaching over the picture's edge (a point is dropped
// whole when its middle leaves the picture), is drawn as a triangle instead.
const char* PointVertex = R"(#version 330 core
layout(location = 1) in vec4 aPosSize;
layout(location = 2) in vec4 aColour;
uniform mat4 uView;
uniform mat4 uProj;
uniform float uPixels;
flat out vec4 vColour;
void main()
{
    vec4 eye = uView * vec4(aPosSize.xyz, 1.0);
    gl_PointSize = aPosSize.w * uPixels / -eye.z;
    vColour = aColour;
    gl_Position = uProj * eye;
}
)";

const char* PointFragment = R"(#version 330 core
flat in vec4 vColour;
out vec4 fragColor;
void main()
{
    vec2 c = gl_PointCoord * 2.0 - 1.0;
    float r = dot(c, c);
    if (r > 1.0) discard;
    float glow = (1.0 - r) * vColour.a;
    fragColor = vec4(vColour.rgb * glow, 1.0);
}
)";

struct TInstance {
    float M[16];
    float Ambient[4];
    float Diffuse[4];
    float Emission[4];
    float UvScale[2];
};
static_assert(sizeof(TInstance) == 30 * sizeof(float), "instance layout is tightly packed");

enum class TCategory { Shape, Mesh };

void Copy4(float* out, const glm::vec4& v) { std::memcpy(out, glm::value_ptr(v), 4 * sizeof(float)); }

} // namespace

namespace {

// One level of detail of a shape: ranges of its index buffer. A level is drawn while the shape's
// bounding sphere is at most UpTo pixels in radius on the picture; the full shape has no bound.
// Coarser levels merge corners less than three pixels apart on the picture, so they look alike.
struct TDetail {
    float UpTo = std::numeric_limits<float>::infinity();
    std::vector<std::pair<GLuint, GLuint>> Parts;  // first index and count, one per mesh part
    // The whole shape for the shadow pass: every triangle once, its corners welded by position
    // alone (a shadow needs nothing else), so each corner is transformed once.
    GLuint ShadowFirst = 0;
    GLsizei ShadowCount = 0;
    // Every edge of the level is shared by two of its faces, wound each way once, and the faces
    // look outward: from outside, only front faces can show, so back faces need not be drawn.
    bool Closed = false;
    // Every edge of the level's shadow triangles is run as often one way as the other, as in any
    // closed surface, folded or doubled as a coarse level may be: a line from the light that
    // meets such a surface goes in through a face as often as out through one, so the faces
    // turned towards the light alone cover the whole shadow.
    bool ShadowBalanced = false;
};

} // namespace

struct TRenderer::TGeometry {
    GLuint Vao = 0;
    GLuint Vbo = 0;
    GLuint Ibo = 0;
    std::vector<TDetail> Details;  // the full shape first, then ever coarser ones
    glm::vec3 Centre{0.0f};   // a sphere round every vertex, for culling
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
    int ShadowPlane = -1;   // index of the shadow plane this item is, or -1
    uint32_t Casts = 0;     // bit k: casts a shadow on shadow plane k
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

namespace {

struct TBatch {
    const TDrawItem* First = nullptr;   // draw state and geometry of the whole batch
    std::size_t Offset = 0;             // first instance in the frame's instance buffer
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
    glm::mat4 Projection{1.0f};   // squashes geometry onto the plane from the light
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

} // namespace

namespace {

// One kind of the surface program and where its uniforms are.
struct TSurfaceProgram {
    GLuint Id = 0;
    GLint View = -1, Proj = -1, SceneAmbient = -1, LightCount = -1, LightPos = -1, LightAmbient = -1,
          LightDiffuse = -1, LightAtten = -1, SpotDir = -1, SpotCos = -1, Texture = -1;
};

// The kind of surface program for a draw with or without a texture, showing one side or both.
std::size_t SurfaceKind(bool textured, bool twoSided) { return (textured ? 1u : 0u) + (twoSided ? 2u : 0u); }

} // namespace

struct TRenderer::TState {
    std::array<TSurfaceProgram, 4> Surfaces;  // by SurfaceKind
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
    std::size_t ParticleRoom = 0;  // vertices the particle buffer holds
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
    std::vector<TWalk> Walk;
};

// --- setup ------------------------------------------------------------------------------------

TRenderer::TRenderer() : S(std::make_unique<TState>()) {}

TRenderer::~TRenderer() = default;

namespace {

bool Compile(QOpenGLFunctions_3_3_Core& gl, GLenum type, const char* source, const char* name, GLuint& out,
             std::string& error)
{
    const GLuint shader = gl.glCreateShader(type);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint ok = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        gl.glGetShaderInfoLog(shader, length, nullptr, log.data());
        std::fprintf(stderr, "scene: the %s shader did not compile:\n%s\n", name, log.c_str());
        error = std::string("the ") + name + " shader did not compile";
        gl.glDeleteShader(shader);
        return false;
    }
    out = shader;
    return true;
}

GLuint Link(QOpenGLFunctions_3_3_Core& gl, const char* vs, const char* fs, const char* name, std::string& error)
{
    GLuint v = 0, f = 0;
    if (!Compile(gl, GL_VERTEX_SHADER, vs, name, v, error)) return 0;
    if (!Compile(gl, GL_FRAGMENT_SHADER, fs, name, f, error)) {
        gl.glDeleteShader(v);
        return 0;
    }
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, v);
    gl.glAttachShader(program, f);
    gl.glLinkProgram(program);
    gl.glDeleteShader(v);
    gl.glDeleteShader(f);
    GLint ok = GL_FALSE;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        gl.glGetProgramInfoLog(program, length, nullptr, log.data());
        std::fprintf(stderr, "scene: the %s shader program did not link:\n%s\n", name, log.c_str());
        error = std::string("the ") + name + " shader program did not link";
        gl.glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Interleaved position (3), normal (3), texture coordinate (2); every level's indices in I.
struct TVertexData {
    std::vector<float> V;
    std::vector<uint32_t> I;
    std::vector<TDetail> Details;
    void Add(const glm::vec3& p, const glm::vec3& n, float u, float v)
    {
        V.insert(V.end(), {p.x, p.y, p.z, n.x, n.y, n.z, u, v});
    }
    uint32_t Count() const { return static_cast<uint32_t>(V.size() / 8); }
};

TVertexData MakeCube()
{
    TVertexData d;
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        const uint32_t base = d.Count();
        const glm::vec3 n = f[0], u = f[1], v = f[2];
        d.Add(n * 0.5f - u * 0.5f - v * 0.5f, n, 0, 0);
        d.Add(n * 0.5f + u * 0.5f - v * 0.5f, n, 1, 0);
        d.Add(n * 0.5f + u * 0.5f + v * 0.5f, n, 1, 1);
        d.Add(n * 0.5f - u * 0.5f + v * 0.5f, n, 0, 1);
        d.I.insert(d.I.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return d;
}

// Appends a unit sphere of that many slices and stacks; returns its first index and count.
std::pair<GLuint, GLuint> AppendSphere(TVertexData& d, int slices, int stacks)
{
    const float pi = 3.14159265f;
    const uint32_t base = d.Count();
    const auto first = static_cast<GLuint>(d.I.size());
    for (int i = 0; i <= stacks; ++i) {
        const float lat = -pi / 2 + pi * static_cast<float>(i) / static_cast<float>(stacks);
        for (int j = 0; j <= slices; ++j) {
            const float a = 2 * pi * static_cast<float>(j) / static_cast<float>(slices);
            const glm::vec3 p(std::cos(lat) * std::cos(a), std::sin(lat), -std::cos(lat) * std::sin(a));
            d.Add(p, p, static_cast<float>(j) / static_cast<float>(slices), static_cast<float>(i) / static_cast<float>(stacks));
        }
    }
    const uint32_t row = static_cast<uint32_t>(slices + 1);
    for (uint32_t i = 0; i < static_cast<uint32_t>(stacks); ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(slices); ++j) {
            const uint32_t a = base + i * row + j, b = a + 1, c = a + row + 1, e = a + row;
            d.I.insert(d.I.end(), {a, b, c, a, c, e});
        }
    return {first, static_cast<GLuint>(d.I.size()) - first};
}

// A sphere drawn smaller on the picture needs fewer faces; texture seams stay where they were.
TVertexData MakeSphere()
{
    TVertexData d;
    const struct {
        int Slices, Stacks;
        float UpTo;
    } levels[] = {{24, 16, std::numeric_limits<float>::infinity()}, {12, 8, 24.0f}, {8, 6, 8.0f}};
    for (const auto& l : levels) {
        TDetail detail;
        detail.UpTo = l.UpTo;
        detail.Parts.push_back(AppendSphere(d, l.Slices, l.Stacks));
        d.Details.push_back(detail);
    }
    return d;
}

TVertexData MakePlane()
{
    TVertexData d;
    const glm::vec3 n(0, 0, 1);
    d.Add({-0.5f, -0.5f, 0}, n, 0, 0);
    d.Add({0.5f, -0.5f, 0}, n, 1, 0);
    d.Add({0.5f, 0.5f, 0}, n, 1, 1);
    d.Add({-0.5f, 0.5f, 0}, n, 0, 1);
    d.I = {0, 1, 2, 0, 2, 3};
    return d;
}

// Keys of a vertex's first `floats` components, compared bit for bit.
template <std::size_t N>
std::array<uint32_t, N> VertexKey(const float* v)
{
    std::array<uint32_t, N> key;
    std::memcpy(key.data(), v, N * sizeof(float));
    return key;
}

// Merges vertices that agree in every component, so a vertex shared by several triangles is
// transformed once. Importers hand over three vertices per triangle; the picture is the same.
void Weld(TVertexData& d)
{
    std::map<std::array<uint32_t, 8>, uint32_t> seen;
    std::vector<uint32_t> remap(d.Count());
    std::vector<float> welded;
    welded.reserve(d.V.size());
    for (uint32_t i = 0; i < d.Count(); ++i) {
        const auto [it, added] = seen.try_emplace(VertexKey<8>(&d.V[i * 8]), static_cast<uint32_t>(welded.size() / 8));
        if (added) welded.insert(welded.end(), d.V.begin() + i * 8, d.V.begin() + i * 8 + 8);
        remap[i] = it->second;
    }
    for (uint32_t& i : d.I) i = remap[i];
    d.V = std::move(welded);
}

// Whether triangles over corners welded by position enclose a volume with their fronts outward:
// each edge is run once in each direction, and the enclosed volume is positive.
bool IsClosedOutward(const TVertexData& d, const std::vector<uint32_t>& triangles)
{
    if (triangles.empty()) return false;
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    double volume = 0.0;
    auto at = [&](uint32_t i) { return glm::dvec3(d.V[i * 8], d.V[i * 8 + 1], d.V[i * 8 + 2]); };
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const uint32_t c[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
        for (int k = 0; k < 3; ++k)
            if (++edges[{c[k], c[(k + 1) % 3]}] > 1) return false;
        volume += glm::dot(at(c[0]), glm::cross(at(c[1]), at(c[2])));
    }
    for (const auto& [edge, count] : edges)
        if (!edges.contains({edge.second, edge.first})) return false;
    return volume > 0.0;
}

// Whether every edge of the triangles (degenerate ones left out) is run as often each way.
bool IsBalanced(const std::vector<uint32_t>& triangles)
{
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const uint32_t c[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = c[k], b = c[(k + 1) % 3];
            // One count per undirected edge: up one way, down the other.
            if (a < b) ++edges[{a, b}];
            else --edges[{b, a}];
        }
    }
    if (edges.empty()) return false;
    for (const auto& [edge, count] : edges)
        if (count != 0) return false;
    return true;
}

// Appends the shadow indices of every level: all its parts' triangles, corners welded by position.
void AddShadowIndices(TVertexData& d)
{
    for (TDetail& detail : d.Details) {
        std::map<std::array<uint32_t, 3>, uint32_t> byPosition;
        std::vector<uint32_t> shadow;
        for (const auto& [first, count] : detail.Parts)
            for (std::size_t k = first; k < static_cast<std::size_t>(first) + count; ++k) {
                const uint32_t i = d.I[k];
                shadow.push_back(byPosition.try_emplace(VertexKey<3>(&d.V[i * 8]), i).first->second);
            }
        detail.Closed = IsClosedOutward(d, shadow);
        detail.ShadowBalanced = IsBalanced(shadow);
        detail.ShadowFirst = static_cast<GLuint>(d.I.size());
        detail.ShadowCount = static_cast<GLsizei>(shadow.size());
        d.I.insert(d.I.end(), shadow.begin(), shadow.end());
    }
}

// The whole of I as the one part of the one level.
void OneLevel(TVertexData& d)
{
    if (!d.Details.empty()) return;
    TDetail detail;
    detail.Parts.push_back({0, static_cast<GLuint>(d.I.size())});
    d.Details.push_back(detail);
}

// Coarser levels of the full shape by merging corners that share a cell of a grid laid over it
// (n cells along its longest side): triangles whose corners merge vanish, the rest keep their
// winding. A merged corner stands at the middle of the corners it stands for, with their mean
// texture coordinate and a normal made from the faces around it. A level is kept only when it
// saves at least a quarter of the triangles of the last kept one and still has some.
void AddCoarseLevels(TVertexData& d)
{
    const TDetail full = d.Details.front();
    std::size_t lastTriangles = 0;
    for (const auto& part : full.Parts) lastTriangles += part.second / 3;
    const uint32_t count = d.Count();
    if (count == 0) return;
    glm::vec3 lo(d.V[0], d.V[1], d.V[2]), hi = lo;
    for (uint32_t i = 0; i < count; ++i) {
        const glm::vec3 p(d.V[i * 8], d.V[i * 8 + 1], d.V[i * 8 + 2]);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    if (!(extent > 0.0f)) return;

    // A cell spans at most 2r/n of a shape r pixels in radius: at most three pixels while
    // r <= 1.5 n.
    for (const int n : {16, 8, 4, 3}) {
        const float cell = extent / static_cast<float>(n);
        std::map<std::array<int, 3>, uint32_t> cells;
        std::vector<uint32_t> cluster(count);
        std::vector<glm::vec3> sumPos;
        std::vector<glm::vec2> sumUv;
        std::vector<float> members;
        for (uint32_t i = 0; i < count; ++i) {
            const float* v = &d.V[i * 8];
            std::array<int, 3> key;
            for (int k = 0; k < 3; ++k)
                key[static_cast<std::size_t>(k)] =
                    std::min(n - 1, static_cast<int>((v[k] - lo[k]) / cell));
            const auto [it, added] = cells.try_emplace(key, static_cast<uint32_t>(sumPos.size()));
            if (added) {
                sumPos.emplace_back(0.0f);
                sumUv.emplace_back(0.0f);
                members.push_back(0.0f);
            }
            cluster[i] = it->second;
            sumPos[it->second] += glm::vec3(v[0], v[1], v[2]);
            sumUv[it->second] += glm::vec2(v[6], v[7]);
            members[it->second] += 1.0f;
        }
        std::vector<glm::vec3> pos(sumPos.size());
        for (std::size_t c = 0; c < pos.size(); ++c) pos[c] = sumPos[c] / members[c];

        TDetail detail;
        detail.UpTo = 1.5f * static_cast<float>(n);
        std::vector<uint32_t> indices;
        std::vector<glm::vec3> normals(pos.size(), glm::vec3(0.0f));
        std::size_t triangles = 0;
        for (const auto& [first, size] : full.Parts) {
            const auto start = static_cast<GLuint>(indices.size());
            std::set<std::array<uint32_t, 3>> seen;
            for (std::size_t k = first; k + 2 < static_cast<std::size_t>(first) + size; k += 3) {
                std::array<uint32_t, 3> t{cluster[d.I[k]], cluster[d.I[k + 1]], cluster[d.I[k + 2]]};
                if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
                std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
                if (!seen.insert(t).second) continue;
                const glm::vec3 face = glm::cross(pos[t[1]] - pos[t[0]], pos[t[2]] - pos[t[0]]);
                for (uint32_t c : t) normals[c] += face;
                indices.insert(indices.end(), t.begin(), t.end());
            }
            detail.Parts.push_back({start, static_cast<GLuint>(indices.size()) - start});
            triangles += (indices.size() - start) / 3;
        }
        if (triangles == 0 || triangles * 4 > lastTriangles * 3) continue;
        lastTriangles = triangles;

        const uint32_t base = d.Count();
        for (std::size_t c = 0; c < pos.size(); ++c) {
            const float len = glm::length(normals[c]);
            d.Add(pos[c], len > 1e-12f ? normals[c] / len : glm::vec3(0, 1, 0), sumUv[c].x / members[c],
                  sumUv[c].y / members[c]);
        }
        const auto offset = static_cast<GLuint>(d.I.size());
        for (uint32_t i : indices) d.I.push_back(base + i);
        for (auto& part : detail.Parts) part.first += offset;
        d.Details.push_back(detail);
    }
}

void Bound(const TVertexData& d, glm::vec3& centre, float& radius)
{
    glm::vec3 lo(0.0f), hi(0.0f);
    for (std::size_t i = 0; i + 7 < d.V.size(); i += 8) {
        const glm::vec3 p(d.V[i], d.V[i + 1], d.V[i + 2]);
        lo = i == 0 ? p : glm::min(lo, p);
        hi = i == 0 ? p : glm::max(hi, p);
    }
    centre = (lo + hi) * 0.5f;
    radius = 0.0f;
    for (std::size_t i = 0; i + 7 < d.V.size(); i += 8)
        radius = std::max(radius, glm::length(glm::vec3(d.V[i], d.V[i + 1], d.V[i + 2]) - centre));
}

TVertexData FromMesh(const TMeshData& mesh)
{
    TVertexData d;
    const std::size_t n = mesh.VertexCount();
    std::vector<glm::vec3> normals(n, glm::vec3(0.0f));
    if (mesh.Normals.size() == n * 3) {
        for (std::size_t i = 0; i < n; ++i)
            normals[i] = glm::vec3(mesh.Normals[i * 3], mesh.Normals[i * 3 + 1], mesh.Normals[i * 3 + 2]);
    } else {
        // No normals in the file: smooth ones from the faces around each vertex.
        auto pos = [&](uint32_t i) {
            return glm::vec3(mesh.Positions[i * 3], mesh.Positions[i * 3 + 1], mesh.Positions[i * 3 + 2]);
        };
        for (std::size_t t = 0; t + 2 < mesh.Indices.size(); t += 3) {
            const uint32_t a = mesh.Indices[t], b = mesh.Indices[t + 1], c = mesh.Indices[t + 2];
            const glm::vec3 fn = glm::cross(pos(b) - pos(a), pos(c) - pos(a));
            normals[a] += fn;
            normals[b] += fn;
            normals[c] += fn;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const float len = glm::length(normals[i]);
        const glm::vec3 nn = len > 1e-12f ? normals[i] / len : glm::vec3(0, 1, 0);
        const bool hasUv = mesh.Uvs.size() == n * 2;
        d.Add(glm::vec3(mesh.Positions[i * 3], mesh.Positions[i * 3 + 1], mesh.Positions[i * 3 + 2]), nn,
              hasUv ? mesh.Uvs[i * 2] : 0.0f, hasUv ? mesh.Uvs[i * 2 + 1] : 0.0f);
    }
    d.I = mesh.Indices;
    Weld(d);
    if (mesh.Parts.empty()) {
        OneLevel(d);
    } else {
        TDetail detail;
        for (const TMeshPart& p : mesh.Parts) detail.Parts.push_back({p.FirstIndex, p.IndexCount});
        d.Details.push_back(detail);
    }
    AddCoarseLevels(d);
    AddShadowIndices(d);
    return d;
}

} // namespace

namespace {
// The per-instance attributes (locations 3 to 10) of the surface program, read from the instance
// buffer starting at instance `first`.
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
} // namespace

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
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                    indices.data(), GL_STATIC_DRAW);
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
    bool linked = true;
    for (const bool twoSided : {false, true}) {
        for (const bool textured : {false, true}) {
            const std::string defines = std::string("#version 330 core\n") + (twoSided ? "#define TWO_SIDED\n" : "")
                + (textured ? "#define TEXTURED\n" : "");
            const std::string vs = defines + SurfaceVertex, fs = defines + SurfaceFragment;
            TSurfaceProgram& p = S->Surfaces[SurfaceKind(textured, twoSided)];
            p.Id = linked ? Link(*this, vs.c_str(), fs.c_str(), "surface", error) : 0;
            linked = p.Id != 0;
            if (!linked) continue;
            auto u = [&](const char* name) { return glGetUniformLocation(p.Id, name); };
            p.View = u("uView");
            p.Proj = u("uProj");
            p.SceneAmbient = u("uSceneAmbient");
            p.LightCount = u("uLightCount");
            p.LightPos = u("uLightPos");
            p.LightAmbient = u("uLightAmbient");
            p.LightDiffuse = u("uLightDiffuse");
            p.LightAtten = u("uLightAtten");
            p.SpotDir = u("uSpotDir");
            p.SpotCos = u("uSpotCos");
            p.Texture = u("uTexture");
        }
    }
    S->Shadow = linked ? Link(*this, ShadowVertex, ShadowFragment, "shadow", error) : 0;
    S->Sky = S->Shadow ? Link(*this, SkyVertex, SkyFragment, "sky", error) : 0;
    S->Particle = S->Sky ? Link(*this, ParticleVertex, ParticleFragment, "particle", error) : 0;
    S->Point = S->Particle ? Link(*this, PointVertex, PointFragment, "point particle", error) : 0;
    if (!S->Point) {
        Release();
        return false;
    }
    S->ShadowU = {glGetUniformLocation(S->Shadow, "uViewProj"), glGetUniformLocation(S->Shadow, "uShadow"),
                  glGetUniformLocation(S->Shadow, "uShadowColor")};
    S->SkyU = {glGetUniformLocation(S->Sky, "uProj"), glGetUniformLocation(S->Sky, "uRot"),
               glGetUniformLocation(S->Sky, "uDistance")};
    S->PartU = {glGetUniformLocation(S->Particle, "uView"), glGetUniformLocation(S->Particle, "uProj")};
    S->PointU = {glGetUniformLocation(S->Point, "uView"), glGetUniformLocation(S->Point, "uProj"),
                 glGetUniformLocation(S->Point, "uPixels")};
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
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));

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
    const bool anyProgram = std::any_of(S->Surfaces.begin(), S->Surfaces.end(),
                                        [](const TSurfaceProgram& p) { return p.Id != 0; });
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

// --- collecting -------------------------------------------------------------------------------

namespace {

void FillInstance(TInstance& inst, const glm::mat4& model, const glm::vec4& ambient, const glm::vec4& diffuse,
                  const glm::vec4& emission, const glm::vec2& uvScale)
{
    std::memcpy(inst.M, glm::value_ptr(model), sizeof(inst.M));
    Copy4(inst.Ambient, ambient);
    Copy4(inst.Diffuse, diffuse);
    Copy4(inst.Emission, emission);
    inst.UvScale[0] = uvScale.x;
    inst.UvScale[1] = uvScale.y;
}

// The sky's rings: for each elevation step a colour, between the bands' edges and the poles.
void AppendSky(const TSkyDome& dome, std::vector<float>& out)
{
    struct TRing {
        float Angle;
        glm::vec4 Colour;
    };
    std::vector<TSkyBand> bands = dome.Bands;
    std::sort(bands.begin(), bands.end(), [](const TSkyBand& a, const TSkyBand& b) { return a.StartAngle < b.StartAngle; });
    std::vector<TRing> rings;
    int slices = 24;
    for (const TSkyBand& b : bands) {
        const int stacks = std::max(1, b.Stacks);
        slices = std::max(slices, std::max(3, b.Slices));
        for (int i = 0; i <= stacks; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(stacks);
            rings.push_back({b.StartAngle + (b.StopAngle - b.StartAngle) * t, b.StartColor + (b.StopColor - b.StartColor) * t});
        }
    }
    if (rings.empty()) return;
    if (rings.front().Angle > -90.0f) rings.insert(rings.begin(), {-90.0f, rings.front().Colour});
    if (rings.back().Angle < 90.0f) rings.push_back({90.0f, rings.back().Colour});
    auto dir = [](float elevation, float azimuth) {
        const float e = glm::radians(elevation), a = glm::radians(azimuth);
        // The zenith is the dome's local -Z.
        return glm::vec3(std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), -std::sin(e));
    };
    auto vertex = [&](float elevation, float azimuth, const glm::vec4& c) {
        const glm::vec3 d = dir(elevation, azimuth);
        out.insert(out.end(), {d.x, d.y, d.z, c.r, c.g, c.b, c.a});
    };
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        const TRing& lo = rings[r];
        const TRing& hi = rings[r + 1];
        if (hi.Angle <= lo.Angle) continue;
        for (int j = 0; j < slices; ++j) {
            const float a0 = 360.0f * static_cast<float>(j) / static_cast<float>(slices);
            const float a1 = 360.0f * static_cast<float>(j + 1) / static_cast<float>(slices);
            vertex(lo.Angle, a0, lo.Colour);
            vertex(lo.Angle, a1, lo.Colour);
            vertex(hi.Angle, a1, hi.Colour);
            vertex(lo.Angle, a0, lo.Colour);
            vertex(hi.Angle, a1, hi.Colour);
            vertex(hi.Angle, a0, hi.Colour);
        }
    }
}

// Flattens geometry onto the plane n.x = d from a point light at l.
glm::mat4 PlanarShadow(const glm::vec3& n, float d, const glm::vec3& l)
{
    const glm::vec4 plane(n, -d);
    const glm::vec4 light(l, 1.0f);
    const float dot = glm::dot(plane, light);
    glm::mat4 m(0.0f);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) m[col][row] = (row == col ? dot : 0.0f) - light[row] * plane[col];
    return m;
}

} // namespace

void TRenderer::Collect(TScene& scene, const glm::mat4& view, float pixelsAtUnitDepth)
{
    TState& s = *S;
    s.Items.clear();
    s.Lights.clear();
    s.Shadows.clear();
    s.Skies.clear();
    s.SkyVertices.clear();
    const TMaterialLibrary& library = scene.Materials();
    const glm::vec3 eye(glm::inverse(view)[3]);
    const float nearPlane = scene.Camera() ? std::max(scene.Camera()->NearPlane, 0.0f) : 0.0f;

    auto resolve = [&](const TMaterialObject& o) -> const TMaterial& {
        if (!o.LibMaterialName.empty())
            if (const TMaterial* m = library.Find(o.LibMaterialName)) return *m;
        return o.Material;
    };
    auto pick = [](const TGeometry& geom, float radius) -> const TDetail& {
        for (auto it = geom.Details.rbegin(); it != geom.Details.rend(); ++it)
            if (radius <= it->UpTo) return *it;
        return geom.Details.front();
    };
    // The levels of detail for a shape at that placement, by its radius on the picture: the
    // colour's, and the shadow's, which is flat and half as dark and so may stray twice as far.
    struct TLevels {
        const TDetail* Colour;
        const TDetail* Shadow;
        bool SubPixel;
    };
    auto detailFor = [&](const TGeometry& geom, const glm::mat4& model, glm::vec4& sphere) {
        const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                      glm::length(glm::vec3(model[2]))});
        sphere = glm::vec4(glm::vec3(model * glm::vec4(geom.Centre, 1.0f)), geom.Radius * scale);
        const float depth = -(view * glm::vec4(glm::vec3(sphere), 1.0f)).z;
        const float radius = depth > sphere.w ? sphere.w * pixelsAtUnitDepth / depth
                                              : std::numeric_limits<float>::infinity();
        return TLevels{&pick(geom, radius), &pick(geom, radius * 0.5f), radius < 0.5f};
    };
    // One draw item for part `part` of the shape; none when that part has no triangles at this level.
    auto add = [&](const TSceneObject& obj, TGeometry* geom, const TLevels& levels, const glm::vec4& sphere,
                   std::size_t part, const TMaterial& mat, const glm::vec4& amb, const glm::vec4& dif,
                   const glm::vec4& em, const glm::mat4& model, const glm::vec2& uvScale,
                   TCategory category) -> TDrawItem* {
        const TDetail& detail = *levels.Colour;
        if (part >= detail.Parts.size() || detail.Parts[part].second == 0) return nullptr;
        TDrawItem item;
        item.Geom = geom;
        item.First = detail.Parts[part].first;
        item.Count = detail.Parts[part].second;
        item.ShadowFirst = levels.Shadow->ShadowFirst;
        item.ShadowCount = levels.Shadow->ShadowCount;
        item.Texture = TextureFor(mat.Texture);
        item.Blend = mat.Blending;
        item.Cull = mat.FaceCulling;
        // A closed opaque shape wholly beyond the near plane and not mirrored shows only its fronts.
        if (!item.Cull && detail.Closed && mat.Blending == TBlendMode::Opaque
            && -(view * glm::vec4(glm::vec3(sphere), 1.0f)).z - sphere.w > nearPlane
            && glm::determinant(glm::mat3(model)) > 0.0f)
            item.Cull = true;
        item.ShadowClosed = levels.Shadow->ShadowBalanced && glm::determinant(glm::mat3(model)) > 0.0f;
        item.SubPixel = levels.SubPixel;
        item.Category = category;
        item.Object = &obj;
        item.Depth = -(view * model[3]).z;
        item.Sphere = sphere;
        FillInstance(item.Inst, model, amb, dif, em, uvScale * mat.TextureScale);
        s.Items.push_back(item);
        return &s.Items.back();
    };
    auto addShape = [&](const TSceneObject& obj, TGeometry* geom, const TMaterial& mat, const glm::mat4& model,
                        const glm::vec2& uvScale) -> TDrawItem* {
        glm::vec4 sphere;
        const TLevels levels = detailFor(*geom, model, sphere);
        return add(obj, geom, levels, sphere, 0, mat, mat.Ambient, mat.Diffuse, mat.Emission, model, uvScale,
                   TCategory::Shape);
    };
    auto addMesh = [&](const TSceneObject& obj, const TFreeForm& form, const glm::mat4& model) {
        const std::shared_ptr<const TMeshData>& mesh = form.MeshData();
        if (!mesh || mesh->Empty()) return;
        TGeometry* g = MeshGeometry(mesh);
        const TMaterial& m = form.Material;
        glm::vec4 sphere;
        const TLevels levels = detailFor(*g, model, sphere);
        if (mesh->Parts.empty()) {
            add(obj, g, levels, sphere, 0, m, m.Ambient, m.Diffuse, m.Emission, model, glm::vec2(1.0f),
                TCategory::Mesh);
            return;
        }
        bool first = true;
        for (std::size_t k = 0; k < mesh->Parts.size(); ++k) {
            const TMeshPart& p = mesh->Parts[k];
            auto pick = [](bool own, const glm::vec4& mine, const std::array<float, 4>& file) {
                return own ? mine : glm::vec4(file[0], file[1], file[2], file[3]);
            };
            TDrawItem* item = add(obj, g, levels, sphere, k, m, pick(form.OwnAmbient, m.Ambient, p.Ambient),
                                  pick(form.OwnDiffuse, m.Diffuse, p.Diffuse),
                                  pick(form.OwnEmission, m.Emission, p.Emission), model, glm::vec2(1.0f),
                                  TCategory::Mesh);
            if (item) {
                item->ShadowWhole = first;
                first = false;
            }
        }
    };

    std::vector<TWalk>& stack = s.Walk;
    stack.clear();
    stack.push_back({&scene.Root(), glm::mat4(1.0f)});
    while (!stack.empty()) {
        const TWalk f = stack.back();
        stack.pop_back();
        const TSceneObject* obj = f.Obj;
        if (!obj->Visible) continue;
        const glm::mat4 m = f.Parent * obj->LocalMatrix();
        // Children go on the stack last-first so that they come off in tree order.
        const auto& kids = obj->Children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, m});

        if (auto* proxy = dynamic_cast<const TProxy*>(obj)) {
            if (const TFreeForm* master = proxy->Master()) addMesh(*obj, *master, m);
        } else if (auto* form = dynamic_cast<const TFreeForm*>(obj)) {
            addMesh(*obj, *form, m);
        } else if (auto* sphere = dynamic_cast<const TSphere*>(obj)) {
            addShape(*obj, &s.Sphere, resolve(*sphere), m * glm::scale(glm::mat4(1.0f), glm::vec3(sphere->Radius)),
                     glm::vec2(1.0f));
        } else if (auto* cube = dynamic_cast<const TCube*>(obj)) {
            addShape(*obj, &s.Cube, resolve(*cube),
                     m * glm::scale(glm::mat4(1.0f), glm::vec3(cube->CubeWidth, cube->CubeHeight, cube->CubeDepth)),
                     glm::vec2(1.0f));
        } else if (auto* plane = dynamic_cast<const TPlane*>(obj)) {
            TDrawItem& item = *addShape(*obj, &s.Plane, resolve(*plane),
                                        m * glm::scale(glm::mat4(1.0f), glm::vec3(plane->Width, plane->Height, 1.0f)),
                                        glm::vec2(plane->XTiles, plane->YTiles));
            if (auto* sp = dynamic_cast<const TShadowPlane*>(obj); sp && s.Shadows.size() < 32) {
                item.ShadowPlane = static_cast<int>(s.Shadows.size());
                TShadowJob job;
                job.Plane = sp;
                job.Colour = sp->ShadowColor;
                const TSceneObject* caster = sp->ShadowingObject.Get();
                const TLightSource* light = sp->ShadowedLight.Get();
                if (caster && light) {
                    const glm::vec3 normal = glm::normalize(glm::vec3(m[2]));
                    const glm::vec3 origin(m[3]);
                    const glm::vec3 lightPos = light->AbsolutePosition();
                    // A light under the plane casts nothing on it.
                    if (glm::dot(normal, lightPos - origin) > 1e-4f) {
                        job.Active = true;
                        job.Projection = PlanarShadow(normal, glm::dot(normal, origin), lightPos);
                        job.EyeOnLightSide = glm::dot(normal, eye - origin) >= 0.0f;
                    }
                }
                s.Shadows.push_back(job);
            }
        } else if (auto* light = dynamic_cast<const TLightSource*>(obj)) {
            if (light->Shining && s.Lights.size() < 4) {
                TLight l;
                l.Position = glm::vec3(view * m[3]);
                l.Ambient = light->Ambient;
                l.Diffuse = light->Diffuse;
                l.Atten = glm::vec3(light->ConstAttenuation, light->LinearAttenuation, light->QuadraticAttenuation);
                const glm::vec3 spot = glm::mat3(view) * (glm::mat3(m) * light->SpotDirection);
                l.SpotDir = glm::length(spot) > 1e-6f ? glm::normalize(spot) : glm::vec3(0, 0, -1);
                l.SpotCos = light->SpotCutOff >= 180.0f ? -2.0f : std::cos(glm::radians(light->SpotCutOff));
                s.Lights.push_back(l);
            }
        } else if (auto* sky = dynamic_cast<const TSkyDome*>(obj)) {
            TSkyJob job;
            glm::mat3 r(m);
            for (int c = 0; c < 3; ++c) r[c] = glm::length(r[c]) > 1e-9f ? glm::normalize(r[c]) : r[c];
            job.Rotation = r;
            job.First = s.SkyVertices.size() / 7;
            AppendSky(*sky, s.SkyVertices);
            job.Count = static_cast<GLsizei>(s.SkyVertices.size() / 7 - job.First);
            if (job.Count > 0) s.Skies.push_back(job);
        }
    }

    // Which shadow planes each item darkens: those whose casting node is one of its ancestors.
    for (std::size_t k = 0; k < s.Shadows.size(); ++k) {
        if (!s.Shadows[k].Active) continue;
        const TSceneObject* caster = s.Shadows[k].Plane->ShadowingObject.Get();
        for (TDrawItem& item : s.Items)
            if (item.ShadowPlane < 0 && item.ShadowWhole && item.Object->IsDescendantOf(caster)) item.Casts |= 1u << k;
    }
}

// --- batching ---------------------------------------------------------------------------------

namespace {

auto StateKey(const TDrawItem& i)
{
    return std::make_tuple(i.Geom, i.First, i.Count, i.Texture, static_cast<int>(i.Blend), i.Cull);
}

// Appends the instances of sorted items to the frame's buffer, one batch per run of equal state.
void MakeBatches(const std::vector<const TDrawItem*>& items, bool group, std::vector<TInstance>& instances,
                 std::vector<TBatch>& out)
{
    for (const TDrawItem* item : items) {
        if (group && !out.empty() && StateKey(*out.back().First) == StateKey(*item)) {
            ++out.back().Count;
        } else {
            out.push_back({item, instances.size(), 1});
        }
        instances.push_back(item->Inst);
    }
}

} // namespace

// --- drawing ----------------------------------------------------------------------------------

void TRenderer::Render(TScene& scene, unsigned fbo, int width, int height)
{
    Stats_ = TRenderStats();
    if (!Ready_ || width <= 0 || height <= 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    RenderTile(scene, width, height, 0, 0, width, height);
}

void TRenderer::RenderTile(TScene& scene, int fullWidth, int fullHeight, int x0, int y0, int w, int h)
{
    TState& s = *S;
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(scene.BackgroundColor.r, scene.BackgroundColor.g, scene.BackgroundColor.b, scene.BackgroundColor.a);
    glClearDepth(1.0);
    glClearStencil(0);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    TCamera* camera = scene.Camera();
    if (!camera) return;

    // This tile's share of the whole picture's projection.
    const glm::mat4 view = camera->ViewMatrix();
    glm::mat4 proj = camera->ProjectionMatrix(static_cast<float>(fullWidth) / static_cast<float>(fullHeight));
    // Levels of detail follow sizes on the whole picture, so that tiles of one picture agree.
    const float pixelsAtUnitDepth = proj[1][1] * static_cast<float>(fullHeight) * 0.5f;
    if (w != fullWidth || h != fullHeight) {
        const float l = -1.0f + 2.0f * static_cast<float>(x0) / static_cast<float>(fullWidth);
        const float r = -1.0f + 2.0f * static_cast<float>(x0 + w) / static_cast<float>(fullWidth);
        const float b = -1.0f + 2.0f * static_cast<float>(y0) / static_cast<float>(fullHeight);
        const float t = -1.0f + 2.0f * static_cast<float>(y0 + h) / static_cast<float>(fullHeight);
        glm::mat4 crop(1.0f);
        crop[0][0] = 2.0f / (r - l);
        crop[1][1] = 2.0f / (t - b);
        crop[3][0] = -(r + l) / (r - l);
        crop[3][1] = -(t + b) / (t - b);
        proj = crop * proj;
    }

    DropExpired();
    Collect(scene, view, pixelsAtUnitDepth);

    // Sort the items into the passes and lay their instances out in draw order.
    std::vector<const TDrawItem*> planes, opaque, transparent, additive;
    // Only what the tile's view can show is drawn; a cast shadow is tested where it falls.
    const glm::mat4 clip = proj * view;
    glm::vec4 frustum[6];
    for (int i = 0; i < 3; ++i) {
        frustum[i * 2] = glm::row(clip, 3) + glm::row(clip, i);
        frustum[i * 2 + 1] = glm::row(clip, 3) - glm::row(clip, i);
    }
    for (glm::vec4& f : frustum) f /= glm::length(glm::vec3(f));
    auto inView = [&](const glm::vec3& c, float r) {
        for (const glm::vec4& f : frustum)
            if (glm::dot(glm::vec3(f), c) + f.w < -r) return false;
        return true;
    };
    for (TDrawItem& item : s.Items) {
        for (std::size_t k = 0; k < s.Shadows.size(); ++k) {
            if (!(item.Casts & (1u << k))) continue;
            const glm::vec4 c = s.Shadows[k].Projection * glm::vec4(glm::vec3(item.Sphere), 1.0f);
            // A light far above squashes a sphere into a disc not much wider than itself; a
            // caster at or above the light's height throws its shadow off to infinity.
            if (!(c.w > 1e-6f) || !inView(glm::vec3(c) / c.w, item.Sphere.w * 4.0f + 0.5f)) item.Casts &= ~(1u << k);
        }
    }
    for (const TDrawItem& item : s.Items) {
        if (!inView(glm::vec3(item.Sphere), item.Sphere.w) || (item.SubPixel && item.ShadowPlane < 0)) continue;
        if (item.ShadowPlane >= 0) planes.push_back(&item);
        else if (item.Blend == TBlendMode::Opaque) opaque.push_back(&item);
        else if (item.Blend == TBlendMode::Transparency) transparent.push_back(&item);
        else additive.push_back(&item);
    }
    std::stable_sort(opaque.begin(), opaque.end(), [](const TDrawItem* a, const TDrawItem* b) {
        const auto ka = StateKey(*a), kb = StateKey(*b);
        return ka < kb || (ka == kb && a->Depth < b->Depth);
    });
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const TDrawItem* a, const TDrawItem* b) { return a->Depth > b->Depth; });
    std::stable_sort(additive.begin(), additive.end(),
                     [](const TDrawItem* a, const TDrawItem* b) { return StateKey(*a) < StateKey(*b); });
    s.Instances.clear();
    s.ShadowPlaneBatches.clear();
    s.Opaque.clear();
    s.Transparent.clear();
    s.Additive.clear();
    MakeBatches(planes, false, s.Instances, s.ShadowPlaneBatches);
    for (std::size_t k = 0; k < s.Shadows.size(); ++k) {
        if (!s.Shadows[k].Active) continue;
        std::vector<const TDrawItem*> casters;
        for (const TDrawItem& item : s.Items)
            if (item.Casts & (1u << k)) casters.push_back(&item);
        // A shadow is one flat colour: only the geometry matters for grouping, and each object
        // casts its whole shape at once.
        std::stable_sort(casters.begin(), casters.end(), [](const TDrawItem* a, const TDrawItem* b) {
            return std::tie(a->Geom, a->ShadowFirst, a->ShadowClosed)
                   < std::tie(b->Geom, b->ShadowFirst, b->ShadowClosed);
        });
        std::vector<TBatch>& batches = s.Shadows[k].Batches;
        for (const TDrawItem* item : casters) {
            if (!batches.empty() && batches.back().First->Geom == item->Geom
                && batches.back().First->ShadowFirst == item->ShadowFirst
                && batches.back().First->ShadowClosed == item->ShadowClosed)
                ++batches.back().Count;
            else
                batches.push_back({item, s.Instances.size(), 1});
            s.Instances.push_back(item->Inst);
        }
    }
    MakeBatches(opaque, true, s.Instances, s.Opaque);
    MakeBatches(transparent, false, s.Instances, s.Transparent);
    MakeBatches(additive, true, s.Instances, s.Additive);

    // The instance buffer only grows: a fresh buffer every frame costs the driver more than the copy.
    glBindBuffer(GL_ARRAY_BUFFER, s.InstanceVbo);
    const std::size_t bytes = s.Instances.size() * sizeof(TInstance);
    if (bytes > s.InstanceBytes) {
        s.InstanceBytes = std::max<std::size_t>(bytes + bytes / 2, 64 * sizeof(TInstance));
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.InstanceBytes), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), s.Instances.data());

    // The surface programs' per-frame uniforms.
    {
        const int n = static_cast<int>(s.Lights.size());
        glm::vec3 pos[4], atten[4], spot[4];
        glm::vec4 amb[4], dif[4];
        float cosines[4] = {-2, -2, -2, -2};
        for (int i = 0; i < n; ++i) {
            pos[i] = s.Lights[static_cast<std::size_t>(i)].Position;
            atten[i] = s.Lights[static_cast<std::size_t>(i)].Atten;
            spot[i] = s.Lights[static_cast<std::size_t>(i)].SpotDir;
            amb[i] = s.Lights[static_cast<std::size_t>(i)].Ambient;
            dif[i] = s.Lights[static_cast<std::size_t>(i)].Diffuse;
            cosines[i] = s.Lights[static_cast<std::size_t>(i)].SpotCos;
        }
        for (const TSurfaceProgram& p : s.Surfaces) {
            glUseProgram(p.Id);
            glUniformMatrix4fv(p.View, 1, GL_FALSE, glm::value_ptr(view));
            glUniformMatrix4fv(p.Proj, 1, GL_FALSE, glm::value_ptr(proj));
            glUniform4fv(p.SceneAmbient, 1, glm::value_ptr(scene.AmbientColor));
            glUniform1i(p.LightCount, n);
            if (n > 0) {
                glUniform3fv(p.LightPos, n, glm::value_ptr(pos[0]));
                glUniform3fv(p.LightAtten, n, glm::value_ptr(atten[0]));
                glUniform3fv(p.SpotDir, n, glm::value_ptr(spot[0]));
                glUniform4fv(p.LightAmbient, n, glm::value_ptr(amb[0]));
                glUniform4fv(p.LightDiffuse, n, glm::value_ptr(dif[0]));
                glUniform1fv(p.SpotCos, n, cosines);
            }
            if (p.Texture >= 0) glUniform1i(p.Texture, 0);
        }
    }
    glActiveTexture(GL_TEXTURE0);

    GLuint boundTexture = ~0u;
    GLuint usedProgram = ~0u;  // the surface program in use, ~0 while another program is
    auto drawBatch = [&](const TBatch& b, bool colourPass) {
        const TDrawItem& first = *b.First;
        glBindVertexArray(first.Geom->Vao);
        glBindBuffer(GL_ARRAY_BUFFER, s.InstanceVbo);
        PointInstances(*this, b.Offset);
        if (colourPass) {
            if (first.Cull) glEnable(GL_CULL_FACE);
            else glDisable(GL_CULL_FACE);
            const GLuint program = s.Surfaces[SurfaceKind(first.Texture != 0, !first.Cull)].Id;
            if (program != usedProgram) {
                glUseProgram(program);
                usedProgram = program;
            }
            if (first.Texture != 0 && first.Texture != boundTexture) {
                glBindTexture(GL_TEXTURE_2D, first.Texture);
                boundTexture = first.Texture;
            }
        }
        const GLuint from = colourPass ? first.First : first.ShadowFirst;
        const GLsizei count = colourPass ? static_cast<GLsizei>(first.Count) : first.ShadowCount;
        glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(static_cast<std::size_t>(from) * sizeof(uint32_t)),
                                b.Count);
        ++Stats_.DrawCalls;
        if (colourPass) {
            Stats_.Instances += b.Count;
            Stats_.Triangles += count / 3 * b.Count;
            if (first.Category == TCategory::Mesh) ++Stats_.MeshDrawCalls;
            else ++Stats_.ShapeDrawCalls;
        } else {
            ++Stats_.ShadowDrawCalls;
            Stats_.ShadowTriangles += count / 3 * b.Count;
        }
    };

    // The sky first, in every pixel, unlit: it stands at the far end of the depth range and
    // writes no depth, so everything drawn after it covers it, and it shows where nothing is.
    if (!s.Skies.empty()) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_STENCIL_TEST);
        glUseProgram(s.Sky);
        usedProgram = ~0u;
        glUniformMatrix4fv(s.SkyU.Proj, 1, GL_FALSE, glm::value_ptr(proj));
        const float nearPlane = std::max(camera->NearPlane, 1e-4f);
        const float farPlane = std::max(camera->DepthOfView, nearPlane * 2.0f);
        glUniform1f(s.SkyU.Distance, std::sqrt(nearPlane * farPlane));
        glBindVertexArray(s.SkyVao);
        glBindBuffer(GL_ARRAY_BUFFER, s.SkyVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.SkyVertices.size() * sizeof(float)),
                     s.SkyVertices.data(), GL_STREAM_DRAW);
        const glm::mat3 viewRot(view);
        for (const TSkyJob& job : s.Skies) {
            const glm::mat3 rot = viewRot * job.Rotation;
            glUniformMatrix3fv(s.SkyU.Rot, 1, GL_FALSE, glm::value_ptr(rot));
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(job.First), job.Count);
            ++Stats_.DrawCalls;
        }
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);

    // Opaque things first, nearest first within each batch, so that little is drawn twice.
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    for (const TBatch& b : s.Opaque) drawBatch(b, true);

    // Then the shadow planes, each marking the pixels where it shows with its own stencil value.
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    for (const TBatch& b : s.ShadowPlaneBatches) {
        glStencilFunc(GL_ALWAYS, b.First->ShadowPlane + 1, 0xFF);
        if (b.First->Blend != TBlendMode::Opaque) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, b.First->Blend == TBlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        drawBatch(b, true);
    }
    // A software GL draws the pixels of what it has been handed only once it is told to, on its
    // own threads: hand it the sky, the opaque things and the planes, the bulk of the pixels, now,
    // so that they are drawn while the shadows' corners are still being worked out here.
    glFlush();

    // Planar shadows: only on their plane's visible pixels, each pixel darkened once (the
    // stencil is cleared as it is darkened); what stands in front of the plane kept its pixels.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
    glUseProgram(s.Shadow);
    usedProgram = ~0u;
    const glm::mat4 viewProj = proj * view;
    glUniformMatrix4fv(s.ShadowU.ViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    for (std::size_t k = 0; k < s.Shadows.size(); ++k) {
        const TShadowJob& job = s.Shadows[k];
        if (!job.Active || job.Batches.empty()) continue;
        glStencilFunc(GL_EQUAL, static_cast<GLint>(k + 1), 0xFF);
        glUniformMatrix4fv(s.ShadowU.Shadow, 1, GL_FALSE, glm::value_ptr(job.Projection));
        glUniform4fv(s.ShadowU.Colour, 1, glm::value_ptr(job.Colour));
        glCullFace(job.EyeOnLightSide ? GL_BACK : GL_FRONT);
        for (const TBatch& b : job.Batches) {
            if (b.First->ShadowClosed) glEnable(GL_CULL_FACE);
            else glDisable(GL_CULL_FACE);
            drawBatch(b, false);
        }
    }
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const TBatch& b : s.Transparent) drawBatch(b, true);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (const TBatch& b : s.Additive) drawBatch(b, true);

    DrawParticles(scene, view, proj, pixelsAtUnitDepth, w, h);

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

void TRenderer::DrawParticles(TScene& scene, const glm::mat4& view, const glm::mat4& proj, float pixelsAtUnitDepth,
                              int width, int height)
{
    TState& s = *S;
    // Points first, one vertex each, then triangles, three vertices each; 10 floats a vertex.
    std::vector<float>& points = s.ParticleData;
    std::vector<float>& triangles = s.ParticleTriangles;
    points.clear();
    triangles.clear();
    const glm::mat4 clip = proj * view;
    for (const TFireManager* m : scene.FireManagers()) {
        for (const TFireManager::TParticle& p : m->Particles()) {
            const float t = p.Life > 0.0f ? std::clamp(p.Age / p.Life, 0.0f, 1.0f) : 1.0f;
            const glm::vec4 c = m->InnerColor + (m->OuterColor - m->InnerColor) * t;
            // The glow's diameter on the picture, and whether all of it lies inside the picture.
            const float depth = -(view * glm::vec4(p.Position, 1.0f)).z;
            const glm::vec4 at = clip * glm::vec4(p.Position, 1.0f);
            bool point = depth > 0.0f && at.w > 0.0f;
            if (point) {
                const float pixels = m->ParticleSize * pixelsAtUnitDepth / depth;
                point = pixels <= s.MaxPointSize && std::abs(at.x / at.w) + pixels / static_cast<float>(width) <= 1.0f
                    && std::abs(at.y / at.w) + pixels / static_cast<float>(height) <= 1.0f && std::abs(at.z) <= at.w;
            }
            if (point) {
                points.insert(points.end(), {p.Position.x, p.Position.y, p.Position.z, m->ParticleSize, c.r, c.g, c.b,
                                             c.a, 0.0f, 0.0f});
                continue;
            }
            // The glow is a disc of diameter ParticleSize; this triangle is the smallest that holds it.
            for (const auto& [x, y] : {std::pair{0.0f, 1.0f}, {-0.8660254f, -0.5f}, {0.8660254f, -0.5f}})
                triangles.insert(triangles.end(), {p.Position.x, p.Position.y, p.Position.z, m->ParticleSize, c.r, c.g,
                                                   c.b, c.a, x, y});
        }
    }
    const std::size_t pointCount = points.size() / 10;
    const std::size_t triangleCount = triangles.size() / 30;
    if (pointCount + triangleCount == 0) return;
    points.insert(points.end(), triangles.begin(), triangles.end());
    glBindVertexArray(s.ParticleVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.ParticleVbo);
    // The buffer only grows: a fresh store every frame costs more than the copy into the old one.
    const std::size_t vertices = points.size() / 10;
    if (vertices > s.ParticleRoom) {
        s.ParticleRoom = std::max(vertices + vertices / 2, std::size_t{768});
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.ParticleRoom * 10 * sizeof(float)), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(points.size() * sizeof(float)), points.data());
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    if (pointCount > 0) {
        glUseProgram(s.Point);
        glUniformMatrix4fv(s.PointU.View, 1, GL_FALSE, glm::value_ptr(view));
        glUniformMatrix4fv(s.PointU.Proj, 1, GL_FALSE, glm::value_ptr(proj));
        glUniform1f(s.PointU.Pixels, pixelsAtUnitDepth);
        glEnable(GL_PROGRAM_POINT_SIZE);
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(pointCount));
        glDisable(GL_PROGRAM_POINT_SIZE);
        ++Stats_.DrawCalls;
    }
    if (triangleCount > 0) {
        glUseProgram(s.Particle);
        glUniformMatrix4fv(s.PartU.View, 1, GL_FALSE, glm::value_ptr(view));
        glUniformMatrix4fv(s.PartU.Proj, 1, GL_FALSE, glm::value_ptr(proj));
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(pointCount), static_cast<GLsizei>(triangleCount * 3));
        ++Stats_.DrawCalls;
    }
    Stats_.Particles += static_cast<int>(pointCount + triangleCount);
}

// --- targets ----------------------------------------------------------------------------------

bool TRenderer::EnsureTarget(TTarget& t, int w, int h, std::string& error)
{
    if (t.Fbo && t.W == w && t.H == h) return true;
    FreeTarget(t);
    while (glGetError() != GL_NO_ERROR) {
    }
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
    const unsigned long long bytes = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 3ull;
    if (bytes > (1ull << 30)) {
        error = "a picture of " + std::to_string(width) + " x " + std::to_string(height)
            + " pixels is too large (more than 1 GiB)";
        return false;
    }
    try {
        image.Rgb.resize(static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc&) {
        image = TImage();
        error = "not enough memory for a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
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
