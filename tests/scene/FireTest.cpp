// Fire: bursts, ageing on the cadencer's time, effects that die with their objects, and the
// additive glow in the picture.

#include "SceneFixture.h"

#include "scene/Fire.h"

#include <glm/geometric.hpp>

namespace {

// Checks a fire manager through a hidden chain: the host owns an effect, the effect is bound to
// the manager, and bursts start at the host's position. The manager ages its particles when its
// cadencer progresses, or when a test calls Advance directly. The base SetUp has to run first,
// since it readies the renderer and camera.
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
    // Members are destroyed in reverse order, so the host and its effect go before the manager,
    // and the manager before its cadencer.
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
        // Dividing by the speed, at least 8 here, adds unit vectors. For 300 random directions the
        // sum is about 17 long, or 0.06 each, well under the limit.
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
    // At the lowest speed, 8 x 0.5 s gives 4 units, so 3.5 leaves some slack.
    EXPECT_GT(glm::length(Manager.Particles()[0].Position - glm::vec3(1, 2, 3)), 3.5f);
    for (int i = 0; i < 7; ++i) Cadencer.Progress(0.25);   // 2.25 s in all
    EXPECT_TRUE(Manager.Particles().empty());
}

TEST_F(FireFixture, FlamesBurnWhileTheHostLivesAndIsShown)
{
    Manager.ParticleInterval = 0.05f;
    Manager.Advance(0.5);
    // 0.5 s at one flame per 0.05 s makes about ten; nine allows for rounding.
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
    // Zero speed keeps them where the camera aims, the middle pixel.
    Manager.IsotropicExplosion(0, 0, 1, 3);   // three particles on one spot
    const TImage image = Render();
    const TRgb c = PixelAt(image, 32, 32);
    EXPECT_EQ(c.R, 255);
    // One particle alone gives at most about 128 green, so more proves that they add.
    EXPECT_GT(c.G, 128) << "three halves of green add up";
    EXPECT_EQ(Renderer.LastStats().Particles, 3);
}

TEST(Cadencer, ProgressHookCannotReenterItself)
{
    TScene scene;
    TCadencer cadencer(scene);
    int calls = 0;
    cadencer.OnProgress = [&](double, double) {
        ++calls;
        // The nested call is dropped, not queued: time ends at 1.0, not 2.0.
        cadencer.Progress(1.0);
    };
    cadencer.Progress(1.0);
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(cadencer.CurrentTime(), 1.0);
}

} // namespace
