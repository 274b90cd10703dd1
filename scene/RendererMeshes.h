#pragma once
// The renderer's work on meshes that needs no GL, so that it runs and is tested without a
// context: the unit cube, sphere and plane, welding, the closed-shell and balanced-edge checks,
// the shadow indices and the coarser levels of detail. The renderer uploads what these make.

#include "scene/MeshData.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace RendererMeshes {

// One level of detail of a shape: ranges of its index buffer. A level is drawn while the shape's
// bounding sphere is at most UpTo pixels in radius on the picture; the full shape has no bound.
// Coarser levels merge corners less than three pixels apart on the picture, so they look alike.
struct TDetail {
    float UpTo = std::numeric_limits<float>::infinity();
    std::vector<std::pair<uint32_t, uint32_t>> Parts; // first index and count, one per mesh part
    // The whole shape for the shadow pass: every triangle once, its corners welded by position
    // alone (a shadow needs nothing else), so each corner is transformed once.
    uint32_t ShadowFirst = 0;
    int32_t ShadowCount = 0;
    // Every edge of the level is shared by two of its faces, wound each way once, and the faces
    // look outward: from outside, only front faces can show, so back faces need not be drawn.
    bool Closed = false;
    // Every edge of the level's shadow triangles is run as often one way as the other, as in any
    // closed surface, folded or doubled as a coarse level may be: a line from the light that
    // meets such a surface goes in through a face as often as out through one, so the faces
    // turned towards the light alone cover the whole shadow.
    bool ShadowBalanced = false;
};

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

/// The unit cube, its faces outward, one level.
TVertexData MakeCube();
/// The unit sphere with its coarser levels.
TVertexData MakeSphere();
/// The unit plane in X and Y facing +Z.
TVertexData MakePlane();
/// Merges vertices that agree in every component; the triangles keep their corners' places.
void Weld(TVertexData& d);
/// Whether the triangles over corners welded by position enclose a volume with fronts outward.
bool IsClosedOutward(const TVertexData& d, const std::vector<uint32_t>& triangles);
/// Whether every edge of the triangles (degenerate ones left out) is run as often each way.
bool IsBalanced(const std::vector<uint32_t>& triangles);
/// Appends the shadow indices of every level.
void AddShadowIndices(TVertexData& d);
/// The whole of I as the one part of the one level.
void OneLevel(TVertexData& d);
/// Appends the coarser levels of the full shape (the first level).
void AddCoarseLevels(TVertexData& d);
/// The sphere round every vertex.
void Bound(const TVertexData& d, glm::vec3& centre, float& radius);
/// A mesh's vertices welded, with its levels of detail and shadow indices.
TVertexData FromMesh(const TMeshData& mesh);

} // namespace RendererMeshes
