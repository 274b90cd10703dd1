// The renderer's mesh work without GL: the unit shapes and template meshes as they are uploaded,
// welded, checked for closed shells and given shadow indices and coarser levels.

#include "scene/RendererMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace RendererMeshes;

namespace {

// A level's shadow triangles, as the shadow pass draws them.
std::vector<uint32_t> ShadowTriangles(const TVertexData& d, const TDetail& level)
{
    return {d.I.begin() + level.ShadowFirst, d.I.begin() + level.ShadowFirst + level.ShadowCount};
}

// A closed cube as an importer hands it over: three corners of their own per triangle.
TMeshData CubeSoup(bool inward)
{
    const TVertexData cube = MakeCube();
    TMeshData mesh;
    for (std::size_t t = 0; t + 2 < cube.I.size(); t += 3)
        for (int k : {0, inward ? 2 : 1, inward ? 1 : 2}) {
            const float* v = &cube.V[cube.I[t + static_cast<std::size_t>(k)] * 8];
            mesh.Positions.insert(mesh.Positions.end(), {v[0], v[1], v[2]});
            mesh.Normals.insert(mesh.Normals.end(), {v[3], v[4], v[5]});
            mesh.Indices.push_back(static_cast<uint32_t>(mesh.Indices.size()));
        }
    return mesh;
}

} // namespace

TEST(RendererMeshes, TheCubeAsUploadedIsAClosedShellAndThePlaneIsNot)
{
    const struct {
        const char* Name;
        TVertexData (*Make)();
        bool Closed;
    } cases[] = {{"cube", MakeCube, true}, {"plane", MakePlane, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool closed = c.Closed;
        TVertexData d = c.Make();
        OneLevel(d);
        AddShadowIndices(d);
        ASSERT_EQ(d.Details.size(), 1u);
        EXPECT_EQ(d.Details[0].Closed, closed);
        EXPECT_EQ(d.Details[0].ShadowBalanced, closed);
        EXPECT_EQ(static_cast<std::size_t>(d.Details[0].ShadowCount), d.Details[0].Parts[0].second);
    }
}

TEST(RendererMeshes, EachCoarserLevelOfTheSphereIsForASmallerPictureWithFewerTriangles)
{
    TVertexData d = MakeSphere();
    OneLevel(d); // keeps the sphere's own three levels
    AddShadowIndices(d);
    ASSERT_EQ(d.Details.size(), 3u);
    for (std::size_t k = 1; k < d.Details.size(); ++k) {
        EXPECT_LT(d.Details[k].UpTo, d.Details[k - 1].UpTo);
        EXPECT_LT(d.Details[k].Parts[0].second, d.Details[k - 1].Parts[0].second);
        EXPECT_LT(d.Details[k].ShadowCount, d.Details[k - 1].ShadowCount);
    }
}

TEST(RendererMeshes, ATriangleSoupIsWeldedAndItsShadowSharesCornersByPosition)
{
    const TVertexData d = FromMesh(CubeSoup(false));
    // Faces keep their own normals: four corners a face; the shadow needs the eight corners only.
    EXPECT_EQ(d.Count(), 24u);
    ASSERT_FALSE(d.Details.empty());
    const std::vector<uint32_t> shadow = ShadowTriangles(d, d.Details.front());
    EXPECT_EQ(shadow.size(), 36u);
    EXPECT_EQ(std::set<uint32_t>(shadow.begin(), shadow.end()).size(), 8u);
    EXPECT_TRUE(d.Details.front().Closed);

    glm::vec3 centre;
    float radius = 0;
    Bound(d, centre, radius);
    EXPECT_EQ(centre, glm::vec3(0));
    EXPECT_FLOAT_EQ(radius, std::sqrt(0.75f));
}

TEST(RendererMeshes, AShellTurnedInsideOutOrLeftOpenIsNotClosed)
{
    EXPECT_FALSE(FromMesh(CubeSoup(true)).Details.front().Closed) << "faces looking inward";
    TMeshData open = CubeSoup(false);
    open.Indices.resize(open.Indices.size() - 6); // one face missing
    const TVertexData d = FromMesh(open);
    EXPECT_FALSE(d.Details.front().Closed);
    EXPECT_FALSE(d.Details.front().ShadowBalanced);
    EXPECT_TRUE(IsBalanced({0, 1, 2, 0, 2, 1})) << "a face doubled back on itself runs each edge both ways";
}
