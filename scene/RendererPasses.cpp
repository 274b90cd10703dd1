// A tile's passes, in the order RenderTile runs them. Each pass leaves GL as the next expects.

#include "scene/RendererLocal.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

// --- the tile

void TRenderer::Render(TScene& scene, unsigned fbo, int width, int height)
{
    Stats_ = TRenderStats();
    if (!Ready_ || width <= 0 || height <= 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    RenderTile(scene, width, height, 0, 0, width, height);
}

void TRenderer::RenderTile(TScene& scene, int fullWidth, int fullHeight, int x0, int y0, int w, int h)
{
    ClearTile(scene, w, h);
    TCamera* camera = scene.Camera();
    if (!camera) return;
    TFrame f = TileProjection(*camera, fullWidth, fullHeight, x0, y0, w, h);
    DropExpired();
    Collect(scene, f.View, f.PixelsAtUnitDepth);
    SettleSharedPlaces(f);
    SortIntoPasses(f);
    UploadInstances();
    SetFrameUniforms(scene, f);
    DrawSky(f);
    DrawOpaque(f);
    DrawShadowPlanes(f);
    // A software GL draws the pixels of what it has been handed only once it is told to, on its
    // own threads: hand it the sky, the opaque things and the planes, the bulk of the pixels, now,
    // so that they are drawn while the shadows' corners are still being worked out here.
    glFlush();
    DrawPlanarShadows(f);
    DrawBlended(f);
    DrawParticles(scene, f.View, f.Proj, f.PixelsAtUnitDepth, w, h);
    EndTile();
}

void TRenderer::ClearTile(const TScene& scene, int w, int h)
{
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(scene.BackgroundColor.r, scene.BackgroundColor.g, scene.BackgroundColor.b, scene.BackgroundColor.a);
    glClearDepth(1.0);
    glClearStencil(0);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// This tile's share of the whole picture's projection.
TRenderer::TFrame TRenderer::TileProjection(TCamera& camera, int fullWidth, int fullHeight, int x0, int y0, int w,
                                            int h)
{
    TFrame f;
    f.Camera = &camera;
    f.Width = w;
    f.Height = h;
    f.View = camera.ViewMatrix();
    f.Proj = camera.ProjectionMatrix(static_cast<float>(fullWidth) / static_cast<float>(fullHeight));
    // Levels of detail follow sizes on the whole picture, so that tiles of one picture agree.
    f.PixelsAtUnitDepth = f.Proj[1][1] * static_cast<float>(fullHeight) * 0.5f;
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
        f.Proj = crop * f.Proj;
    }
    return f;
}

void TRenderer::UploadInstances()
{
    TState& s = *S;
    // The instance buffer only grows: a fresh buffer every frame costs the driver more than the copy.
    glBindBuffer(GL_ARRAY_BUFFER, s.InstanceVbo);
    const std::size_t bytes = s.Instances.size() * sizeof(TInstance);
    if (bytes > s.InstanceBytes) {
        s.InstanceBytes = std::max<std::size_t>(bytes + bytes / 2, 64 * sizeof(TInstance));
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.InstanceBytes), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), s.Instances.data());
}

// The surface programs' per-frame uniforms: the view, the projection and the lights.
void TRenderer::SetFrameUniforms(const TScene& scene, const TFrame& f)
{
    TState& s = *S;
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
        glUniformMatrix4fv(p.View, 1, GL_FALSE, glm::value_ptr(f.View));
        glUniformMatrix4fv(p.Proj, 1, GL_FALSE, glm::value_ptr(f.Proj));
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
    glActiveTexture(GL_TEXTURE0);
}

// --- the passes

// One instanced draw: in colour with its surface program and texture, or as a shadow (the
// shadow program already in use).
void TRenderer::DrawBatch(TFrame& f, const TBatch& b, bool colourPass)
{
    TState& s = *S;
    const TDrawItem& first = *b.First;
    glBindVertexArray(first.Geom->Vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.InstanceVbo);
    PointInstances(*this, b.Offset);
    if (colourPass) {
        if (first.Cull)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        const GLuint program = s.Surfaces[SurfaceKind(first.Texture != 0, !first.Cull)].Id;
        if (program != f.UsedProgram) {
            glUseProgram(program);
            f.UsedProgram = program;
        }
        if (first.Texture != 0 && first.Texture != f.BoundTexture) {
            glBindTexture(GL_TEXTURE_2D, first.Texture);
            f.BoundTexture = first.Texture;
        }
    }
    const GLuint from = colourPass ? first.First : first.ShadowFirst;
    const GLsizei count = colourPass ? static_cast<GLsizei>(first.Count) : first.ShadowCount;
    glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<std::size_t>(from) * sizeof(uint32_t)), b.Count);
    ++Stats_.DrawCalls;
    if (colourPass) {
        Stats_.Instances += b.Count;
        Stats_.Triangles += count / 3 * b.Count;
        if (first.Category == TCategory::Mesh)
            ++Stats_.MeshDrawCalls;
        else
            ++Stats_.ShapeDrawCalls;
    } else {
        ++Stats_.ShadowDrawCalls;
        Stats_.ShadowTriangles += count / 3 * b.Count;
    }
}

// The sky first, in every pixel, unlit: it stands at the far end of the depth range and writes
// no depth, so everything drawn after it covers it, and it shows where nothing is.
void TRenderer::DrawSky(TFrame& f)
{
    TState& s = *S;
    if (s.Skies.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glUseProgram(s.Sky);
    f.UsedProgram = ~0u;
    glUniformMatrix4fv(s.SkyU.Proj, 1, GL_FALSE, glm::value_ptr(f.Proj));
    const float nearPlane = std::max(f.Camera->NearPlane, 1e-4f);
    const float farPlane = std::max(f.Camera->DepthOfView, nearPlane * 2.0f);
    glUniform1f(s.SkyU.Distance, std::sqrt(nearPlane * farPlane));
    glBindVertexArray(s.SkyVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.SkyVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.SkyVertices.size() * sizeof(float)), s.SkyVertices.data(),
                 GL_STREAM_DRAW);
    const glm::mat3 viewRot(f.View);
    for (const TSkyJob& job : s.Skies) {
        const glm::mat3 rot = viewRot * job.Rotation;
        glUniformMatrix3fv(s.SkyU.Rot, 1, GL_FALSE, glm::value_ptr(rot));
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(job.First), job.Count);
        ++Stats_.DrawCalls;
    }
}

// Opaque things, nearest first within each batch, so that little is drawn twice.
void TRenderer::DrawOpaque(TFrame& f)
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    for (const TBatch& b : S->Opaque) DrawBatch(f, b, true);
}

// The shadow planes, each marking the pixels where it shows with its own stencil value.
void TRenderer::DrawShadowPlanes(TFrame& f)
{
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    for (const TBatch& b : S->ShadowPlaneBatches) {
        glStencilFunc(GL_ALWAYS, b.First->ShadowPlane + 1, 0xFF);
        if (b.First->Blend != TBlendMode::Opaque) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, b.First->Blend == TBlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        DrawBatch(f, b, true);
    }
}

// Planar shadows: only on their plane's visible pixels, each pixel darkened once (the stencil is
// cleared as it is darkened); what stands in front of the plane kept its pixels.
void TRenderer::DrawPlanarShadows(TFrame& f)
{
    TState& s = *S;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
    glUseProgram(s.Shadow);
    f.UsedProgram = ~0u;
    const glm::mat4 viewProj = f.Proj * f.View;
    glUniformMatrix4fv(s.ShadowU.ViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    for (std::size_t k = 0; k < s.Shadows.size(); ++k) {
        const TShadowJob& job = s.Shadows[k];
        if (!job.Active || job.Batches.empty()) continue;
        glStencilFunc(GL_EQUAL, static_cast<GLint>(k + 1), 0xFF);
        glUniformMatrix4fv(s.ShadowU.Shadow, 1, GL_FALSE, glm::value_ptr(job.Projection));
        glUniform4fv(s.ShadowU.Colour, 1, glm::value_ptr(job.Colour));
        glCullFace(job.EyeOnLightSide ? GL_BACK : GL_FRONT);
        for (const TBatch& b : job.Batches) {
            if (b.First->ShadowClosed)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
            DrawBatch(f, b, false);
        }
    }
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
}

// Transparent things from the farthest, then additive ones, over the depth the opaque ones left.
void TRenderer::DrawBlended(TFrame& f)
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const TBatch& b : S->Transparent) DrawBatch(f, b, true);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (const TBatch& b : S->Additive) DrawBatch(f, b, true);
}

// --- fire

void TRenderer::DrawParticles(TScene& scene, const glm::mat4& view, const glm::mat4& proj, float pixelsAtUnitDepth,
                              int width, int height)
{
    TState& s = *S;
    // Every particle that shows, with its look and depth; then from the farthest to the nearest,
    // since smoke hides what it passes in front of. Points first, one vertex each, then
    // triangles, three vertices each; 10 floats a vertex.
    std::vector<TState::TQueuedParticle>& queue = s.ParticleQueue;
    queue.clear();
    const glm::mat4 clip = proj * view;
    auto enqueue = [&](const TFireLook& look, const std::vector<TFireParticle>& particles) {
        for (const TFireParticle& p : particles) {
            const TParticleLook seen = look.Look(p);
            if (seen.Cover <= 1.0f / 512.0f && glm::dot(seen.Colour, glm::vec3(1.0f)) <= 1.0f / 512.0f) continue;
            // The glow's diameter on the picture, and whether all of it lies inside the picture.
            const float depth = -(view * glm::vec4(p.Position, 1.0f)).z;
            const glm::vec4 at = clip * glm::vec4(p.Position, 1.0f);
            bool point = depth > 0.0f && at.w > 0.0f;
            if (point) {
                const float pixels = seen.Size * pixelsAtUnitDepth / depth;
                point = pixels <= s.MaxPointSize && std::abs(at.x / at.w) + pixels / static_cast<float>(width) <= 1.0f
                    && std::abs(at.y / at.w) + pixels / static_cast<float>(height) <= 1.0f && std::abs(at.z) <= at.w;
            }
            queue.push_back({depth, point, p.Position, seen});
        }
    };
    for (const TFireManager* m : scene.FireManagers()) enqueue(*m, m->Particles());
    for (const TFireEmbers& e : scene.Embers()) enqueue(e.Look, e.Particles);
    if (queue.empty()) return;
    // Stable, so that particles at one depth keep their order from frame to frame.
    std::stable_sort(
        queue.begin(), queue.end(),
        [](const TState::TQueuedParticle& a, const TState::TQueuedParticle& b) { return a.Depth > b.Depth; });

    std::vector<float>& points = s.ParticleData;
    std::vector<float>& triangles = s.ParticleTriangles;
    points.clear();
    triangles.clear();
    for (const TState::TQueuedParticle& q : queue) {
        const glm::vec3& at = q.Position;
        const TParticleLook& l = q.Look;
        if (q.Point) {
            points.insert(points.end(),
                          {at.x, at.y, at.z, l.Size, l.Colour.r, l.Colour.g, l.Colour.b, l.Cover, 0.0f, 0.0f});
            continue;
        }
        // The glow is a disc of diameter Size; this triangle is the smallest that holds it.
        for (const auto& [x, y] : {std::pair{0.0f, 1.0f}, {-0.8660254f, -0.5f}, {0.8660254f, -0.5f}})
            triangles.insert(triangles.end(),
                             {at.x, at.y, at.z, l.Size, l.Colour.r, l.Colour.g, l.Colour.b, l.Cover, x, y});
    }
    const std::size_t pointCount = points.size() / 10;
    const std::size_t triangleCount = triangles.size() / 30;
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
    // Premultiplied: a particle adds its colour and hides its cover's share of what lies behind.
    // The picture's alpha is left as it is.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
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

void TRenderer::EndTile()
{
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}
