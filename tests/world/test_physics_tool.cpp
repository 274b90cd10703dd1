// Tools: the weapon's four firing modes with their draws, shapes, velocities and cooldowns, its
// behaviour at the bomb limit, and the ball's uses.
#include <numbers>
#include <vector>

#include "LifeFixture.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Puts a weapon with a known place, direction and age into the world before each test, so that
// shots and cooldowns can be worked out by hand.
class Tools : public LifeWorld {
protected:
    void SetUp() override {
        LifeWorld::SetUp();
        weapon = MakeAt<AIWeapon>(tkWeapon, 5, 6, 2);
        weapon->Position->SetDirection(1.0f);
        // A cooldown is counted from the weapon's age, so a shot in mode 0 sets ReadyAt to 10 + 6
        // = 16.
        weapon->Age = 10;
    }

    // Keeps the order of arrival, which lets a test tell the bullet from the casing by index.
    // Arrivals pile up until ClearArrived, so tests clear them before firing.
    std::vector<AIThing*> Arrivals(ThingKind kind) {
        std::vector<AIThing*> found;
        for (int32_t i = 0; i < List().Arrived->Count(); ++i)
            if (List().Arrived->Thing(i)->Kind == kind) found.push_back(List().Arrived->Thing(i));
        return found;
    }

    AIWeapon* weapon = nullptr;
};

TEST_F(Tools, EachModeWaitsForItsOwnCooldown) {
    struct Case {
        int32_t mode;
        int32_t cooldown;
        ThingKind kind;
        size_t made;
    };
    const Case table[] = {{0, 6, tkBomb, 2}, {1, 16, tkExplosion, 1}, {2, 16, tkBomb, 1}, {3, 32, tkBomb, 1}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.mode);
        Fresh();
        List().ClearArrived();
        weapon->Use(c.mode);
        EXPECT_EQ(weapon->ReadyAt, 10 + c.cooldown);
        EXPECT_EQ(Arrivals(c.kind).size(), c.made);
        // Tries every age short of the cooldown. For mode 0 these are 11 to 15, none of which may
        // fire; at 16 the weapon fires again and is next ready at 22.
        for (int32_t age = 11; age < 10 + c.cooldown; ++age) {
            weapon->Age = age;
            weapon->Use(c.mode);
        }
        EXPECT_EQ(Arrivals(c.kind).size(), c.made);
        weapon->Age = 10 + c.cooldown;
        weapon->Use(c.mode);
        // The arrivals were not cleared in between, so both shots are counted.
        EXPECT_EQ(Arrivals(c.kind).size(), 2 * c.made);
        EXPECT_EQ(weapon->ReadyAt, 10 + 2 * c.cooldown);
    }
}

TEST_F(Tools, UnknownModeFiresNothingAndKeepsTheCooldown) {
    // 3 is below the age of 10, so the weapon is ready and it is the mode, not the cooldown, that
    // keeps it from firing.
    weapon->ReadyAt = 3;
    List().ClearArrived();
    weapon->Use(4);
    weapon->Use(-1);
    EXPECT_EQ(weapon->ReadyAt, 3);
    EXPECT_EQ(List().Arrived->Count(), 0);
}

TEST_F(Tools, BulletAndCasingFollowTheirDrawsInOrder) {
    weapon->Position->Velocity->SetComponents(0.01f, 0.02f, 0);
    // Drawing five numbers and seeding again gives the weapon the same five. The bullet uses two,
    // for yaw and speed, and the casing three, for yaw, pitch and speed; one more draw or another
    // order would shift all that follow.
    SeedRandom(77);
    const float r1 = Random(), r2 = Random(), r3 = Random(), r4 = Random(), r5 = Random();
    SeedRandom(77);
    List().ClearArrived();
    weapon->Use(0);
    auto bombs = Arrivals(tkBomb);
    ASSERT_EQ(bombs.size(), 2u);
    auto* bullet = static_cast<AIBomb*>(bombs[0]);
    auto* casing = static_cast<AIBomb*>(bombs[1]);

    EXPECT_EQ(Vibes(20), 1);
    const AIPosition& b = *bullet->Position;
    EXPECT_FLOAT_EQ(b.Mass, 2.0f);
    EXPECT_FLOAT_EQ(b.SizeX, 0.075f);
    EXPECT_FLOAT_EQ(b.H, 2 + 0.25f);
    const float yaw = 1.0f - 0.025f + 0.05f * r1;
    // The upward aim grows with the pull of gravity: 5 x 0.0147 = 0.0735.
    const float pitch = -5 * -0.0147f;
    const float magnitude = 1.5f + 0.1f * r2;
    EXPECT_NEAR(b.Velocity->DX, 0.01f + std::cos(yaw) * magnitude, 1e-5);
    EXPECT_NEAR(b.Velocity->DY, 0.02f + std::sin(yaw) * magnitude, 1e-5);
    // The pitch's cosine enters the vertical part only; DX and DY take the full magnitude.
    EXPECT_NEAR(b.Velocity->DH, std::cos(pitch) * std::sin(pitch) * magnitude, 1e-5);
    EXPECT_EQ(bullet->FuseTime, 24);
    EXPECT_EQ(bullet->Style, 10);
    EXPECT_FLOAT_EQ(bullet->Radius, 2);

    const AIPosition& s = *casing->Position;
    EXPECT_FLOAT_EQ(s.Mass, 0.25f);
    EXPECT_FLOAT_EQ(s.SizeH, 0.1f);
    // The casing leaves a quarter turn from the aim, spread by up to Pi / 8 to either side.
    const float cyaw = 1.0f + Pi / 2 + (r3 - 0.5f) * (Pi / 4);
    const float cpitch = 0.5f + 0.05f * r4;
    const float cmag = 0.02f + 0.1f * r5;
    EXPECT_NEAR(s.Velocity->DX, 0.01f + std::cos(cyaw) * cmag, 1e-5);
    EXPECT_NEAR(s.Velocity->DH, std::cos(cpitch) * std::sin(cpitch) * cmag + 0.15f, 1e-5);
    EXPECT_EQ(casing->FuseTime, 128);
    EXPECT_EQ(casing->Style, 9);
    EXPECT_FLOAT_EQ(casing->Decay, 0.0001f);
    EXPECT_FLOAT_EQ(casing->Radius, 0);
}

TEST_F(Tools, BulletFliesFlatWithoutGravity) {
    Gravity->DH = 0;
    List().ClearArrived();
    weapon->Use(0);
    // The aim of -5 x 0 has a sine of exactly 0, so no tolerance is needed.
    EXPECT_EQ(Arrivals(tkBomb)[0]->Position->Velocity->DH, 0);
}

TEST_F(Tools, BoltGrenadeAndHeavyBombCarryTheirSettings) {
    List().ClearArrived();
    // The weapon moves so that inherited speed shows: the bombs start with its 0.2, while the bolt
    // has only its own cos(1) x 1.5, about 0.81.
    weapon->Position->Velocity->SetComponents(0.2f, 0, 0);
    weapon->Use(1);
    auto* bolt = static_cast<AIExplosion*>(Arrivals(tkExplosion).at(0));
    EXPECT_EQ(bolt->Style, 8);
    EXPECT_FLOAT_EQ(bolt->Strength, 0.01f);
    EXPECT_FLOAT_EQ(bolt->Decay, 0.0001f);
    EXPECT_FLOAT_EQ(bolt->Radius, 1);
    EXPECT_FLOAT_EQ(bolt->Position->H, 2);  // no lift
    EXPECT_FLOAT_EQ(bolt->Position->SizeX, 1);
    EXPECT_NEAR(bolt->Position->Velocity->DX, std::cos(1.0f) * 1.5f, 1e-6);  // not the weapon's

    struct Case {
        int32_t mode;
        int32_t fuse;
        float strength, decay, radius, mass, force;
    };
    for (const Case& c : {Case{2, 160, 0.15f, 0.025f, 25, 2, 1}, Case{3, 256, 100000, 500, 100, 10, 5}}) {
        SCOPED_TRACE(c.mode);
        // The shot before was fired at the same age, so its cooldown would block this one.
        weapon->ReadyAt = 0;
        List().ClearArrived();
        SeedRandom(3);
        const float r = Random();
        SeedRandom(3);
        weapon->Use(c.mode);
        auto* bomb = static_cast<AIBomb*>(Arrivals(tkBomb).at(0));
        EXPECT_EQ(bomb->FuseTime, c.fuse);
        EXPECT_EQ(bomb->Style, 0);
        EXPECT_FLOAT_EQ(bomb->Strength, c.strength);
        EXPECT_FLOAT_EQ(bomb->Decay, c.decay);
        EXPECT_FLOAT_EQ(bomb->Radius, c.radius);
        EXPECT_FLOAT_EQ(bomb->Position->Mass, c.mass);
        EXPECT_FLOAT_EQ(bomb->Position->Velocity->DX, 0.2f);
        const float yaw = 1.0f - 0.125f + 0.25f * r;
        // Bombs are thrown by a force, not a velocity, so the throw takes effect in the next
        // motion step. Divided by the mass, 1 / 2 and 5 / 10 give both the same push of 0.5.
        EXPECT_NEAR(bomb->Position->AppliedForce->DX, std::cos(yaw) * c.force, 1e-5);
        EXPECT_NEAR(bomb->Position->AppliedForce->DH, std::cos(0.3f) * std::sin(0.3f) * c.force, 1e-5);
    }
}

TEST_F(Tools, AtTheBombLimitNothingIsFiredButTheCooldownStarts) {
    while (List().CanCreate(tkBomb)) Make(tkBomb);
    // The bombs that filled the limit are arrivals too and would be counted as shots.
    List().ClearArrived();
    weapon->Use(2);
    EXPECT_EQ(weapon->ReadyAt, 26);
    // Still at age 10, the weapon would otherwise wait until 26 and mode 0 would go untested.
    weapon->ReadyAt = 0;
    weapon->Use(0);
    EXPECT_EQ(weapon->ReadyAt, 16);
    EXPECT_EQ(List().Arrived->Count(), 0);  // no bomb and no shot's vibe
}

TEST_F(Tools, BallGrowsShrinksToALeastSizeAndVanishes) {
    AIBall* ball = MakeBall(0, 0);
    for (int i = 0; i < 20; ++i) ball->Use(0);
    EXPECT_NEAR(ball->Position->SizeX, 0.7f, 1e-5);
    EXPECT_NEAR(ball->Position->SizeH, 0.7f, 1e-5);
    EXPECT_FLOAT_EQ(ball->Position->Mass, 0.5f);

    // One use takes off 0.05. The second would leave 0.18, so it is refused and the size stays at
    // 0.23.
    ball->Position->SizeX = 0.28f;
    ball->Use(1);
    EXPECT_NEAR(ball->Position->SizeX, 0.23f, 1e-6);
    ball->Use(1);
    EXPECT_NEAR(ball->Position->SizeX, 0.23f, 1e-6);
    // A mode the ball does not know must not remove it.
    ball->Use(7);
    EXPECT_TRUE(ball->InWorld);
    ball->Use(2);
    EXPECT_FALSE(ball->InWorld);
}

}  // namespace
