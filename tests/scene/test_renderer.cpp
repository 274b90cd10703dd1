// What reaches the picture: shapes in their colours, the sky, library materials, textures,
// transparency, tiles.

#include "SceneFixture.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

TEST_F(SceneFixture, EmptySceneIsBackgroundColour)
{
    Scene.BackgroundColor = {0, 0, 0, 1};
    const TImage black = Render(16, 16);
    ASSERT_TRUE(black.Valid());
    EXPECT_EQ(Brightness(PixelAt(black, 8, 8)), 0);
}

TEST_F(SceneFixture, PlaneShowsItsColourWhereItLies)
{
    // A land plane facing up, seen from above and behind: it fills the lower middle of the picture.
    TPlane land;
    land.SetParent(&Scene.Root());
    land.Width = land.Height = 10;
    land.SetDirection({0, 1, 0});
    land.SetUp({-1, 0, 0});
    land.Material = Flat({0.0f, 1.0f, 0.0f, 1.0f});
    const TImage image = Render();
    const TRgb centre = PixelAt(image, 32, 32);
    EXPECT_EQ(centre.G, 255);
    EXPECT_EQ(centre.R, 0);
    EXPECT_EQ(centre.B, 0);
    // Above the plane's far edge the picture stays black.
    EXPECT_EQ(Brightness(PixelAt(image, 32, 1)), 0);
}

TEST_F(SceneFixture, PlaneFacingAwayIsCulledUnlessCullingIsOff)
{
    TPlane plane;
    plane.SetParent(&Scene.Root());
    plane.Width = plane.Height = 10;
    plane.SetDirection({0, -1, 0});   // faces the ground, away from the camera
    plane.Material = Flat({1, 1, 1, 1});
    EXPECT_EQ(Brightness(PixelAt(Render(), 32, 32)), 0);
    plane.Material.FaceCulling = false;
    EXPECT_GT(Brightness(PixelAt(Render(), 32, 32)), 600);
}

TEST_F(SceneFixture, LightingFollowsTheLight)
{
    TPlane land;
    land.SetParent(&Scene.Root());
    land.Width = land.Height = 10;
    land.SetDirection({0, 1, 0});
    land.Material.Ambient = {0, 0, 0, 1};
    land.Material.Diffuse = {1, 1, 1, 1};
    const int lit = Brightness(PixelAt(Render(), 32, 32));
    Light.Position = {0, -1000, 0};   // under the land: its top gets no light
    const int unlit = Brightness(PixelAt(Render(), 32, 32));
    EXPECT_GT(lit, 700);
    EXPECT_EQ(unlit, 0);
}

TEST_F(SceneFixture, SkyDomeBandsColourTheBackground)
{
    TSkyDome sky;
    sky.SetParent(&Scene.Root());
    sky.SetDirection({0, -1, 0});
    sky.SetUp({0, 0, 1});
    TSkyBand low;
    low.StartAngle = -90;
    low.StopAngle = 15;
    low.StartColor = low.StopColor = {1, 1, 1, 1};
    TSkyBand high;
    high.StartAngle = 15;
    high.StopAngle = 90;
    high.StartColor = high.StopColor = {0.137255f, 0.137255f, 0.556863f, 1};
    high.Stacks = 4;
    sky.Bands = {low, high};
    // Look level: the upper picture is high sky (blue), the lower is below the horizon (white).
    Camera.TargetObject.Clear();
    Camera.Position = {0, 1, 0};
    Camera.SetDirection({1, 0, 0});
    const TImage image = Render();
    const TRgb top = PixelAt(image, 32, 0);
    const TRgb bottom = PixelAt(image, 32, 63);
    EXPECT_NEAR(top.B, 142, 2);
    EXPECT_NEAR(top.R, 35, 2);
    EXPECT_EQ(Brightness(bottom), 765);
}

TEST_F(SceneFixture, LibraryMaterialWinsOverOwnOnlyWhileTheLibraryHoldsIt)
{
    TCube cube;
    cube.SetParent(&Scene.Root());
    cube.CubeWidth = cube.CubeHeight = cube.CubeDepth = 4;
    cube.Material = Flat({1, 0, 0, 1});
    cube.LibMaterialName = "rock";
    EXPECT_EQ(PixelAt(Render(), 32, 32).R, 255) << "a name the library lacks leaves the own material";
    Scene.Materials().Add("rock", Flat({0, 0, 1, 1}));
    const TRgb withLibrary = PixelAt(Render(), 32, 32);
    EXPECT_EQ(withLibrary.B, 255);
    EXPECT_EQ(withLibrary.R, 0);
    Scene.Materials().Remove("rock");
    EXPECT_EQ(PixelAt(Render(), 32, 32).R, 255);
}

TEST_F(SceneFixture, TextureKeepsItsTopRowUpAndTiles)
{
    // Red top half, blue bottom half, on a wall facing the camera.
    TImage picture;
    picture.Width = picture.Height = 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.Rgb.insert(picture.Rgb.end(), {uint8_t(y < 8 ? 255 : 0), 0, uint8_t(y < 8 ? 0 : 255)});
    TPlane wall;
    wall.SetParent(&Scene.Root());
    wall.Width = wall.Height = 4;
    wall.Material = Flat({1, 1, 1, 1});
    ASSERT_TRUE(wall.Material.SetTextureImage(picture));
    Camera.TargetObject.Clear();
    Camera.Position = {0, 0, 5};
    Camera.SetDirection({0, 0, -1});
    Camera.FocalLength = 60.0f / 0.4f;   // the wall spans the middle of the picture
    TImage image = Render();
    // Sample well inside each half, away from the blend at the middle.
    EXPECT_GT(PixelAt(image, 32, 24).R, 200);
    EXPECT_LT(PixelAt(image, 32, 24).B, 60);
    EXPECT_GT(PixelAt(image, 32, 40).B, 200);
    EXPECT_LT(PixelAt(image, 32, 40).R, 60);
    // Two tiles up: the picture repeats, so a quarter from the top is blue now.
    wall.YTiles = 2;
    image = Render();
    EXPECT_GT(PixelAt(image, 32, 28).B, 200);
}

TEST_F(SceneFixture, TransparentWallBlendsWithWhatIsBehind)
{
    TPlane back;
    back.SetParent(&Scene.Root());
    back.Width = back.Height = 20;
    back.Position = {0, 0, -2};
    back.Material = Flat({0, 0, 1, 1});
    TPlane glass;
    glass.SetParent(&Scene.Root());
    glass.Width = glass.Height = 20;
    glass.Material = Flat({1, 0, 0, 0.25f});
    glass.Material.Blending = TBlendMode::Transparency;
    Camera.TargetObject.Clear();
    Camera.Position = {0, 0, 5};
    Camera.SetDirection({0, 0, -1});
    const TRgb c = PixelAt(Render(), 32, 32);
    EXPECT_NEAR(c.R, 64, 3);
    EXPECT_NEAR(c.B, 191, 3);
}

TEST_F(SceneFixture, TiledPictureMatchesOnePiece)
{
    TSphere ball;
    ball.SetParent(&Scene.Root());
    ball.Radius = 3;
    ball.Material.Diffuse = {1, 0.5f, 0.2f, 1};
    TPlane land;
    land.SetParent(&Scene.Root());
    land.Width = land.Height = 30;
    land.SetDirection({0, 1, 0});
    land.Material = Flat({0, 0.6f, 0, 1});
    const TImage whole = Render(100, 60);
    Renderer.SetMaxTileSide(16);
    const TImage tiled = Render(100, 60);
    ASSERT_TRUE(tiled.Valid());
    int differing = 0;
    for (std::size_t i = 0; i < whole.Rgb.size(); ++i)
        if (std::abs(int(whole.Rgb[i]) - int(tiled.Rgb[i])) > 8) ++differing;
    // Rasterisation at tile seams may round a few edge pixels differently, nothing more.
    EXPECT_LT(differing, 30);
}

TEST_F(SceneFixture, PictureSizesOutsideTheLimitsFailClearly)
{
    struct TCase {
        int W, H;
    };
    for (const TCase c : {TCase{0, 10}, TCase{10, -1}, TCase{20000, 20000}}) {
        TImage image;
        image.Width = 1;
        std::string error;
        EXPECT_FALSE(Renderer.RenderToImage(Scene, c.W, c.H, image, error)) << c.W << " x " << c.H;
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(image.Valid());
    }
}


// Things that share a place, within the rounding the world leaves between two things put in one
// spot: one is drawn over the other, all over, the same in every picture as the eye moves, and
// the same picture twice from the same place.
TEST_F(SceneFixture, ThingsInOnePlaceShowOneOfThemWholeAndStill)
{
    for (const bool cubes : {false, true}) {
        SCOPED_TRACE(cubes ? "two cubes" : "two spheres");
        std::vector<std::unique_ptr<TMaterialObject>> things;
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<TMaterialObject> t;
            if (cubes) {
                auto cube = std::make_unique<TCube>();
                cube->CubeWidth = cube->CubeHeight = cube->CubeDepth = 4;
                t = std::move(cube);
            } else {
                auto ball = std::make_unique<TSphere>();
                ball->Radius = 3;
                t = std::move(ball);
            }
            t->SetParent(&Scene.Root());
            t->Position = glm::vec3(0.3f, 0.7f, -0.2f) + glm::vec3(0, 1e-5f, -1e-5f) * static_cast<float>(i);
            t->Material = Flat(i == 0 ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 0, 1, 1));
            things.push_back(std::move(t));
        }
        for (int frame = 0; frame < 6; ++frame) {
            Camera.Position = {0.37f * frame, 10.0f + 0.11f * frame, 10.0f - 0.23f * frame};
            const TImage image = Render(96, 96);
            int red = 0, blue = 0;
            for (int y = 0; y < 96; ++y)
                for (int x = 0; x < 96; ++x) {
                    const TRgb p = PixelAt(image, x, y);
                    red += p.R > 200 && p.B < 50;
                    blue += p.B > 200 && p.R < 50;
                }
            ASSERT_GT(blue, 500) << "frame " << frame << ": the one placed last shows";
            EXPECT_EQ(red, 0) << "frame " << frame;
            if (frame == 0) {
                EXPECT_EQ(Render(96, 96).Rgb, image.Rgb) << "the same picture again";
            }
        }
    }
}

} // namespace
