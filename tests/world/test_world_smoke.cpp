/*
 * Creates one thing of each kind, with 5 refused, and validates the world after three frames.
 */
#include "WorldFixture.h"

using CoreSmoke = WorldFixture;

TEST_F(CoreSmoke, EveryKindCanBeCreated) {
    for (ThingKind k = 0; k <= tkLastKind; ++k) {
        AIThing* t = List().CreateThing(k);
        EXPECT_EQ(t == nullptr, k == 5) << k;
    }
    Frames(3);
    EXPECT_EQ(ValidateWorld(), "");
}
