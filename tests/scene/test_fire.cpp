// Fire: bursts, ageing on the cadencer's time, effects that die with their objects, the look of
// a particle as it ages, the embers a manager leaves, and the fire in the picture.

#include "SceneFixture.h"

#include "scene/Fire.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <memory>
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

TEST_F(FireFixture, ACrowdOfFlamesGlowsInItsOwnColourNotWhite)
{
    Camera.TargetObject.Set(Host.get());
    Manager.InnerColor = Manager.OuterColor = {1, 0.5f, 0, 1};
    Manager.HeatTime = 100;   // no cooling
    Manager.ParticleSize = 2;
    Manager.IsotropicExplosion(0, 0, 1, 1);
    const TRgb one = PixelAt(Render(), 32, 32);
    Manager.IsotropicExplosion(0, 0, 1, 60);   // sixty more on the same spot
    const TImage image = Render();
    const TRgb crowd = PixelAt(image, 32, 32);
    EXPECT_GT(crowd.R, one.R) << "many flames are brighter than one";
    EXPECT_EQ(crowd.R, 255);
    EXPECT_GE(crowd.G, 128);
    EXPECT_LE(crowd.G, static_cast<int>(128 * Manager.FlameGlow) + 4) << "but only so much: orange stays orange";
    EXPECT_LT(crowd.B, 8);
    EXPECT_EQ(Renderer.LastStats().Particles, 61);
}

TEST(FireLook, AParticleBurnsWhiteYellowThenOrangeAndRedThenTurnsToSmokeThatThinsOut)
{
    TFireLook look;
    look.OuterColor.r = 0.9f;
    TFireParticle p;
    p.Life = 5;
    // The colour a thick crowd of such particles shows: what each adds over what each hides.
    const auto seen = [&](float age) {
        p.Age = age;
        const TParticleLook l = look.Look(p);
        return std::pair{l.Cover > 0 ? l.Colour / l.Cover : glm::vec3(0), l};
    };
    {
        SCOPED_TRACE("at birth: white-yellow");
        const auto [c, l] = seen(0);
        EXPECT_GE(c.b, 0.6f * c.r);
        EXPECT_GE(c.g, 0.9f * c.r);
        EXPECT_LT(c.b, c.g);
        EXPECT_FLOAT_EQ(l.Size, look.ParticleSize);
    }
    {
        SCOPED_TRACE("cooling: orange");
        const auto [c, l] = seen(0.75f * look.HeatTime);
        EXPECT_GT(c.g, 0.3f * c.r);
        EXPECT_LT(c.g, 0.75f * c.r);
        EXPECT_LT(c.b, 0.2f * c.r);
    }
    {
        SCOPED_TRACE("cooler: red, going dark");
        const auto [c, l] = seen(1.25f * look.HeatTime);
        EXPECT_LT(c.g, 0.35f * c.r);
        EXPECT_LT(c.r, 0.8f);
    }
    float smokeCover = 0;
    {
        SCOPED_TRACE("smoke: dark, hiding what lies behind");
        const auto [c, l] = seen(2.5f * look.HeatTime);
        EXPECT_LT(std::max({c.r, c.g, c.b}), 0.15f);
        EXPECT_GE(l.Cover, 0.3f);
        EXPECT_GT(l.Size, 1.5f * look.ParticleSize);
        smokeCover = l.Cover;
    }
    {
        SCOPED_TRACE("thinning out, and gone at the smoke's end");
        EXPECT_LT(seen(0.5f * (2.5f * look.HeatTime + look.SmokeTime)).second.Cover, smokeCover);
        EXPECT_LT(seen(look.SmokeTime - 1e-3f).second.Cover, 0.01f);
    }
    {
        SCOPED_TRACE("a flame that dies young fades out first");
        p.Life = 0.5f * look.HeatTime;
        p.Age = p.Life - 1e-4f;
        EXPECT_LT(look.Look(p).Cover, 0.01f);
    }
}

TEST_F(FireFixture, ThePicturesOfABlastReadAsFireThenSmoke)
{
    // A blast as the window makes one, before a grey backdrop, seen from 14 away.
    Scene.BackgroundColor = {0.55f, 0.55f, 0.55f, 1};
    Host->Position = {0, 0, 0};
    Camera.Position = {0, 0, 14};
    Camera.TargetObject.Set(Host.get());
    Manager.OuterColor.r = 0.9f;
    Manager.FireRadius = 2;
    Manager.Drag = 2.6f;
    Manager.FireDir = {0, 2, 0};
    Manager.IsotropicExplosion(8, 10, 5);
    const struct {
        double Until;  ///< seconds since the burst
        const char* What;
    } moments[] = {{0.06, "the flash"}, {0.35, "the fireball"}, {1.5, "the smoke"}};
    double now = 0;
    for (const auto& m : moments) {
        SCOPED_TRACE(m.What);
        for (; now + 1e-9 < m.Until; now += 1.0 / 60) Cadencer.Progress(1.0 / 60);
        const TImage image = Render(128, 128);
        int fire = 0, orange = 0, white = 0, dark = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const TRgb c = PixelAt(image, x, y);
                if (c.R > 180 && c.R > c.B + 60) ++fire;
                if (c.R > 180 && c.G > 0.3 * c.R && c.G < 0.75 * c.R && c.B < 0.35 * c.R) ++orange;
                if (c.R > 250 && c.G > 250 && c.B > 250) ++white;
                if (c.R < 60 && c.G < 60 && c.B < 60) ++dark;
            }
        const TRgb middle = PixelAt(image, 64, 64);
        EXPECT_LT(white, 4) << "the glow never burns out to white";
        if (m.Until < 0.1) {
            EXPECT_GT(middle.R, 230);
            EXPECT_GT(middle.G, 200) << "a white-yellow core";
            EXPECT_GT(middle.B, 60);
            EXPECT_GT(fire, 20);
        } else if (m.Until < 1) {
            EXPECT_GT(orange, 600) << "an orange ball some 7 units across";
            EXPECT_GT(middle.G, 0.5 * middle.R) << "yellower at the core";
        } else {
            EXPECT_GT(dark, 600) << "dark smoke";
            EXPECT_EQ(fire, 0);
        }
    }
}

TEST_F(FireFixture, WhatAManagerLeavesBurnsOutOnItsCadencerAndMakesNoFlames)
{
    auto leaving = std::make_unique<TFireManager>(Scene);
    Host->AddEffect(std::make_unique<TFireEffect>())->SetManager(leaving.get());
    leaving->IsotropicExplosion(8, 10, 5, 10);
    leaving->ParticleInterval = 0.01f;
    leaving.reset();   // no cadencer: nothing would move what it leaves, so it leaves nothing
    EXPECT_TRUE(Scene.Embers().empty());

    leaving = std::make_unique<TFireManager>(Scene);
    leaving->SetCadencer(&Cadencer);
    Host->AddEffect(std::make_unique<TFireEffect>())->SetManager(leaving.get());
    leaving->IsotropicExplosion(8, 10, 5, 10);
    leaving.reset();
    ASSERT_EQ(Scene.Embers().size(), 1u);
    ASSERT_EQ(Scene.Embers()[0].Particles.size(), 10u);
    Cadencer.Progress(0.5);
    ASSERT_EQ(Scene.Embers().size(), 1u);
    EXPECT_EQ(Scene.Embers()[0].Particles.size(), 10u) << "no new flames, and none gone yet";
    EXPECT_FLOAT_EQ(Scene.Embers()[0].Particles[0].Age, 0.5f);
    Render();
    EXPECT_EQ(Renderer.LastStats().Particles, 10) << "embers are drawn with the fire";
    Cadencer.Progress(3.0);
    EXPECT_TRUE(Scene.Embers().empty()) << "burnt out by the smoke's end";

    // Embers go with their cadencer.
    {
        TCadencer other(Scene);
        auto short_lived = std::make_unique<TFireManager>(Scene);
        short_lived->SetCadencer(&other);
        Host->AddEffect(std::make_unique<TFireEffect>())->SetManager(short_lived.get());
        short_lived->IsotropicExplosion(8, 10, 5, 3);
        short_lived.reset();
        EXPECT_EQ(Scene.Embers().size(), 1u);
    }
    EXPECT_TRUE(Scene.Embers().empty());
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
