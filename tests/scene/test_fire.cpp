// Fire: bursts, ageing on the cadencer's time, effects that die with their objects, and the
// additive glow in the picture.

#include "SceneFixture.h"

#include "scene/Fire.h"

#include <glm/geometric.hpp>

#include <utility>
#include <vector>

namespace {

struct FireFixture : SceneFixture {
    void SetUp() override
    {
        SceneFixture::SetUp();
        Host->SetParent(&Scene.Root());
        Host->Position = {1, 2, 3};
        Manager.ParticleInterval = 0;   // bursts only, unless a test asks for flames
        Manager.SetCadencer(&Cadencer);
        Host->AddEffect(std::make_unique<TFireEffect>())->SetManager(&Manager);
    }
    TCadencer Cadencer{Scene};
    TFireManager Manager{Scene};
    std::unique_ptr<TProxy> Host = std::make_unique<TProxy>();
};

TEST_F(FireFixture, IsotropicBurstFillsTheManagerWithParticlesAtTheirSpeeds)
{
    Manager.MaxParticles = 300;
    Manager.IsotropicExplosion(8, 10, 5);
    ASSERT_EQ(Manager.Particles().size(), 300u);
    glm::vec3 sum(0.0f);
    for (const auto& p : Manager.Particles()) {
        const float speed = glm::length(p.Velocity);
        EXPECT_GE(speed, 8.0f - 1e-4f);
        EXPECT_LE(speed, 10.0f + 1e-4f);
        EXPECT_EQ(p.Position, glm::vec3(1, 2, 3));
        EXPECT_FLOAT_EQ(p.Life, Manager.ParticleLife * 5);
        sum += p.Velocity / speed;
    }
    // Every way alike: the directions nearly cancel out.
    EXPECT_LT(glm::length(sum) / 300.0f, 0.15f);
    Manager.IsotropicExplosion(8, 10, 5);
    EXPECT_EQ(Manager.Particles().size(), 300u) << "a full manager takes no more";
}

TEST_F(FireFixture, ParticlesMoveAndDieOnTheirCadencersTimeOnly)
{
    Manager.ParticleLife = 1.0f;
    Manager.IsotropicExplosion(8, 10, 2, 10);   // they live 2 seconds
    TCadencer other(Scene);
    other.Progress(5.0);
    EXPECT_EQ(Manager.Particles().size(), 10u) << "another cadencer's time does not move this fire";
    double seen = 0;
    Cadencer.OnProgress = [&](double, double now) { seen = now; };
    Cadencer.Progress(0.25);
    Cadencer.Progress(0.25);
    EXPECT_DOUBLE_EQ(seen, 0.5);
    ASSERT_EQ(Manager.Particles().size(), 10u);
    EXPECT_GT(glm::length(Manager.Particles()[0].Position - glm::vec3(1, 2, 3)), 3.5f);
    for (int i = 0; i < 7; ++i) Cadencer.Progress(0.25);   // 2.25 s in all
    EXPECT_TRUE(Manager.Particles().empty());
}

TEST_F(FireFixture, FlamesBurnWhileTheHostLivesAndIsShown)
{
    Manager.ParticleInterval = 0.05f;
    Manager.Advance(0.5);
    const std::size_t burning = Manager.Particles().size();
    EXPECT_GE(burning, 9u);
    Host->Visible = false;
    Manager.Advance(0.05);
    EXPECT_LE(Manager.Particles().size(), burning) << "a hidden host makes no new flames";
    Host->Visible = true;
    Host.reset();   // the host is gone, and its effect with it
    EXPECT_TRUE(Manager.Effects().empty());
    Manager.IsotropicExplosion(8, 10, 1);
    Manager.Advance(10);
    EXPECT_TRUE(Manager.Particles().empty());
}

TEST_F(FireFixture, FireAddsLightToThePicture)
{
    Camera.TargetObject.Set(Host.get());
    Manager.InnerColor = Manager.OuterColor = {1, 0.5f, 0, 1};
    Manager.ParticleSize = 2;
    Manager.IsotropicExplosion(0, 0, 1, 3);   // three particles on one spot
    const TImage image = Render();
    const TRgb c = PixelAt(image, 32, 32);
    EXPECT_EQ(c.R, 255);
    EXPECT_GT(c.G, 128) << "three halves of green add up";
    EXPECT_EQ(Renderer.LastStats().Particles, 3);
}

// The camera looks at the origin from 14.1 away; one unit across there is 1.25 x the picture's
// height / 14.1 pixels. A glow keeps its whole disc however it is drawn: when it is too large to
// be drawn as one point, and when its middle lies just outside the picture but its edge inside.
TEST_F(FireFixture, AGlowKeepsItsWholeDiscWhenHugeOrReachingInOverTheEdge)
{
    const struct {
        const char* What;
        int Side;            // of the square picture
        float Size;          // the glow's diameter in scene units
        std::vector<float> Xs;  // where the glows are, along the picture's width
        std::vector<std::pair<int, int>> Lit;
    } cases[] = {
        // About 815 pixels across: the corners, 181 pixels from the middle, are well inside.
        {"larger than the largest point", 256, 36.0f, {0.0f}, {{0, 0}, {255, 255}, {0, 255}}},
        // 32 pixels across, the middles 4 pixels beyond the left and the right edge.
        {"middles just outside the picture", 64, 5.66f, {-6.36f, 6.36f}, {{0, 32}, {63, 32}}},
    };
    Manager.InnerColor = Manager.OuterColor = {1, 0.5f, 0, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Manager.Advance(10.0);   // the last case's glows die
        ASSERT_TRUE(Manager.Particles().empty());
        Manager.ParticleSize = c.Size;
        for (float x : c.Xs) {
            Host->Position = {x, 0, 0};
            Manager.IsotropicExplosion(0, 0, 1, 1);
        }
        const TImage image = Render(c.Side, c.Side);
        for (const auto& [x, y] : c.Lit) EXPECT_GT(PixelAt(image, x, y).R, 100) << "at " << x << ", " << y;
        EXPECT_EQ(Renderer.LastStats().Particles, static_cast<int>(c.Xs.size()));
    }
}

TEST(Cadencer, ProgressHookCannotReenterItself)
{
    TScene scene;
    TCadencer cadencer(scene);
    int calls = 0;
    cadencer.OnProgress = [&](double, double) {
        ++calls;
        cadencer.Progress(1.0);
    };
    cadencer.Progress(1.0);
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(cadencer.CurrentTime(), 1.0);
}

} // namespace
