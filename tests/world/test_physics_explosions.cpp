// Bombs and explosions: fuses, the styles that vanish, lifetimes from 32-bit arithmetic, chains
// that set off one bomb per explosion per tick, the radius rules, the push, the damage, the
// explosion limit and the text form.
#include <sstream>
#include <vector>

#include "LifeFixture.h"

namespace {

class Blasts : public LifeWorld {
protected:
    AIBomb* BombAt(float x, float y, float h, int32_t fuse) {
        auto* bomb = MakeAt<AIBomb>(tkBomb, x, y, h);
        bomb->FuseTime = fuse;
        return bomb;
    }
    AIExplosion* BlastAt(float x, float y, float h, float radius) {
        auto* blast = MakeAt<AIExplosion>(tkExplosion, x, y, h);
        blast->Radius = radius;
        return blast;
    }
    AIExplosion* FirstBlast() { return static_cast<AIExplosion*>(List().Present->FirstOfKind(tkExplosion)); }
};

TEST_F(Blasts, ExplosionLifetimesFollowFromSinglePrecision) {
    struct Case {
        const char* maker;
        float strength, decay;
        int ticks;
    };
    const Case table[] = {
        {"bot's bomb, grenade", 0.15f, 0.025f, 7}, {"bomb factory", 0.175f, 0.025f, 7},
        {"explosion factory", 0.5f, 0.1f, 6},      {"bolt", 0.01f, 0.0001f, 101},
        {"heavy bomb", 100000, 500, 200},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.maker);
        Fresh();
        AIExplosion* blast = BlastAt(0, 0, 0, 25);
        blast->Strength = c.strength;
        blast->Decay = c.decay;
        AILivingThing* victim = MakeLiving(1, 0);
        victim->Position->SetShape(false, 1e9f, 0.4f, 0.4f, 1);  // too heavy to be thrown out
        victim->Health = 9000;
        int ticks = 0;
        while (blast->InWorld && ticks < 1000) {
            Reality->Tick();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks);
        // The blast hurts in every tick it acts, the last one included.
        EXPECT_EQ(victim->Health, 9000 - ticks - 32 * ticks);
    }
}

TEST_F(Blasts, BombGoesOffAtItsFuseAsAnExplosionWithItsSettings) {
    AIBomb* bomb = BombAt(4, 5, 6, 3);
    bomb->Position->SetDirection(2);
    bomb->Strength = 0.3f;
    bomb->Decay = 0.05f;
    bomb->Radius = 7;
    Frames(2);
    EXPECT_EQ(InPresent(tkExplosion), 0);
    Reality->Tick();
    EXPECT_FALSE(bomb->InWorld);
    AIExplosion* blast = FirstBlast();
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->Age, 0);
    EXPECT_FLOAT_EQ(blast->Strength, 0.3f);
    EXPECT_FLOAT_EQ(blast->Decay, 0.05f);
    EXPECT_FLOAT_EQ(blast->Radius, 7);
    EXPECT_FLOAT_EQ(blast->Position->Direction, 2);
    EXPECT_FLOAT_EQ(blast->Position->X, bomb->Position->X);
    EXPECT_FLOAT_EQ(blast->Position->SizeX, 3);  // the explosion's own box, not the bomb's
}

TEST_F(Blasts, StylesNineAndTenVanishWithoutAnExplosion) {
    for (int32_t style : {9, 10}) {
        Fresh();
        AIBomb* bomb = BombAt(0, 0, 0, 0);
        bomb->Style = style;
        Frame();
        EXPECT_EQ(InPresent(tkBomb), 0) << style;
        EXPECT_EQ(InPresent(tkExplosion), 0) << style;
    }
}

TEST_F(Blasts, ExplosionSetsOffOneBombPerTickNearestFirst) {
    AIExplosion* blast = BlastAt(0, 0, 0, 25);
    blast->Decay = 0.01f;
    AIBomb* b3 = BombAt(9, 0, 0, 100000);
    AIBomb* b1 = BombAt(3, 0, 0, 100000);
    AIBomb* b2 = BombAt(0, 6, 0, 100000);
    // Their own explosions would set the others off as well; leave them without one.
    for (AIBomb* b : {b1, b2, b3}) b->Style = 9;
    std::vector<AIBomb*> order;
    for (int tick = 0; tick < 4; ++tick) {
        Reality->Tick();  // nothing is freed, so the gone bombs can still be read
        for (AIBomb* b : {b1, b2, b3})
            if (b->FuseTime == 0 && std::find(order.begin(), order.end(), b) == order.end()) order.push_back(b);
        EXPECT_EQ(order.size(), std::min<size_t>(tick + 1, 3)) << tick;
    }
    EXPECT_EQ(order, (std::vector<AIBomb*>{b1, b2, b3}));
}

TEST_F(Blasts, ChainPassesFromBombToBomb) {
    AIBomb* first = BombAt(0, 0, 0, 5);
    AIBomb* second = BombAt(10, 0, 0, 1000);
    Frames(5);  // the first goes off at age 5
    EXPECT_EQ(InPresent(tkExplosion), 1);
    Frame();    // its explosion's first act sets the second's fuse to 0, and it goes off next
    EXPECT_EQ(second->FuseTime, 0);
    EXPECT_EQ(InPresent(tkBomb), 1);
    Frame();
    EXPECT_EQ(InPresent(tkBomb), 0);
    EXPECT_EQ(InPresent(tkExplosion), 2);
    (void)first;
}

TEST_F(Blasts, RadiusIsExclusiveForPushAndHurtButInclusiveForTheTrigger) {
    AIExplosion* blast = BlastAt(0, 0, 0, 10);
    AILivingThing* rim = MakeLiving(10, 0);
    AIBomb* bomb = BombAt(0, -10, 0, 100000);
    bomb->Style = 9;
    AILivingThing* inside = MakeLiving(0, 0);
    const int32_t health = rim->Health;
    blast->Act();
    EXPECT_EQ(rim->Health, health);
    EXPECT_EQ(rim->Position->AppliedForce->Magnitude(), 0);
    EXPECT_EQ(bomb->FuseTime, 0);
    EXPECT_EQ(inside->Health, health - 32);
    // At the blast's very spot the push comes from one unit below.
    EXPECT_FLOAT_EQ(inside->Position->AppliedForce->DX, 0);
    EXPECT_FLOAT_EQ(inside->Position->AppliedForce->DY, 0);
    EXPECT_FLOAT_EQ(inside->Position->AppliedForce->DH, 1);
}

TEST_F(Blasts, GrenadeBlastTakes224FromAThingThatStaysInIt) {
    AIBomb* grenade = BombAt(0, 0, 0, 0);
    grenade->Strength = 0.15f;
    grenade->Decay = 0.025f;
    AILivingThing* victim = MakeLiving(2, 0);
    victim->Position->SetShape(false, 1e9f, 0.4f, 0.4f, 1);  // too heavy to be thrown out
    victim->Health = 5000;
    Frames(1 + 7 + 2);
    EXPECT_EQ(InPresent(tkExplosion), 0);
    EXPECT_EQ(victim->Health, 5000 - 10 - 224);
}

TEST_F(Blasts, NoExplosionIsLeftWhenTheWorldHoldsItsMost) {
    while (List().CanCreate(tkExplosion)) BlastAt(100, 100, 0, 0.5f);
    BombAt(-100, -100, 0, 0);
    Reality->Tick();
    EXPECT_EQ(List().Counts[tkExplosion], 32);
    EXPECT_EQ(InPresent(tkBomb), 0);
}

TEST_F(Blasts, BombThatLeftTheWorldDoesNotGoOff) {
    AIBomb* cleared = BombAt(0, 0, 0, 1);
    List().Present->RemoveKind(tkBomb);
    Reality->Tick();
    EXPECT_EQ(List().Counts[tkExplosion], 0);
    // Nor does one that has gone off but was not freed yet go off again.
    AIBomb* fired = BombAt(5, 5, 0, 0);
    Reality->Tick();
    Reality->Tick();
    EXPECT_EQ(List().Counts[tkExplosion], 1);
    (void)cleared;
    (void)fired;
}

TEST_F(Blasts, TextFormCarriesStyleStrengthAndDecayButNotRadius) {
    AIExplosion* blast = BlastAt(0, 0, 0, 7);
    blast->Style = 8;
    blast->Strength = 0.01f;
    blast->Decay = 0.0001f;
    std::ostringstream out;
    blast->WriteToText(out);
    std::istringstream lines(out.str());
    std::vector<std::string> text;
    for (std::string line; std::getline(lines, line);) text.push_back(line);
    ASSERT_EQ(text.size(), 5u);
    EXPECT_EQ(text[2], "8");
    EXPECT_EQ(text[3].size(), 23u);

    AIExplosion* copy = BlastAt(1, 1, 1, 25);
    std::istringstream in(out.str());
    ASSERT_TRUE(copy->ReadFromText(in));
    EXPECT_EQ(copy->Style, 8);
    EXPECT_FLOAT_EQ(copy->Strength, 0.01f);
    EXPECT_FLOAT_EQ(copy->Decay, 0.0001f);
    EXPECT_FLOAT_EQ(copy->Radius, 25);

    std::string cut = out.str();
    cut.resize(cut.size() - 24);  // without the last line
    std::istringstream truncated(cut);
    EXPECT_FALSE(copy->ReadFromText(truncated));
}

}  // namespace
