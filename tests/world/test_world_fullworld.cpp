// The full world: every kind at its limit from one seed, the same world from the same seed.

#include "WorldFixture.h"

#include <utility>

namespace {

class FullWorld : public WorldFixture {};

TEST_F(FullWorld, FillsEveryPlaceableKindToItsLimitAndStaysSound) {
    BuildFullWorld(*Reality, 7);
    const std::pair<ThingKind, int32_t> expected[] = {
        {tkBall, 32},  {tkQuestrelBot, 16}, {tkApple, 64},  {tkBird, 256},  {tkFlock, 1},
        {tkGlobalBot, 2}, {tkAppleTree, 128}, {tkBrick, 256}, {tkExplosion, 0}, {tkBomb, 64},
        {tkNet, 4},    {tkCrab, 32},        {tkHawk, 8},    {tkGrazer, 64}, {tkTrex, 8},
        {tkWeapon, 16}};
    for (const auto& [kind, count] : expected) EXPECT_EQ(List().Counts[kind], count) << KindName(kind);
    EXPECT_EQ(ValidateWorld(), "");
    // The two squads share the bots between them.
    int32_t members = 0;
    for (int32_t i = 0; i < List().Present->Count(); ++i)
        if (auto* squad = dynamic_cast<AIGlobalBot*>(List().Present->Thing(i))) members += squad->Members->Count();
    EXPECT_EQ(members, 16);

    Frames(200);
    EXPECT_EQ(ValidateWorld(), "");
    // No bomb goes off by itself: the fuses outlast the run.
    EXPECT_EQ(List().Counts[tkBomb], 64);
    EXPECT_EQ(List().Counts[tkExplosion], 0);
}

TEST_F(FullWorld, SameSeedSameWorldOtherSeedOtherWorld) {
    auto run = [this](uint64_t seed) {
        Reality.reset();
        SetUp();
        BuildFullWorld(*Reality, seed);
        Frames(50);
        return WorldHash();
    };
    const uint64_t first = run(3);
    EXPECT_EQ(run(3), first);
    EXPECT_NE(run(4), first);
}

}  // namespace
