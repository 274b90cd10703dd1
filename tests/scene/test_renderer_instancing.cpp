// Template meshes and their proxies: where they show, in which colours, and in how many draws.

#include "SceneFixture.h"

namespace {

// A unit cube as an importer would deliver it, split into a top part and the rest.
TMeshData CubeMesh(bool twoParts)
{
    TMeshData m;
    const float p[8][3] = {{-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, .5f, -.5f}, {-.5f, .5f, -.5f},
                           {-.5f, -.5f, .5f},  {.5f, -.5f, .5f},  {.5f, .5f, .5f},  {-.5f, .5f, .5f}};
    for (const auto& v : p) m.Positions.insert(m.Positions.end(), {v[0], v[1], v[2]});
    // Top (+Y) first, then the five other faces, all counter-clockwise from outside.
    m.Indices = {3, 7, 6, 3, 6, 2,  4, 5, 6, 4, 6, 7,  0, 3, 2, 0, 2, 1,
                 1, 2, 6, 1, 6, 5,  0, 4, 7, 0, 7, 3,  0, 1, 5, 0, 5, 4};
    if (twoParts) {
        TMeshPart top{"top", 0, 6, {0, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}};
        TMeshPart rest{"rest", 6, 30, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 1}};
        m.Parts = {top, rest};
    }
    return m;
}

// A round mesh as an importer delivers it: three vertices of its own for every triangle.
TMeshData BallMesh(int slices, int stacks)
{
    TMeshData m;
    const float pi = 3.14159265f;
    auto corner = [&](int i, int j) {
        const float lat = -pi / 2 + pi * float(i) / float(stacks), lon = 2 * pi * float(j) / float(slices);
        const glm::vec3 p(std::cos(lat) * std::cos(lon), std::sin(lat), -std::cos(lat) * std::sin(lon));
        m.Positions.insert(m.Positions.end(), {p.x, p.y, p.z});
        m.Normals.insert(m.Normals.end(), {p.x, p.y, p.z});
        m.Indices.push_back(static_cast<uint32_t>(m.Indices.size()));
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            corner(i, j), corner(i, j + 1), corner(i + 1, j + 1);
            corner(i, j), corner(i + 1, j + 1), corner(i + 1, j);
        }
    return m;
}

int LitPixels(const TImage& image)
{
    int lit = 0;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) lit += Brightness(PixelAt(image, x, y)) > 0;
    return lit;
}

class InstancingFixture : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Models.SetParent(&Scene.Root());
        Models.Visible = false;   // templates show only through their proxies
        Template.SetParent(&Models);
        Things.SetParent(&Scene.Root());
    }
    TProxy& AddProxy(const glm::vec3& at)
    {
        Proxies.push_back(std::make_unique<TProxy>());
        TProxy& p = *Proxies.back();
        p.SetParent(&Things);
        p.SetMaster(&Template);
        p.Position = at;
        return p;
    }
    TDummyCube Models, Things;
    TFreeForm Template;
    std::vector<std::unique_ptr<TProxy>> Proxies;
};

TEST_F(InstancingFixture, ProxyShowsItsTemplateWithTheTemplatesColours)
{
    ASSERT_TRUE(Template.SetMeshData(CubeMesh(false)));
    Template.SetEmission({1, 1, 0, 1});
    Template.SetDiffuse({0, 0, 0, 1});
    Template.SetAmbient({0, 0, 0, 1});
    EXPECT_EQ(Brightness(PixelAt(Render(), 32, 32)), 0) << "the invisible template itself is not drawn";
    AddProxy({0, 0, 0}).Scale = {3, 3, 3};
    const TRgb c = PixelAt(Render(), 32, 32);
    EXPECT_EQ(c.R, 255);
    EXPECT_EQ(c.G, 255);
    EXPECT_EQ(c.B, 0);
}

TEST_F(InstancingFixture, UnsetTemplateColoursComeFromTheFilesParts)
{
    ASSERT_TRUE(Template.SetMeshData(CubeMesh(true)));
    Template.SetAmbient({0, 0, 0, 1});
    Template.SetDiffuse({0, 0, 0, 1});
    AddProxy({0, 0, 0}).Scale = {3, 3, 3};
    // Seen from above and in front: the top part is red, the front face blue.
    const TImage image = Render();
    int redTop = 0, blueFront = 0;
    for (int y = 0; y < 64; ++y) {
        const TRgb c = PixelAt(image, 32, y);
        if (c.R == 255 && c.B == 0) ++redTop;
        if (c.B == 255 && c.R == 0) ++blueFront;
    }
    EXPECT_GT(redTop, 3);
    EXPECT_GT(blueFront, 3);
    // A colour the template sets wins over every part.
    Template.SetEmission({0, 1, 0, 1});
    const TRgb c = PixelAt(Render(), 32, 32);
    EXPECT_EQ(c.G, 255);
    EXPECT_EQ(c.R + c.B, 0);
}

TEST_F(InstancingFixture, ManyProxiesTakeOneDrawPerTemplatePart)
{
    ASSERT_TRUE(Template.SetMeshData(CubeMesh(true)));
    TFreeForm other;
    other.SetParent(&Models);
    ASSERT_TRUE(other.SetMeshData(CubeMesh(false)));
    for (int i = 0; i < 50; ++i) AddProxy({float(i % 10) - 5, 0, float(i / 10) - 2});
    for (int i = 0; i < 7; ++i) AddProxy({0, 2, float(i)}).SetMaster(&other);
    Render();
    const TRenderStats& s = Renderer.LastStats();
    EXPECT_EQ(s.MeshDrawCalls, 2 + 1);
    EXPECT_EQ(s.Instances, 50 * 2 + 7);
    // Switching masters moves a proxy between the batches without adding draws.
    Proxies.front()->SetMaster(&other);
    Render();
    EXPECT_EQ(Renderer.LastStats().MeshDrawCalls, 3);
    EXPECT_EQ(Renderer.LastStats().Instances, 49 * 2 + 8);
}

TEST_F(InstancingFixture, ProxiesOfAnEmptyOrGoneTemplateDrawNothing)
{
    AddProxy({0, 0, 0}).Scale = {3, 3, 3};
    EXPECT_EQ(Brightness(PixelAt(Render(), 32, 32)), 0);
    EXPECT_EQ(Renderer.LastStats().MeshDrawCalls, 0);
    auto gone = std::make_unique<TFreeForm>();
    ASSERT_TRUE(gone->SetMeshData(CubeMesh(false)));
    Proxies.front()->SetMaster(gone.get());
    Render();
    EXPECT_EQ(Renderer.LastStats().MeshDrawCalls, 1);
    gone.reset();
    Render();
    EXPECT_EQ(Renderer.LastStats().MeshDrawCalls, 0);
}

TEST_F(InstancingFixture, ShapesOfOneLookShareADraw)
{
    std::vector<std::unique_ptr<TCube>> bricks;
    for (int i = 0; i < 20; ++i) {
        bricks.push_back(std::make_unique<TCube>());
        bricks.back()->SetParent(&Things);
        bricks.back()->Position = {float(i) * 0.4f - 4, 0, 0};
        // Each brick its own colour, as random bricks are: colours travel with the instance.
        bricks.back()->Material.Emission = {float(i) / 20, 0, 0, 1};
    }
    Render();
    EXPECT_EQ(Renderer.LastStats().ShapeDrawCalls, 1);
    EXPECT_EQ(Renderer.LastStats().Instances, 20);
}

TEST_F(InstancingFixture, WhatTheCameraCannotSeeIsNotDrawn)
{
    ASSERT_TRUE(Template.SetMeshData(CubeMesh(false)));
    AddProxy({0, 0, 0});
    AddProxy({0, 0, 40});    // behind the camera
    AddProxy({300, 0, 0});   // far off to the side
    AddProxy({0, 0, -2000}); // beyond the depth of view
    Render();
    EXPECT_EQ(Renderer.LastStats().Instances, 1);
    EXPECT_EQ(Renderer.LastStats().MeshDrawCalls, 1);
}

// A two-sided mesh may leave out the faces turned away only where they cannot show: not when it
// is open, not when the eye is inside it.
TEST_F(InstancingFixture, TwoSidedMeshShowsItsInsideWhereItCanBeSeen)
{
    struct TCase {
        const char* Name;
        bool OpenTop;
        glm::vec3 Scale;
    };
    for (const TCase& c : {TCase{"open at the top", true, {3, 1, 3}}, TCase{"around the eye", false, {40, 40, 40}}}) {
        TMeshData mesh = CubeMesh(false);
        if (c.OpenTop) mesh.Indices.erase(mesh.Indices.begin(), mesh.Indices.begin() + 6);
        ASSERT_TRUE(Template.SetMeshData(mesh));
        Template.Material = Flat({0, 1, 0, 1});
        Template.Material.FaceCulling = false;
        Proxies.clear();
        AddProxy({0, 0, 0}).Scale = c.Scale;
        const TRgb centre = PixelAt(Render(), 32, 32);
        EXPECT_EQ(centre.G, 255) << c.Name;
        EXPECT_EQ(centre.R, 0) << c.Name;
    }
}

TEST_F(InstancingFixture, SmallOnThePictureFewerTrianglesSameShape)
{
    // 1536 triangles, about six pixels in radius on a 64-pixel picture, 24 on a 256-pixel one.
    ASSERT_TRUE(Template.SetMeshData(BallMesh(32, 24)));
    Template.SetEmission({1, 1, 1, 1});
    for (const bool twoSided : {false, true}) {
        Template.Material.FaceCulling = !twoSided;
        AddProxy({0, 0, 0});
        const TImage large = Render(256, 256);
        EXPECT_EQ(Renderer.LastStats().Triangles, 1536) << "drawn large, the whole mesh";
        const TImage small = Render(64, 64);
        EXPECT_LT(Renderer.LastStats().Triangles, 1536 / 2) << "drawn small, far fewer triangles";
        EXPECT_GT(Renderer.LastStats().Triangles, 0);
        // The same disc either way: the small picture covers a sixteenth of the large one's pixels.
        const double expected = LitPixels(large) / 16.0;
        EXPECT_NEAR(LitPixels(small), expected, expected * 0.15) << "two-sided " << twoSided;
        Proxies.clear();
    }
}

TEST_F(InstancingFixture, SpheresTooTakeFewerTrianglesWhenSmall)
{
    TSphere ball;
    ball.SetParent(&Things);
    ball.Radius = 1;
    ball.Material = Flat({1, 1, 1, 1});
    const TImage large = Render(512, 512);
    const int full = Renderer.LastStats().Triangles;
    const TImage small = Render(64, 64);
    EXPECT_LT(Renderer.LastStats().Triangles, full / 4);
    const double expected = LitPixels(large) / 64.0;
    EXPECT_NEAR(LitPixels(small), expected, expected * 0.15);
}

} // namespace
