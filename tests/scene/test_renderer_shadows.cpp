// Planar shadows on a shadow plane: where they fall, how dark, and on what.

#include "SceneFixture.h"

#include <utility>

namespace {

class ShadowFixture : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Land.SetParent(&Scene.Root());
        Land.Width = Land.Height = 40;
        Land.SetDirection({0, 1, 0});
        Land.SetUp({-1, 0, 0});
        Land.Material = Flat({1, 1, 1, 1});
        Land.ShadowingObject.Set(&Things);
        Land.ShadowedLight.Set(&Light);
        Things.SetParent(&Scene.Root());
        // Looking straight down from high above, so the picture is a map of the land.
        Camera.TargetObject.Clear();
        Camera.Position = {0, 50, 0};
        Camera.SetUp({0, 0, -1});
        Camera.SetDirection({0, -1, 0});
    }
    // A small box floating above the land, off to one side of the picture.
    std::unique_ptr<TCube> Box(TSceneObject& parent, const glm::vec3& at)
    {
        auto box = std::make_unique<TCube>();
        box->SetParent(&parent);
        box->Position = at;
        box->CubeWidth = box->CubeHeight = box->CubeDepth = 2;
        box->Material = Flat({1, 1, 1, 1});
        return box;
    }
    TShadowPlane Land;
    TDummyCube Things;
};

TEST_F(ShadowFixture, CasterDarkensTheLandUnderItFromTheLight)
{
    // The light stands off to +X, so the shadow of a box at the centre falls towards -X.
    Light.Position = {100, 100, 0};
    auto box = Box(Things, {0, 5, 0});
    const TImage image = Render();
    const TRgb shadow = PixelAt(image, 23, 32);   // land 5 units to -X of the box
    const TRgb sunny = PixelAt(image, 41, 32);
    EXPECT_EQ(Brightness(sunny), 765);
    // White land under (0.15, 0.15, 0.15) at 40%: 255 x 0.6 + 38 x 0.4.
    EXPECT_NEAR(shadow.R, 168, 3);
    EXPECT_EQ(shadow.R, shadow.B);
    EXPECT_GT(Renderer.LastStats().ShadowDrawCalls, 0);
}

// A mesh casts its whole shadow, closed or open (a box without its top throws the shadow of
// its far wall, which turns away from the light), and closed but wound inside out, as a folded
// coarse level may be in places.
TEST_F(ShadowFixture, MeshCastsItsWholeShadow)
{
    Light.Position = {100, 100, 0};
    struct TCase {
        const char* Name;
        bool OpenTop;
        bool InsideOut;
    };
    for (const TCase& c : {TCase{"closed", false, false}, TCase{"open at the top", true, false},
                           TCase{"closed, inside out", false, true}}) {
        TMeshData mesh;
        const float p[8][3] = {{-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, .5f, -.5f}, {-.5f, .5f, -.5f},
                               {-.5f, -.5f, .5f},  {.5f, -.5f, .5f},  {.5f, .5f, .5f},  {-.5f, .5f, .5f}};
        for (const auto& v : p) mesh.Positions.insert(mesh.Positions.end(), {v[0], v[1], v[2]});
        mesh.Indices = {3, 7, 6, 3, 6, 2, 4, 5, 6, 4, 6, 7, 0, 3, 2, 0, 2, 1,
                        1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3, 0, 1, 5, 0, 5, 4};
        if (c.OpenTop) mesh.Indices.erase(mesh.Indices.begin(), mesh.Indices.begin() + 6);
        if (c.InsideOut)
            for (std::size_t t = 0; t + 2 < mesh.Indices.size(); t += 3) std::swap(mesh.Indices[t + 1], mesh.Indices[t + 2]);
        TFreeForm form;
        form.SetParent(&Things);
        ASSERT_TRUE(form.SetMeshData(mesh));
        form.Material = Flat({1, 1, 1, 1});
        form.Position = {0, 5, 0};
        form.Scale = {2, 2, 2};
        const TImage image = Render();
        EXPECT_NEAR(PixelAt(image, 23, 32).R, 168, 3) << c.Name;
        EXPECT_NEAR(PixelAt(image, 20, 32).R, 168, 3) << c.Name << ": the far end of the shadow";
        EXPECT_EQ(Brightness(PixelAt(image, 41, 32)), 765) << c.Name;
        form.SetParent(nullptr);
    }
}

TEST_F(ShadowFixture, OverlappingShadowsDarkenOnce)
{
    // Two boxes, one higher and further towards the light, throw their shadows onto one spot.
    Light.Position = {100, 100, 0};
    auto low = Box(Things, {0, 5, 0});
    const int once = PixelAt(Render(), 23, 32).R;
    auto high = Box(Things, {5, 10, 0});
    const int both = PixelAt(Render(), 23, 32).R;
    EXPECT_NEAR(once, 168, 3);
    EXPECT_EQ(both, once);
}

TEST_F(ShadowFixture, OnlyTheChosenNodesChildrenCastAndOnlyOnTheLand)
{
    Light.Position = {100, 100, 0};
    TDummyCube elsewhere;
    elsewhere.SetParent(&Scene.Root());
    auto box = Box(elsewhere, {0, 5, 0});
    EXPECT_EQ(Brightness(PixelAt(Render(), 23, 32)), 765) << "not under the shadowing node";
    box->SetParent(&Things);
    EXPECT_LT(Brightness(PixelAt(Render(), 23, 32)), 600);
    // Off the land's edge the shadow does not show on the black background.
    Land.Width = Land.Height = 8;
    box->Position = {0, 30, 0};
    const TImage image = Render();
    EXPECT_EQ(Brightness(PixelAt(image, 5, 32)), 0);
    // Without its light the shadow plane is a plain plane.
    Land.Width = Land.Height = 40;
    box->Position = {0, 5, 0};
    Land.ShadowedLight.Clear();
    EXPECT_EQ(Brightness(PixelAt(Render(), 23, 32)), 765);
    EXPECT_EQ(Renderer.LastStats().ShadowDrawCalls, 0);
}

// A caster whose colour is not drawn still throws its shadow into view: one out of the picture,
// and one smaller than half a pixel whose light stands just above it, so that its shadow is
// several pixels wide.
TEST_F(ShadowFixture, CasterNotDrawnStillThrowsItsShadowIntoView)
{
    const struct {
        const char* What;
        glm::vec3 Light, At;
        float Size;
    } cases[] = {
        {"above the camera, out of the picture", {0, 1000, 0}, {0, 60, 0}, 6.0f},
        {"a third of a pixel across", {0, 45.5f, 0}, {0, 45, 0}, 0.02f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Light.Position = c.Light;
        auto box = Box(Things, c.At);
        box->CubeWidth = box->CubeDepth = box->CubeHeight = c.Size;
        const TImage image = Render();
        EXPECT_EQ(Renderer.LastStats().Instances, 1) << "only the land is drawn";
        EXPECT_NEAR(PixelAt(image, 32, 32).R, 168, 3);
    }
}

} // namespace
