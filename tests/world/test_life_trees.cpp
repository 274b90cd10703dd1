// Trees and apples: growth, the fruit countdown, what a dropped apple is made of, rotting.

#include <numbers>

#include "NatureFixture.h"

namespace {

// Places apple trees with a chosen Growth, then either runs whole frames or calls DropFruit
// directly. The frame tests pin the exact tick at which something changes. The direct drops look
// at the newest apple before another frame can age or remove it. Growth decides both the height
// and the Health range of a dropped apple, so the drop tests vary that number or fix it to get
// known ranges.
class Plants : public NatureFixture {
protected:
    AITree* TreeAt(float x, float y, int32_t growth) {
        auto* tree = MakeAt<AITree>(tkAppleTree, x, y, 0);
        tree->Growth = growth;
        return tree;
    }

    /// The apple made last, or null.
    AIFruit* NewestApple() { return dynamic_cast<AIFruit*>(List().Present->LastOfKind(tkApple)); }
};

TEST_F(Plants, FactoryAppleRotsAwayAfter256Ticks) {
    // The Id is kept instead of the pointer, because a frame frees things that have left and the
    // pointer would then dangle.
    const int32_t id = Make(tkApple)->Id;
    Frames(255);
    ASSERT_TRUE(Exists(id));
    EXPECT_EQ(static_cast<AIFruit*>(List().Present->FirstOfKind(tkApple))->Health, 2);
    Frame();
    EXPECT_FALSE(Exists(id));
    EXPECT_EQ(List().Counts[tkApple], 0);
}

TEST_F(Plants, AppleOfAPoorTreeLeavesAtItsFirstTick) {
    AITree* tree = TreeAt(0, 0, 3);
    // Health starts from a quarter of Growth in whole numbers: 3 / 4 is 0, so the next frame
    // already takes the apple.
    tree->DropFruit();
    const int32_t id = NewestApple()->Id;
    EXPECT_EQ(NewestApple()->Health, 0);
    Frame();
    EXPECT_FALSE(Exists(id));
}

TEST_F(Plants, GrowthRisesEveryEighthTickUpToItsCap) {
    struct Case {
        int32_t start;
        int ticks;
        int32_t expected;
    };
    // One point per 8 ticks: 7 ticks give nothing, 80 give 10. From 19999 two rises fall due
    // within 16 ticks, but the cap of 20000 swallows the second.
    const Case cases[] = {{0, 7, 0}, {0, 8, 1}, {100, 80, 110}, {19999, 16, 20000}, {20000, 64, 20000}};
    for (const Case& c : cases) {
        AITree* tree = TreeAt(0, 0, c.start);
        const int32_t ageBefore = tree->Age;
        // Each tree starts at age 0; earlier cases' trees keep ticking beside it.
        for (int i = 0; i < c.ticks; ++i) Frame();
        EXPECT_EQ(tree->Age - ageBefore, c.ticks);
        EXPECT_EQ(tree->Growth, c.expected) << "start " << c.start << ", ticks " << c.ticks;
        // A living tree does not starve.
        EXPECT_EQ(tree->Health, 512);
        tree->Remove();
        Frame();
    }
}

TEST_F(Plants, FirstAppleAfter256TicksThenEvery64To191) {
    AITree* tree = TreeAt(0, 0, 1000);
    Frames(255);
    EXPECT_EQ(CountOf(tkApple), 0);
    Frame();
    EXPECT_EQ(CountOf(tkApple), 1);
    EXPECT_TRUE(HeardLastTick(5));
    // The drop itself redraws the countdown as 64 plus Random(128), hence 64 to 191.
    EXPECT_GE(tree->FruitCountdown, 64);
    EXPECT_LE(tree->FruitCountdown, 191);
}

TEST_F(Plants, DroppedAppleHeightAndHealthFollowGrowth) {
    struct Case {
        int32_t growth;
        float above;  // height over the tree's foot
        int32_t minHealth;
        int32_t maxHealth;
    };
    // Height is Growth * 0.000375, so 10000 gives 3.75. Health is a quarter of Growth plus a draw
    // below that quarter: 2500 + 0..2499 gives 2500 to 4999, and Growth 4 leaves just 1.
    const Case cases[] = {{0, 0, 0, 0}, {3, 0.001125f, 0, 0}, {4, 0.0015f, 1, 1}, {10000, 3.75f, 2500, 4999},
                          {20000, 7.5f, 5000, 9999}};
    for (const Case& c : cases) {
        AITree* tree = TreeAt(20, 30, c.growth);
        // A raised foot tells a height measured from the tree apart from one measured from the
        // ground.
        tree->Position->SetH(2);
        for (int drop = 0; drop < 10; ++drop) {
            tree->DropFruit();
            AIFruit* apple = NewestApple();
            ASSERT_NE(apple, nullptr);
            EXPECT_FLOAT_EQ(apple->Position->H, 2 + c.above) << "growth " << c.growth;
            EXPECT_EQ(apple->Position->X, 20);
            EXPECT_EQ(apple->Position->Y, 30);
            EXPECT_GE(apple->Health, c.minHealth) << "growth " << c.growth;
            EXPECT_LE(apple->Health, c.maxHealth) << "growth " << c.growth;
            EXPECT_EQ(apple->Timer, 128);
        }
    }
}

// The draws of a drop come in a fixed order: the chance of the forest sound, the apple's
// own factory spot, the toss (yaw, pitch, magnitude), the apple's Health, the countdown.
TEST_F(Plants, DropFruitDrawsInOrder) {
    AITree* tree = TreeAt(0, 0, 12000);
    for (uint64_t seed : {1u, 2u, 3u, 77u}) {
        SeedRandom(seed);
        const bool forest = Random(64) == 0;
        // The apple ends up at the tree, yet its factory still consumes these two draws. Leaving
        // them out would shift every later value.
        Random();  // the factory's X
        Random();  // the factory's Y
        const float yaw = Random() * static_cast<float>(2 * std::numbers::pi);
        const float pitch = Random() * 0.2f + 0.1f;
        const float magnitude = Random() * 0.1f + 0.01f;
        const int32_t health = 3000 + Random(3000);
        const int32_t countdown = Random(128) + 64;
        AIForce toss(nullptr);
        toss.SetPolar(yaw, pitch, magnitude);

        // Seeding again rewinds the generator, so the real drop consumes the same draws as the
        // rehearsal above.
        SeedRandom(seed);
        tree->DropFruit();
        AIFruit* apple = NewestApple();
        ASSERT_NE(apple, nullptr);
        EXPECT_EQ(apple->Position->AppliedForce->DX, toss.DX);
        EXPECT_EQ(apple->Position->AppliedForce->DY, toss.DY);
        EXPECT_EQ(apple->Position->AppliedForce->DH, toss.DH);
        EXPECT_EQ(apple->Health, health);
        EXPECT_EQ(tree->FruitCountdown, countdown);
        int32_t forestVibes = 0;
        for (int32_t i = 0; i < List().Present->Count(); ++i)
            if (auto* v = dynamic_cast<AIVibe*>(List().Present->Thing(i)); v && v->SoundIndex == 11 && v->Age == 0)
                ++forestVibes;
        EXPECT_EQ(forestVibes, forest ? 1 : 0);
        Frame();  // the vibes of this drop go
    }
}

TEST_F(Plants, FullAppleListStillRestartsTheCountdown) {
    for (int i = 0; i < 64; ++i) Make(tkApple);
    AITree* tree = TreeAt(0, 0, 5000);
    // A value outside 64 to 191 shows that the countdown was redrawn even though no apple could be
    // made.
    tree->FruitCountdown = -7;
    tree->DropFruit();
    EXPECT_EQ(CountOf(tkApple), 64);
    EXPECT_FALSE(HeardLastTick(5));
    EXPECT_GE(tree->FruitCountdown, 64);
    EXPECT_LE(tree->FruitCountdown, 191);
}

TEST_F(Plants, EveryUseShakesOutAnApple) {
    AITree* tree = TreeAt(0, 0, 5000);
    for (int32_t mode : {0, 1, 2, 7, -3}) tree->Use(mode);
    EXPECT_EQ(CountOf(tkApple), 5);
}

TEST_F(Plants, DeadTreeNeitherGrowsNorDrops) {
    AITree* tree = TreeAt(0, 0, 100);
    // A living tree would drop on the next tick and grow within these 8 ticks, so unchanged values
    // prove that death stops both.
    tree->FruitCountdown = 1;
    tree->Health = 0;
    Frames(8);
    EXPECT_TRUE(tree->IsDead());
    EXPECT_EQ(tree->Growth, 100);
    EXPECT_EQ(tree->FruitCountdown, 1);
    EXPECT_EQ(CountOf(tkApple), 0);
}

}  // namespace
