// The renderer's programs: the lit, instanced surface program in its four kinds, the planar
// shadow, the sky, and the fire particles as triangles and as points; compiling and linking.

#include "scene/RendererLocal.h"

#include <algorithm>
#include <cstdio>

namespace {

// --- the sources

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
    // Hottest in the middle, redder towards the rim; colour and cover fade to the edge.
    float glow = 1.0 - r;
    fragColor = vec4(vColour.rgb * mix(vec3(1.0, 0.75, 0.55), vec3(1.0), glow), vColour.a) * glow;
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
    float glow = 1.0 - r;
    fragColor = vec4(vColour.rgb * mix(vec3(1.0, 0.75, 0.55), vec3(1.0), glow), vColour.a) * glow;
}
)";

// --- compiling and linking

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

} // namespace

bool BuildPrograms(QOpenGLFunctions_3_3_Core& gl, TRenderer::TState& s, std::string& error)
{
    bool linked = true;
    for (const bool twoSided : {false, true}) {
        for (const bool textured : {false, true}) {
            const std::string defines = std::string("#version 330 core\n") + (twoSided ? "#define TWO_SIDED\n" : "")
                + (textured ? "#define TEXTURED\n" : "");
            const std::string vs = defines + SurfaceVertex, fs = defines + SurfaceFragment;
            TSurfaceProgram& p = s.Surfaces[SurfaceKind(textured, twoSided)];
            p.Id = linked ? Link(gl, vs.c_str(), fs.c_str(), "surface", error) : 0;
            linked = p.Id != 0;
            if (!linked) continue;
            auto u = [&](const char* name) { return gl.glGetUniformLocation(p.Id, name); };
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
    s.Shadow = linked ? Link(gl, ShadowVertex, ShadowFragment, "shadow", error) : 0;
    s.Sky = s.Shadow ? Link(gl, SkyVertex, SkyFragment, "sky", error) : 0;
    s.Particle = s.Sky ? Link(gl, ParticleVertex, ParticleFragment, "particle", error) : 0;
    s.Point = s.Particle ? Link(gl, PointVertex, PointFragment, "point particle", error) : 0;
    if (!s.Point) return false;
    s.ShadowU = {gl.glGetUniformLocation(s.Shadow, "uViewProj"), gl.glGetUniformLocation(s.Shadow, "uShadow"),
                 gl.glGetUniformLocation(s.Shadow, "uShadowColor")};
    s.SkyU = {gl.glGetUniformLocation(s.Sky, "uProj"), gl.glGetUniformLocation(s.Sky, "uRot"),
              gl.glGetUniformLocation(s.Sky, "uDistance")};
    s.PartU = {gl.glGetUniformLocation(s.Particle, "uView"), gl.glGetUniformLocation(s.Particle, "uProj")};
    s.PointU = {gl.glGetUniformLocation(s.Point, "uView"), gl.glGetUniformLocation(s.Point, "uProj"),
                gl.glGetUniformLocation(s.Point, "uPixels")};
    return true;
}
