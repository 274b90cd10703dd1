// 3DS import.
//   Checks       - magic and sizes before assimp sees the bytes.
//   Flattening   - node tree walked below the root, transforms baked, parts per mesh.
//   Materials    - colours of each part.
#include "scene/io/Model3ds.h"

#include <cmath>
#include <exception>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "scene/io/FileBytes.h"

namespace {

constexpr uint16_t MainChunk = 0x4D4D;
// Applies to bytes in memory and, through Read3dsFile, to the file before it is loaded.
constexpr std::size_t MaxFileBytes = std::size_t{64} << 20;
// Far beyond any model of ours; stops a file that instances its meshes without end.
constexpr std::size_t MaxVertices = std::size_t{4} << 20;

// Copies the meshes of the node tree into one vertex and index list, with a part for each use of a
// mesh; a mesh used by two nodes is copied twice. A false return leaves its reason in Error and
// Out half filled, and Read3ds then empties it.
struct TFlattener {
    const aiScene& Scene;
    TMeshData& Out;
    bool AllHaveUvs = true;
    std::string Error;

    bool AddMesh(const aiMesh& m, const aiMatrix4x4& transform)
    {
        // A mesh without triangles is skipped, not an error.
        if (!(m.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) || m.mNumFaces == 0) return true;
        // Tested before anything is added; the cap also keeps the vertex numbers well inside 32
        // bits.
        if (Out.VertexCount() + m.mNumVertices > MaxVertices) {
            Error = "too many vertices";
            return false;
        }
        // Faces number vertices from the start of their own mesh: with 100 vertices already in
        // Out, corner 2 becomes 102.
        const uint32_t base = uint32_t(Out.VertexCount());
        // The inverse transpose keeps normals upright under uneven scaling: doubling x turns the
        // normal (1, 1, 0) into (0.5, 1, 0), still square to the stretched surface.
        aiMatrix3x3 normalMatrix(transform);
        normalMatrix.Inverse().Transpose();
        // A negative determinant means the transform mirrors.
        const bool mirrored = aiMatrix3x3(transform).Determinant() < 0;

        for (unsigned i = 0; i < m.mNumVertices; ++i) {
            const aiVector3D p = transform * m.mVertices[i];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                Error = "non-finite vertex coordinates";
                return false;
            }
            Out.Positions.insert(Out.Positions.end(), {p.x, p.y, p.z});
            aiVector3D n = m.mNormals ? normalMatrix * m.mNormals[i] : aiVector3D(0, 0, 1);
            const float length = n.Length();
            // A flattening transform has no inverse and a stored normal may be zero; both end here
            // with a plain unit normal instead of a division by nothing.
            n = (std::isfinite(length) && length > 1e-12f) ? n / length : aiVector3D(0, 0, 1);
            Out.Normals.insert(Out.Normals.end(), {n.x, n.y, n.z});
            if (m.mTextureCoords[0]) {
                const aiVector3D& t = m.mTextureCoords[0][i];
                // A bad texture coordinate becomes 0, whereas a bad position fails the whole file.
                const bool ok = std::isfinite(t.x) && std::isfinite(t.y);
                Out.Uvs.insert(Out.Uvs.end(), {ok ? t.x : 0.0f, ok ? t.y : 0.0f});
            } else {
                // The zeros keep Uvs in step with Positions while other meshes are added. One mesh
                // without coordinates is enough for Read3ds to drop them all.
                AllHaveUvs = false;
                Out.Uvs.insert(Out.Uvs.end(), {0.0f, 0.0f});
            }
        }

        TMeshPart part;
        part.FirstIndex = uint32_t(Out.Indices.size());
        for (unsigned f = 0; f < m.mNumFaces; ++f) {
            const aiFace& face = m.mFaces[f];
            if (face.mNumIndices != 3) continue;
            // Checked before base is added, as a bad index could otherwise land on a vertex of
            // another mesh.
            for (unsigned k = 0; k < 3; ++k)
                if (face.mIndices[k] >= m.mNumVertices) {
                    Error = "face index out of range";
                    return false;
                }
            // A mirroring transform turns the faces inside out; swapping two corners turns them back.
            Out.Indices.push_back(base + face.mIndices[0]);
            Out.Indices.push_back(base + face.mIndices[mirrored ? 2 : 1]);
            Out.Indices.push_back(base + face.mIndices[mirrored ? 1 : 2]);
        }
        part.IndexCount = uint32_t(Out.Indices.size()) - part.FirstIndex;
        // No part is made, though the vertices already added stay in Out, unused.
        if (part.IndexCount == 0) return true;
        // With a material index out of range the part keeps its default name and colours.
        if (m.mMaterialIndex < Scene.mNumMaterials) SetColours(*Scene.mMaterials[m.mMaterialIndex], part);
        Out.Parts.push_back(std::move(part));
        return true;
    }

    static void SetColours(const aiMaterial& material, TMeshPart& part)
    {
        aiString name;
        if (material.Get(AI_MATKEY_NAME, name) == AI_SUCCESS) part.Name = name.C_Str();
        // Each AI_MATKEY_COLOR macro expands to the key, type and index arguments. A colour the
        // material lacks leaves the part's default in place.
        const auto take = [&](const char* key, unsigned type, unsigned index, std::array<float, 4>& into) {
            aiColor4D c;
            if (aiGetMaterialColor(&material, key, type, index, &c) == AI_SUCCESS)
                into = {c.r, c.g, c.b, 1.0f};
        };
        take(AI_MATKEY_COLOR_AMBIENT, part.Ambient);
        take(AI_MATKEY_COLOR_DIFFUSE, part.Diffuse);
        take(AI_MATKEY_COLOR_EMISSIVE, part.Emission);
        float opacity = 1.0f;
        // Must follow the diffuse colour, which sets alpha back to 1. Values are clamped, so 1.5
        // becomes 1 and -0.2 becomes 0.
        if (material.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && std::isfinite(opacity))
            part.Diffuse[3] = std::fmin(1.0f, std::fmax(0.0f, opacity));
    }

    // The root's own transform is passed in already corrected; every other node adds its own.
    bool Walk(const aiNode& node, const aiMatrix4x4& transform, int depth)
    {
        // Bounds the recursion, so a deeply nested file cannot exhaust the stack; the root counts
        // as depth 0.
        if (depth > 64) {
            Error = "node tree too deep";
            return false;
        }
        for (unsigned i = 0; i < node.mNumMeshes; ++i) {
            if (node.mMeshes[i] >= Scene.mNumMeshes) {
                Error = "mesh index out of range";
                return false;
            }
            if (!AddMesh(*Scene.mMeshes[node.mMeshes[i]], transform)) return false;
        }
        // Parent times child: a vertex goes through its own node's transform first, then outward
        // to the root.
        for (unsigned i = 0; i < node.mNumChildren; ++i)
            if (!Walk(*node.mChildren[i], transform * node.mChildren[i]->mTransformation, depth + 1))
                return false;
        return true;
    }
};

// assimp hands 3DS scenes over Y-up, with the turn (x, y, z) -> (x, z, -y) in the root's transform
// (beside the file's master scale). Undo the turn and keep the rest; a root without that turn is
// taken as it stands.
aiMatrix4x4 FileAxes(const aiMatrix4x4& root)
{
    // Maps (x, y, z) to (x, -z, y), the reverse of the turn: (1, 2, 3) was turned to (1, 3, -2)
    // and comes back as (1, 2, 3).
    const aiMatrix4x4 unturn(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    const aiMatrix4x4 m = unturn * root;
    const float off = std::fabs(m.a2) + std::fabs(m.a3) + std::fabs(m.b1) + std::fabs(m.b3) +
                      std::fabs(m.c1) + std::fabs(m.c2);
    const float diag = std::fabs(m.a1) + std::fabs(m.b2) + std::fabs(m.c3);
    // If only scaling is left on the diagonal, the turn was there and is now gone. An identity
    // root fails the test, with off = 2 against diag = 1, and is returned unchanged. Comparing
    // with diag makes the test independent of the file's scale.
    return off < 1e-4f * diag ? m : root;
}

bool Fail(TMeshData& mesh, std::string& error, std::string reason)
{
    mesh = TMeshData{};
    error = std::move(reason);
    return false;
}

} // namespace

bool Read3ds(const uint8_t* data, std::size_t size, TMeshData& mesh, std::string& error)
{
    mesh = TMeshData{};
    if (!data || size < 6) return Fail(mesh, error, "too short for a 3DS file");
    if ((uint16_t(data[0]) | uint16_t(data[1]) << 8) != MainChunk)
        return Fail(mesh, error, "not a 3DS file (no main chunk)");
    const uint32_t declared = uint32_t(data[2]) | uint32_t(data[3]) << 8 | uint32_t(data[4]) << 16 |
                              uint32_t(data[5]) << 24;
    // The declared length counts the 6 header bytes too, hence the lower bound. Bytes after the
    // main chunk are allowed.
    if (declared < 6 || declared > size) return Fail(mesh, error, "truncated 3DS file (main chunk runs past the end)");
    if (size > MaxFileBytes) return Fail(mesh, error, "file too large");

    try {
        Assimp::Importer importer;
        // Works with SortByPType below, which splits mixed meshes by primitive type; the point and
        // line pieces are then dropped.
        importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
        // Smooth normals are generated just for meshes that bring none.
        const unsigned flags = aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_GenSmoothNormals |
                               aiProcess_ValidateDataStructure;
        // The importer owns the scene, so the flattening has to finish before it goes out of
        // scope. The hint stands in for a file extension, which bytes in memory do not have.
        const aiScene* scene = importer.ReadFileFromMemory(data, size, flags, "3ds");
        if (!scene || !scene->mRootNode) {
            std::string why = importer.GetErrorString();
            // assimp names the in-memory file after a placeholder of its own; drop it.
            if (const auto at = why.find(": $$$___magic___$$$"); at != std::string::npos) why.erase(at);
            return Fail(mesh, error, "corrupt 3DS file: " + (why.empty() ? std::string("unreadable") : why));
        }
        TFlattener flat{*scene, mesh, true, {}};
        if (!flat.Walk(*scene->mRootNode, FileAxes(scene->mRootNode->mTransformation), 0))
            return Fail(mesh, error, flat.Error);
        if (mesh.Indices.empty()) return Fail(mesh, error, "no triangles in the file");
        // Texture coordinates are all or nothing for the mesh, so the zero fillers from AddMesh do
        // not pass for real ones.
        if (!flat.AllHaveUvs) mesh.Uvs.clear();
        if (!mesh.Valid()) return Fail(mesh, error, "inconsistent mesh");
        return true;
    } catch (const std::exception& e) {
        // Exceptions, running out of memory among them, become an ordinary failure with an emptied
        // mesh.
        return Fail(mesh, error, std::string("corrupt 3DS file: ") + e.what());
    } catch (...) {
        return Fail(mesh, error, "corrupt 3DS file");
    }
}

bool Read3dsFile(const std::string& path, TMeshData& mesh, std::string& error)
{
    std::vector<uint8_t> bytes;
    mesh = TMeshData{};
    // The same limit as in Read3ds, applied here before the bytes are loaded.
    if (!ReadFileBytes(path, bytes, error, MaxFileBytes)) return false;
    return Read3ds(bytes.data(), bytes.size(), mesh, error);
}
