/*
 * Writes small 3DS models in memory with assimp's exporter and checks how Read3ds turns them into
 * a TMeshData. Wedge makes a lopsided solid and Export3ds packs each piece as one mesh with its
 * own material. The first test checks axes, normals, colours, index ranges and winding after the
 * round trip. The second damages a good file, partly at an offset found with FindFloat, and
 * expects a refusal with a message and an empty mesh.
 */
#include "scene/io/Model3ds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>

namespace {

// One mesh with one material. Indices holds three entries per triangle, each an index into this
// piece's own Vertices.
struct TPiece {
    std::vector<aiVector3D> Vertices;
    std::vector<unsigned> Indices;
    aiColor3D Diffuse;
};

// Writes pieces through assimp's 3DS exporter, the way our asset generator makes its models: every
// mesh on the root node, placed in its vertices (the exporter loses node transforms).
std::vector<uint8_t> Export3ds(const std::vector<TPiece>& pieces)
{
    // The scene owns what is hung on it: its destructor frees the nodes, meshes, materials and
    // their arrays, which is why nothing allocated below is deleted here.
    aiScene scene;
    scene.mRootNode = new aiNode("root");
    const unsigned n = unsigned(pieces.size());
    // Piece i becomes mesh i with material i, so one count serves for both arrays.
    scene.mNumMeshes = scene.mNumMaterials = n;
    scene.mMeshes = new aiMesh*[n];
    scene.mMaterials = new aiMaterial*[n];
    scene.mRootNode->mNumMeshes = n;
    scene.mRootNode->mMeshes = new unsigned[n];
    for (unsigned i = 0; i < n; ++i) {
        const TPiece& p = pieces[i];
        auto* material = new aiMaterial;
        const aiString name("part" + std::to_string(i));
        material->AddProperty(&name, AI_MATKEY_NAME);
        // AddProperty copies the value, so neither the local name nor the caller's piece has to
        // outlive the call.
        material->AddProperty(&p.Diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
        scene.mMaterials[i] = material;
        auto* mesh = new aiMesh;
        mesh->mMaterialIndex = i;
        mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
        mesh->mNumVertices = unsigned(p.Vertices.size());
        mesh->mVertices = new aiVector3D[mesh->mNumVertices];
        std::copy(p.Vertices.begin(), p.Vertices.end(), mesh->mVertices);
        mesh->mNumFaces = unsigned(p.Indices.size() / 3);
        mesh->mFaces = new aiFace[mesh->mNumFaces];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            mesh->mFaces[f].mNumIndices = 3;
            mesh->mFaces[f].mIndices = new unsigned[3]{p.Indices[f * 3], p.Indices[f * 3 + 1], p.Indices[f * 3 + 2]};
        }
        scene.mMeshes[i] = mesh;
        scene.mRootNode->mMeshes[i] = i;
    }
    Assimp::Exporter exporter;
    // The blob belongs to the exporter, so its bytes are copied before the exporter goes out of
    // scope. A failed export gives a null blob and thus an empty vector, which the tests assert
    // against.
    const aiExportDataBlob* blob = exporter.ExportToBlob(&scene, "3ds");
    if (!blob) return {};
    const auto* bytes = static_cast<const uint8_t*>(blob->data);
    return std::vector<uint8_t>(bytes, bytes + blob->size);
}

// A tall wedge standing on the ground: nothing about it is symmetric under a turn about X.
TPiece Wedge(aiColor3D colour, float x = 0)
{
    // The base is a right triangle with sides 1 and 0.5 at Z = 0, and the tip stands 2 above its
    // right-angled corner. Turned a quarter about X, the tip would land at Y = -2 or Y = 2 and no
    // longer be 2 up.
    return {{{x, 0, 0}, {x + 1, 0, 0}, {x, 0.5f, 0}, {x, 0, 2}}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}, colour};
}

// Offset of the first place where the four bytes of v occur, or 0 if there is none. It steps by
// single bytes because chunks do not keep floats aligned.
std::size_t FindFloat(const std::vector<uint8_t>& b, float v)
{
    for (std::size_t i = 0; i + 4 <= b.size(); ++i)
        if (std::memcmp(&b[i], &v, 4) == 0) return i;
    return 0;
}

} // namespace

TEST(Model3ds, ExportedModelsReadBackInTheirOwnAxes)
{
    // Two wedges of four triangles give 24 indices. The second spans X from 5 to 6, well clear of
    // the first.
    const auto file = Export3ds({Wedge({1, 0, 0}), Wedge({0, 0, 1}, 5)});
    ASSERT_FALSE(file.empty());

    TMeshData mesh;
    std::string error;
    ASSERT_TRUE(Read3ds(file.data(), file.size(), mesh, error)) << error;
    ASSERT_TRUE(mesh.Valid());
    ASSERT_EQ(mesh.Parts.size(), 2u);
    EXPECT_EQ(mesh.Indices.size(), 24u);
    EXPECT_EQ(mesh.Normals.size(), mesh.Positions.size());

    // The tip of each wedge is still 2 up along Z and the second stands 5 along X.
    float top = -1, right = -1;
    for (std::size_t v = 0; v < mesh.VertexCount(); ++v) {
        top = std::max(top, mesh.Positions[v * 3 + 2]);
        right = std::max(right, mesh.Positions[v * 3 + 0]);
        EXPECT_GE(mesh.Positions[v * 3 + 1], -1e-6f) << "no vertex may turn below Y = 0";
        const float* n = &mesh.Normals[v * 3];
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-4f);
    }
    EXPECT_FLOAT_EQ(top, 2.0f);
    EXPECT_FLOAT_EQ(right, 6.0f);

    // Parts keep their own colours, and each one's triangles lie in its own wedge.
    for (const TMeshPart& part : mesh.Parts) {
        // Identifies the wedge by its colour, so the check does not depend on the order of the
        // parts.
        const bool blue = part.Diffuse[2] > 0.5f;
        EXPECT_NEAR(part.Diffuse[0], blue ? 0.0f : 1.0f, 1e-3f) << part.Name;
        EXPECT_EQ(part.IndexCount, 12u);
        for (uint32_t i = part.FirstIndex; i < part.FirstIndex + part.IndexCount; ++i) {
            const float x = mesh.Positions[mesh.Indices[i] * 3];
            EXPECT_EQ(x >= 5.0f, blue);
        }
    }

    // Faces keep their winding: the first face of the wedge (0, 2, 1) looks down, along -Z.
    const uint32_t* f = &mesh.Indices[mesh.Parts[0].FirstIndex];
    const float* a = &mesh.Positions[f[0] * 3];
    const float* b = &mesh.Positions[f[1] * 3];
    const float* c = &mesh.Positions[f[2] * 3];
    // Z component of the first face's normal. With a = (0, 0), b = (0, 0.5) and c = (1, 0) it is 0
    // * 0 - 0.5 * 1 = -0.5; reversed winding would give +0.5. The shift along X cancels out, so
    // either wedge may be the first part.
    const float crossZ = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    EXPECT_LT(crossZ, 0.0f);
}

TEST(Model3ds, RejectsBadFilesWithAReason)
{
    TPiece odd = Wedge({0, 1, 0});
    // Gives the tip a height that no other coordinate has, so that FindFloat can locate it in the
    // exported bytes.
    odd.Vertices[3] = {0, 0, 1.25f};
    const auto good = Export3ds({odd});
    ASSERT_FALSE(good.empty());
    const std::size_t marker = FindFloat(good, 1.25f);
    ASSERT_NE(marker, 0u);

    std::mt19937 rng(5);
    std::vector<uint8_t> noise(4096);
    for (auto& v : noise) v = uint8_t(rng());
    auto noisyMain = noise;
    // A main chunk header: the id 0x4D4D, then the length 0x00001000, low byte first. That is
    // 4096, the true size of the noise, so the header is consistent and the trouble starts with
    // the chunks inside.
    noisyMain[0] = 0x4D;
    noisyMain[1] = 0x4D;
    noisyMain[2] = 0x00;
    noisyMain[3] = 0x10;
    noisyMain[4] = noisyMain[5] = 0;

    auto patched = [&](std::size_t at, uint32_t v) {
        auto b = good;
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    // The bit pattern goes through memcpy because patched writes a uint32_t.
    float nan = std::nanf("");
    uint32_t nanBits;
    std::memcpy(&nanBits, &nan, 4);

    // The main chunk's length is at offset 2. A declared 0xFFFFFFF0 wraps round in 32-bit sums
    // once 16 is added. The plain truncation leaves the old length in place, while the shortened
    // one corrects it, so there the cut shows only in the chunks inside. The bare main chunk
    // declares 6 bytes, just its own header.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"random bytes", noise},
        {"random bytes in a main chunk", noisyMain},
        {"wrong magic", [&] { auto b = good; b[0] = 0x4C; return b; }()},
        {"main chunk only", {0x4D, 0x4D, 6, 0, 0, 0}},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size()) / 2)},
        {"huge declared size", patched(2, 0xFFFFFFF0u)},
        {"truncated, main chunk shortened to match", [&] {
             std::vector<uint8_t> b(good.begin(), good.begin() + long(good.size()) * 2 / 3);
             const uint32_t size = uint32_t(b.size());
             std::memcpy(&b[2], &size, 4);
             return b;
         }()},
        {"non-finite vertex", patched(marker, nanBits)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMeshData mesh;
        // Leaves something in the mesh, so that Empty() below proves the failed read cleared it.
        mesh.Indices = {0};
        std::string error;
        EXPECT_FALSE(Read3ds(c.bytes.data(), c.bytes.size(), mesh, error));
        EXPECT_FALSE(error.empty());
        // Even the wrong magic case has to be explained without that word.
        EXPECT_EQ(error.find("magic"), std::string::npos) << error;
        EXPECT_TRUE(mesh.Empty());
    }

    namespace fs = std::filesystem;
    TMeshData mesh;
    std::string error;
    EXPECT_FALSE(Read3dsFile((fs::temp_directory_path() / "questrel-no-such.3ds").string(), mesh, error));
    EXPECT_FALSE(error.empty());
}
