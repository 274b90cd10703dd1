#pragma once
// The geometry of a template mesh as an importer delivers it: flat vertex arrays ready for the GPU,
// one triangle list, and the parts (one per material of the source file) that split that list.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// One run of triangles that share a material of the source file.
/// Its colours are used only where the template sets none of its own (a template's colours win).
struct TMeshPart {
    std::string Name;                                       ///< material name in the source file
    uint32_t FirstIndex = 0;                                ///< first entry in TMeshData::Indices
    uint32_t IndexCount = 0;                                ///< a multiple of 3
    std::array<float, 4> Ambient{0.2f, 0.2f, 0.2f, 1.0f};   ///< RGBA
    std::array<float, 4> Diffuse{0.8f, 0.8f, 0.8f, 1.0f};   ///< RGBA
    std::array<float, 4> Emission{0.0f, 0.0f, 0.0f, 1.0f};  ///< RGBA
};

/// A value type: the importer fills it, the template mesh takes a copy. Axis convention: the
/// model's own axes as the file stores them after the importer's single axis correction.
/// Positions and Normals hold 3 floats per vertex, Uvs 2 per vertex (or is empty: no texture
/// coordinates); Indices are counter-clockwise triangles (front faces) into the vertices.
/// Parts cover Indices; an empty Parts list means one part with default colours over all of it.
struct TMeshData {
    std::vector<float> Positions;
    std::vector<float> Normals;
    std::vector<float> Uvs;
    std::vector<uint32_t> Indices;
    std::vector<TMeshPart> Parts;

    std::size_t VertexCount() const { return Positions.size() / 3; }
    bool Empty() const { return Indices.empty() || Positions.empty(); }
    /// True when every array agrees with VertexCount(), every index is in range, Indices is whole
    /// triangles and every part lies inside Indices. The renderer draws nothing of a mesh that fails.
    bool Valid() const
    {
        const std::size_t n = VertexCount();
        if (Positions.size() % 3 != 0 || Indices.size() % 3 != 0) return false;
        if (!Normals.empty() && Normals.size() != n * 3) return false;
        if (!Uvs.empty() && Uvs.size() != n * 2) return false;
        for (uint32_t i : Indices)
            if (i >= n) return false;
        for (const TMeshPart& p : Parts)
            if (p.IndexCount % 3 != 0 || static_cast<std::size_t>(p.FirstIndex) + p.IndexCount > Indices.size())
                return false;
        return true;
    }
};
