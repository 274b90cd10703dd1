// The renderer's mesh work without GL: see RendererMeshes.h.

#include "scene/RendererMeshes.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace RendererMeshes {

// --- the unit shapes

TVertexData MakeCube()
{
    TVertexData d;
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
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

namespace {

// Appends a unit sphere of that many slices and stacks; returns its first index and count.
std::pair<uint32_t, uint32_t> AppendSphere(TVertexData& d, int slices, int stacks)
{
    const float pi = 3.14159265f;
    const uint32_t base = d.Count();
    const auto first = static_cast<uint32_t>(d.I.size());
    for (int i = 0; i <= stacks; ++i) {
        const float lat = -pi / 2 + pi * static_cast<float>(i) / static_cast<float>(stacks);
        for (int j = 0; j <= slices; ++j) {
            const float a = 2 * pi * static_cast<float>(j) / static_cast<float>(slices);
            const glm::vec3 p(std::cos(lat) * std::cos(a), std::sin(lat), -std::cos(lat) * std::sin(a));
            d.Add(p, p, static_cast<float>(j) / static_cast<float>(slices),
                  static_cast<float>(i) / static_cast<float>(stacks));
        }
    }
    const uint32_t row = static_cast<uint32_t>(slices + 1);
    for (uint32_t i = 0; i < static_cast<uint32_t>(stacks); ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(slices); ++j) {
            const uint32_t a = base + i * row + j, b = a + 1, c = a + row + 1, e = a + row;
            d.I.insert(d.I.end(), {a, b, c, a, c, e});
        }
    return {first, static_cast<uint32_t>(d.I.size()) - first};
}

} // namespace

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

namespace {

// --- welding and the shell checks

// Keys of a vertex's first `floats` components, compared bit for bit.
template <std::size_t N> std::array<uint32_t, N> VertexKey(const float* v)
{
    std::array<uint32_t, N> key;
    std::memcpy(key.data(), v, N * sizeof(float));
    return key;
}

} // namespace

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
            if (a < b)
                ++edges[{a, b}];
            else
                --edges[{b, a}];
        }
    }
    if (edges.empty()) return false;
    for (const auto& [edge, count] : edges)
        if (count != 0) return false;
    return true;
}

// --- shadow indices and levels of detail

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
        detail.ShadowFirst = static_cast<uint32_t>(d.I.size());
        detail.ShadowCount = static_cast<int32_t>(shadow.size());
        d.I.insert(d.I.end(), shadow.begin(), shadow.end());
    }
}

// The whole of I as the one part of the one level.
void OneLevel(TVertexData& d)
{
    if (!d.Details.empty()) return;
    TDetail detail;
    detail.Parts.push_back({0, static_cast<uint32_t>(d.I.size())});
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
                key[static_cast<std::size_t>(k)] = std::min(n - 1, static_cast<int>((v[k] - lo[k]) / cell));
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
            const auto start = static_cast<uint32_t>(indices.size());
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
            detail.Parts.push_back({start, static_cast<uint32_t>(indices.size()) - start});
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
        const auto offset = static_cast<uint32_t>(d.I.size());
        for (uint32_t i : indices) d.I.push_back(base + i);
        for (auto& part : detail.Parts) part.first += offset;
        d.Details.push_back(detail);
    }
}

// --- template meshes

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

} // namespace RendererMeshes
