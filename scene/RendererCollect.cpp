// Collecting: the scene tree walked into one frame's draw items, lights, skies and shadow planes;
// then the items sorted into the passes and batched into instanced draws.

#include "scene/RendererLocal.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <cmath>
#include <limits>
#include <tuple>

using RendererMeshes::TDetail;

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
    std::sort(bands.begin(), bands.end(),
              [](const TSkyBand& a, const TSkyBand& b) { return a.StartAngle < b.StartAngle; });
    std::vector<TRing> rings;
    int slices = 24;
    for (const TSkyBand& b : bands) {
        const int stacks = std::max(1, b.Stacks);
        slices = std::max(slices, std::max(3, b.Slices));
        for (int i = 0; i <= stacks; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(stacks);
            rings.push_back(
                {b.StartAngle + (b.StopAngle - b.StartAngle) * t, b.StartColor + (b.StopColor - b.StartColor) * t});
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

// The tree walk's context: what every draw item of one frame is worked out from.
struct TRenderer::TCollector {
    TCollector(TRenderer& renderer, const TScene& scene, const glm::mat4& view, float pixelsAtUnitDepth)
        : R(renderer), S(*renderer.S), Library(scene.Materials()), View(view), PixelsAtUnitDepth(pixelsAtUnitDepth),
          Eye(glm::inverse(view)[3]), NearPlane(scene.Camera() ? std::max(scene.Camera()->NearPlane, 0.0f) : 0.0f)
    {}

    TRenderer& R;
    TState& S;
    const TMaterialLibrary& Library;
    const glm::mat4 View;
    const float PixelsAtUnitDepth;
    const glm::vec3 Eye;
    const float NearPlane;

    // The levels of detail for a shape at that placement, by its radius on the picture: the
    // colour's, and the shadow's, which is flat and half as dark and so may stray twice as far.
    struct TLevels {
        const TDetail* Colour;
        const TDetail* Shadow;
        bool SubPixel;
    };

    const TMaterial& Resolve(const TMaterialObject& o) const
    {
        if (!o.LibMaterialName.empty())
            if (const TMaterial* m = Library.Find(o.LibMaterialName)) return *m;
        return o.Material;
    }

    static const TDetail& Pick(const TGeometry& geom, float radius)
    {
        for (auto it = geom.Details.rbegin(); it != geom.Details.rend(); ++it)
            if (radius <= it->UpTo) return *it;
        return geom.Details.front();
    }

    TLevels DetailFor(const TGeometry& geom, const glm::mat4& model, glm::vec4& sphere) const
    {
        const float scale = std::max(
            {glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
        sphere = glm::vec4(glm::vec3(model * glm::vec4(geom.Centre, 1.0f)), geom.Radius * scale);
        const float depth = -(View * glm::vec4(glm::vec3(sphere), 1.0f)).z;
        const float radius
            = depth > sphere.w ? sphere.w * PixelsAtUnitDepth / depth : std::numeric_limits<float>::infinity();
        return TLevels{&Pick(geom, radius), &Pick(geom, radius * 0.5f), radius < 0.5f};
    }

    // One draw item for part `part` of the shape; none when that part has no triangles at this level.
    TDrawItem* Add(const TSceneObject& obj, TGeometry* geom, const TLevels& levels, const glm::vec4& sphere,
                   std::size_t part, const TMaterial& mat, const glm::vec4& amb, const glm::vec4& dif,
                   const glm::vec4& em, const glm::mat4& model, const glm::vec2& uvScale, TCategory category)
    {
        const TDetail& detail = *levels.Colour;
        if (part >= detail.Parts.size() || detail.Parts[part].second == 0) return nullptr;
        TDrawItem item;
        item.Geom = geom;
        item.First = detail.Parts[part].first;
        item.Count = detail.Parts[part].second;
        item.ShadowFirst = levels.Shadow->ShadowFirst;
        item.ShadowCount = levels.Shadow->ShadowCount;
        item.Texture = R.TextureFor(mat.Texture);
        item.Blend = mat.Blending;
        item.Cull = mat.FaceCulling;
        // A closed opaque shape wholly beyond the near plane and not mirrored shows only its fronts.
        if (!item.Cull && detail.Closed && mat.Blending == TBlendMode::Opaque
            && -(View * glm::vec4(glm::vec3(sphere), 1.0f)).z - sphere.w > NearPlane
            && glm::determinant(glm::mat3(model)) > 0.0f)
            item.Cull = true;
        item.ShadowClosed = levels.Shadow->ShadowBalanced && glm::determinant(glm::mat3(model)) > 0.0f;
        item.SubPixel = levels.SubPixel;
        item.Category = category;
        item.Object = &obj;
        item.Depth = -(View * model[3]).z;
        item.Sphere = sphere;
        FillInstance(item.Inst, model, amb, dif, em, uvScale * mat.TextureScale);
        S.Items.push_back(item);
        return &S.Items.back();
    }

    TDrawItem* AddShape(const TSceneObject& obj, TGeometry* geom, const TMaterial& mat, const glm::mat4& model,
                        const glm::vec2& uvScale)
    {
        glm::vec4 sphere;
        const TLevels levels = DetailFor(*geom, model, sphere);
        return Add(obj, geom, levels, sphere, 0, mat, mat.Ambient, mat.Diffuse, mat.Emission, model, uvScale,
                   TCategory::Shape);
    }

    void AddMesh(const TSceneObject& obj, const TFreeForm& form, const glm::mat4& model)
    {
        const std::shared_ptr<const TMeshData>& mesh = form.MeshData();
        if (!mesh || mesh->Empty()) return;
        TGeometry* g = R.MeshGeometry(mesh);
        const TMaterial& m = form.Material;
        glm::vec4 sphere;
        const TLevels levels = DetailFor(*g, model, sphere);
        if (mesh->Parts.empty()) {
            Add(obj, g, levels, sphere, 0, m, m.Ambient, m.Diffuse, m.Emission, model, glm::vec2(1.0f),
                TCategory::Mesh);
            return;
        }
        bool first = true;
        for (std::size_t k = 0; k < mesh->Parts.size(); ++k) {
            const TMeshPart& p = mesh->Parts[k];
            auto pick = [](bool own, const glm::vec4& mine, const std::array<float, 4>& file) {
                return own ? mine : glm::vec4(file[0], file[1], file[2], file[3]);
            };
            TDrawItem* item
                = Add(obj, g, levels, sphere, k, m, pick(form.OwnAmbient, m.Ambient, p.Ambient),
                      pick(form.OwnDiffuse, m.Diffuse, p.Diffuse), pick(form.OwnEmission, m.Emission, p.Emission),
                      model, glm::vec2(1.0f), TCategory::Mesh);
            if (item) {
                item->ShadowWhole = first;
                first = false;
            }
        }
    }

    void AddShadowPlane(const TShadowPlane& sp, TDrawItem& item, const glm::mat4& m)
    {
        item.ShadowPlane = static_cast<int>(S.Shadows.size());
        TShadowJob job;
        job.Plane = &sp;
        job.Colour = sp.ShadowColor;
        const TSceneObject* caster = sp.ShadowingObject.Get();
        const TLightSource* light = sp.ShadowedLight.Get();
        if (caster && light) {
            const glm::vec3 normal = glm::normalize(glm::vec3(m[2]));
            const glm::vec3 origin(m[3]);
            const glm::vec3 lightPos = light->AbsolutePosition();
            // A light under the plane casts nothing on it.
            if (glm::dot(normal, lightPos - origin) > 1e-4f) {
                job.Active = true;
                job.Projection = PlanarShadow(normal, glm::dot(normal, origin), lightPos);
                job.EyeOnLightSide = glm::dot(normal, Eye - origin) >= 0.0f;
            }
        }
        S.Shadows.push_back(job);
    }

    void AddLight(const TLightSource& light, const glm::mat4& m)
    {
        if (!light.Shining || S.Lights.size() >= 4) return;
        TLight l;
        l.Position = glm::vec3(View * m[3]);
        l.Ambient = light.Ambient;
        l.Diffuse = light.Diffuse;
        l.Atten = glm::vec3(light.ConstAttenuation, light.LinearAttenuation, light.QuadraticAttenuation);
        const glm::vec3 spot = glm::mat3(View) * (glm::mat3(m) * light.SpotDirection);
        l.SpotDir = glm::length(spot) > 1e-6f ? glm::normalize(spot) : glm::vec3(0, 0, -1);
        l.SpotCos = light.SpotCutOff >= 180.0f ? -2.0f : std::cos(glm::radians(light.SpotCutOff));
        S.Lights.push_back(l);
    }

    void AddSky(const TSkyDome& sky, const glm::mat4& m)
    {
        TSkyJob job;
        glm::mat3 r(m);
        for (int c = 0; c < 3; ++c) r[c] = glm::length(r[c]) > 1e-9f ? glm::normalize(r[c]) : r[c];
        job.Rotation = r;
        job.First = S.SkyVertices.size() / 7;
        AppendSky(sky, S.SkyVertices);
        job.Count = static_cast<GLsizei>(S.SkyVertices.size() / 7 - job.First);
        if (job.Count > 0) S.Skies.push_back(job);
    }

    // What one visible object adds to the frame, placed by m.
    void Visit(const TSceneObject* obj, const glm::mat4& m)
    {
        if (auto* proxy = dynamic_cast<const TProxy*>(obj)) {
            if (const TFreeForm* master = proxy->Master()) AddMesh(*obj, *master, m);
        } else if (auto* form = dynamic_cast<const TFreeForm*>(obj)) {
            AddMesh(*obj, *form, m);
        } else if (auto* sphere = dynamic_cast<const TSphere*>(obj)) {
            AddShape(*obj, &S.Sphere, Resolve(*sphere), m * glm::scale(glm::mat4(1.0f), glm::vec3(sphere->Radius)),
                     glm::vec2(1.0f));
        } else if (auto* cube = dynamic_cast<const TCube*>(obj)) {
            AddShape(*obj, &S.Cube, Resolve(*cube),
                     m * glm::scale(glm::mat4(1.0f), glm::vec3(cube->CubeWidth, cube->CubeHeight, cube->CubeDepth)),
                     glm::vec2(1.0f));
        } else if (auto* plane = dynamic_cast<const TPlane*>(obj)) {
            TDrawItem& item = *AddShape(*obj, &S.Plane, Resolve(*plane),
                                        m * glm::scale(glm::mat4(1.0f), glm::vec3(plane->Width, plane->Height, 1.0f)),
                                        glm::vec2(plane->XTiles, plane->YTiles));
            if (auto* sp = dynamic_cast<const TShadowPlane*>(obj); sp && S.Shadows.size() < 32)
                AddShadowPlane(*sp, item, m);
        } else if (auto* light = dynamic_cast<const TLightSource*>(obj)) {
            AddLight(*light, m);
        } else if (auto* sky = dynamic_cast<const TSkyDome*>(obj)) {
            AddSky(*sky, m);
        }
    }

    // Every visible object in tree order, each placed by its ancestors' matrices.
    void WalkTree(const TSceneObject& root)
    {
        std::vector<TWalk>& stack = S.Walk;
        stack.clear();
        stack.push_back({&root, glm::mat4(1.0f)});
        while (!stack.empty()) {
            const TWalk f = stack.back();
            stack.pop_back();
            const TSceneObject* obj = f.Obj;
            if (!obj->Visible) continue;
            const glm::mat4 m = f.Parent * obj->LocalMatrix();
            // Children go on the stack last-first so that they come off in tree order.
            const auto& kids = obj->Children();
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, m});
            Visit(obj, m);
        }
    }

    // Which shadow planes each item darkens: those whose casting node is one of its ancestors.
    void MarkCasters()
    {
        for (std::size_t k = 0; k < S.Shadows.size(); ++k) {
            if (!S.Shadows[k].Active) continue;
            const TSceneObject* caster = S.Shadows[k].Plane->ShadowingObject.Get();
            for (TDrawItem& item : S.Items)
                if (item.ShadowPlane < 0 && item.ShadowWhole && item.Object->IsDescendantOf(caster))
                    item.Casts |= 1u << k;
        }
    }
};

void TRenderer::Collect(TScene& scene, const glm::mat4& view, float pixelsAtUnitDepth)
{
    TState& s = *S;
    s.Items.clear();
    s.Lights.clear();
    s.Shadows.clear();
    s.Skies.clear();
    s.SkyVertices.clear();
    TCollector collector(*this, scene, view, pixelsAtUnitDepth);
    collector.WalkTree(scene.Root());
    collector.MarkCasters();
}

// --- things that share a place ----------------------------------------------------------------

void TRenderer::SettleSharedPlaces(const TFrame& f)
{
    TState& s = *S;
    // Bounds alike to within a thousandth of their size (and a thousandth of a unit) count as one
    // place: things put in one spot by the world land within rounding of each other.
    const auto tolerance = [](const glm::vec4& sphere) { return 1e-3f * (1.0f + sphere.w); };
    std::vector<std::size_t> byX(s.Items.size());
    for (std::size_t i = 0; i < byX.size(); ++i) byX[i] = i;
    std::sort(byX.begin(), byX.end(), [&](std::size_t a, std::size_t b) {
        return s.Items[a].Sphere.x < s.Items[b].Sphere.x || (s.Items[a].Sphere.x == s.Items[b].Sphere.x && a < b);
    });
    // For each object, the objects before it in the tree that share a place with it.
    std::map<const TSceneObject*, std::set<const TSceneObject*>> before;
    for (std::size_t k = 0; k < byX.size(); ++k) {
        const TDrawItem& a = s.Items[byX[k]];
        if (a.ShadowPlane >= 0) continue;
        for (std::size_t l = k + 1; l < byX.size(); ++l) {
            const TDrawItem& b = s.Items[byX[l]];
            const float tol = std::max(tolerance(a.Sphere), tolerance(b.Sphere));
            if (b.Sphere.x - a.Sphere.x > tol) break;
            if (b.ShadowPlane >= 0 || a.Object == b.Object) continue;
            if (glm::length(glm::vec3(b.Sphere) - glm::vec3(a.Sphere)) > tol || std::abs(b.Sphere.w - a.Sphere.w) > tol)
                continue;
            // Items come in the tree's order: the one made first is the one further back.
            const bool aFirst = byX[k] < byX[l];
            before[aFirst ? b.Object : a.Object].insert(aFirst ? a.Object : b.Object);
        }
    }
    if (before.empty()) return;
    const glm::vec3 eye = glm::vec3(glm::inverse(f.View)[3]);
    const float nearPlane = std::max(f.Camera ? f.Camera->NearPlane : 1.0f, 1e-3f);
    for (TDrawItem& item : s.Items) {
        const auto found = before.find(item.Object);
        if (found == before.end()) continue;
        // A step that a 24-bit depth buffer tells apart sixteen times over at this distance, and
        // more than the things may lie apart.
        const float depth = std::max(item.Depth, nearPlane);
        const float step = depth * depth / (nearPlane * 1048576.0f) + 2.0f * tolerance(item.Sphere);
        const glm::vec3 towards = eye - glm::vec3(item.Sphere);
        const float length = glm::length(towards);
        if (!(length > 0.0f)) continue;
        const glm::vec3 shift = towards / length * (step * static_cast<float>(found->second.size()));
        item.Inst.M[12] += shift.x;
        item.Inst.M[13] += shift.y;
        item.Inst.M[14] += shift.z;
        item.Sphere += glm::vec4(shift, 0.0f);
    }
}

// --- sorting into the passes ------------------------------------------------------------------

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

// What a view can show: six planes, normalised, facing inwards.
struct TFrustum {
    explicit TFrustum(const glm::mat4& clip)
    {
        for (int i = 0; i < 3; ++i) {
            Planes[i * 2] = glm::row(clip, 3) + glm::row(clip, i);
            Planes[i * 2 + 1] = glm::row(clip, 3) - glm::row(clip, i);
        }
        for (glm::vec4& f : Planes) f /= glm::length(glm::vec3(f));
    }
    bool Holds(const glm::vec3& c, float r) const
    {
        for (const glm::vec4& f : Planes)
            if (glm::dot(glm::vec3(f), c) + f.w < -r) return false;
        return true;
    }
    glm::vec4 Planes[6];
};

// A cast shadow is tested where it falls: a shadow the view cannot show is not cast.
void DropUnseenShadows(TRenderer::TState& s, const TFrustum& frustum)
{
    for (TDrawItem& item : s.Items) {
        for (std::size_t k = 0; k < s.Shadows.size(); ++k) {
            if (!(item.Casts & (1u << k))) continue;
            const glm::vec4 c = s.Shadows[k].Projection * glm::vec4(glm::vec3(item.Sphere), 1.0f);
            // A light far above squashes a sphere into a disc not much wider than itself; a
            // caster at or above the light's height throws its shadow off to infinity.
            if (!(c.w > 1e-6f) || !frustum.Holds(glm::vec3(c) / c.w, item.Sphere.w * 4.0f + 0.5f))
                item.Casts &= ~(1u << k);
        }
    }
}

// Each shadow plane's casters as batches of one geometry, after the instances laid out so far.
void BatchShadows(TRenderer::TState& s)
{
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
}

} // namespace

// Sorts the items into the passes and lays their instances out in draw order. Only what the
// tile's view can show is drawn.
void TRenderer::SortIntoPasses(const TFrame& f)
{
    TState& s = *S;
    const TFrustum frustum(f.Proj * f.View);
    DropUnseenShadows(s, frustum);
    std::vector<const TDrawItem*> planes, opaque, transparent, additive;
    for (const TDrawItem& item : s.Items) {
        if (!frustum.Holds(glm::vec3(item.Sphere), item.Sphere.w) || (item.SubPixel && item.ShadowPlane < 0)) continue;
        if (item.ShadowPlane >= 0)
            planes.push_back(&item);
        else if (item.Blend == TBlendMode::Opaque)
            opaque.push_back(&item);
        else if (item.Blend == TBlendMode::Transparency)
            transparent.push_back(&item);
        else
            additive.push_back(&item);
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
    BatchShadows(s);
    MakeBatches(opaque, true, s.Instances, s.Opaque);
    MakeBatches(transparent, false, s.Instances, s.Transparent);
    MakeBatches(additive, true, s.Instances, s.Additive);
}
