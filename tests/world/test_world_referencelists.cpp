// Searches by kind and by distance, the blast's push and hurt, and bulk removal.

#include "WorldFixture.h"

using Queries = WorldFixture;

TEST_F(Queries, ByKind) {
    const AIThingReferenceList& present = *List().Present;
    EXPECT_EQ(present.FirstOfKind(tkBall), nullptr);
    EXPECT_EQ(present.LastOfKind(tkBall), nullptr);
    EXPECT_EQ(present.RandomOfKind(tkBall), nullptr);
    EXPECT_FALSE(present.HasKind(tkBall));

    AIThing* only = Make(tkBall);
    // The brick between the two balls makes both searches step over another kind.
    Make(tkBrick);
    EXPECT_EQ(present.FirstOfKind(tkBall), only);
    EXPECT_EQ(present.LastOfKind(tkBall), only);
    AIThing* second = Make(tkBall);
    EXPECT_EQ(present.FirstOfKind(tkBall), only);
    EXPECT_EQ(present.LastOfKind(tkBall), second);
    EXPECT_EQ(present.CountKind(tkBall), 2);
    EXPECT_TRUE(present.HasKind(tkBrick));
    EXPECT_FALSE(present.HasKind(tkVibe));
}

TEST_F(Queries, RandomOfKindReachesEveryMemberOfTheKind) {
    AIThing* balls[3];
    for (AIThing*& b : balls) {
        b = Make(tkBall);
        Make(tkBrick);
    }
    int seen[3] = {};
    for (int i = 0; i < 300; ++i) {
        AIThing* pick = List().Present->RandomOfKind(tkBall);
        ASSERT_NE(pick, nullptr);
        ASSERT_EQ(pick->Kind, tkBall);
        for (int k = 0; k < 3; ++k) seen[k] += pick == balls[k];
    }
    // With 300 picks among three balls each expects 100, with a standard deviation of about 8. A
    // bound of 50 is therefore far from chance, yet still catches a ball that is rarely picked.
    for (int k = 0; k < 3; ++k) EXPECT_GT(seen[k], 50) << k;
}

// One seeded sequence runs the world: a random pick takes exactly one draw, also when the kind
// has no member and the pick can only fail.
TEST_F(Queries, RandomOfKindTakesOneDrawWithOrWithoutMembers) {
    // The yardstick is the value that follows exactly one draw after seeding. Random(1) can only
    // answer 0 but still moves the sequence on, so it stands in for the pick.
    auto drawAfterOne = [] {
        SeedRandom(11);
        Random(1);
        return Random();
    };
    const float expected = drawAfterOne();
    for (int balls : {0, 2}) {
        for (int i = 0; i < balls; ++i) Make(tkBall);
        // Seeding has to come after the balls are made, because their factory draws from the same
        // sequence.
        SeedRandom(11);
        AIThing* pick = List().Present->RandomOfKind(tkBall);
        EXPECT_EQ(pick != nullptr, balls > 0) << balls;
        EXPECT_EQ(Random(), expected) << balls;
    }
}

TEST_F(Queries, NearestSearchesTakeTheRadiusAndPreferTheFirstOfEqualOnes) {
    AIPosition at(nullptr);
    AIThing* a = AddProbe(tkBall, 3, 0, 0);
    AIThing* b = AddProbe(tkBall, 0, 3, 0);
    AIThing* far = AddProbe(tkBall, 5, 5, 0);
    // Both a and b are exactly 3 away: a distance equal to the radius still counts, and the thing
    // added first wins the tie.
    EXPECT_EQ(List().Present->NearestOfKind(tkBall, at, 3), a);
    EXPECT_EQ(List().Present->NearestOfKind(tkBall, at, 2.99f), nullptr);
    EXPECT_TRUE(List().Present->AnyOfKindWithin(tkBall, at, 3));
    EXPECT_FALSE(List().Present->AnyOfKindWithin(tkBall, at, 2.99f));
    // Asked from b's own position, b is skipped. Of the others a is about 4.24 away and far about
    // 5.39, so a is the answer.
    EXPECT_EQ(List().Present->NearestOfKind(tkBall, *b->Position, 100), a);
    EXPECT_EQ(List().Present->FarthestOfKind(at, tkBall), far);
    EXPECT_EQ(List().Present->NearestOfKind(tkBrick, at, 100), nullptr);

    // The thing at the asked position itself is skipped; AnyOfKindWithin does not skip it.
    EXPECT_EQ(List().Present->NearestOfKind(tkBall, *far->Position, 1), nullptr);
    EXPECT_TRUE(List().Present->AnyOfKindWithin(tkBall, *far->Position, 0));

    // Being held hides a thing from NearestFreeOfKind only; NearestOfKind goes on finding it.
    a->Position->Held = true;
    EXPECT_EQ(List().Present->NearestFreeOfKind(tkBall, at, 100), b);
    EXPECT_EQ(List().Present->NearestOfKind(tkBall, at, 100), a);
}

TEST_F(Queries, NearestThingSkipsVibesAndTheExcludedThing) {
    AIPosition at(nullptr);
    AIThing* self = AddProbe(tkCrab, 0, 0, 0);
    AddProbe(tkVibe, 0.1f, 0, 0);
    AIThing* ball = AddProbe(tkBall, 1, 0, 0);
    // The vibe at 0.1 is closer than the ball at 1 but is passed over.
    EXPECT_EQ(List().Present->NearestThing(self, at, 5), ball);
    // With nothing excluded, a thing at distance 0 is a valid answer here.
    EXPECT_EQ(List().Present->NearestThing(nullptr, at, 5), self);
    EXPECT_EQ(List().Present->NearestThing(self, at, 0.5f), nullptr);
}

TEST_F(Queries, FarthestOfKindNeverReturnsAThingAtTheVerySpot) {
    AIPosition at(nullptr);
    at.SetLocation(2, 2, 0);
    AddProbe(tkBird, 2, 2, 0);
    AddProbe(tkBird, 2, 2, 0);
    // Both birds are at distance 0, and a candidate has to be farther than that to be taken, so
    // the result is null although the kind has members.
    EXPECT_EQ(List().Present->FarthestOfKind(at, tkBird), nullptr);
    AIThing* a = AddProbe(tkBird, 4, 2, 0);
    AddProbe(tkBird, 2, 4, 0);
    // Both new birds are 2 away, and the earlier one wins the tie.
    EXPECT_EQ(List().Present->FarthestOfKind(at, tkBird), a);
}

TEST_F(Queries, BlastPushesAwayFromBelowItsCentreStrictlyWithinTheRadius) {
    auto* centre = AddProbe(tkExplosion, 0, 0, 1);
    AIThing* near = AddProbe(tkBall, 0.5f, 0, 1);
    AIThing* mid = AddProbe(tkBall, 0, 4, 1);
    AIThing* edge = AddProbe(tkBall, 10, 0, 1);
    AIThing* otherBlast = AddProbe(tkExplosion, 1, 0, 1);
    // The push is the offset from a point 1 below the centre, divided by the distance to the
    // centre itself, but by no less than 1. The ball 4 away has the offset (0, 4, 1) and gets (0,
    // 1, 0.25). The ball at exactly 10 gets nothing.
    List().Present->BlastPush(*centre->Position, 10);

    const AIForce& n = *near->Position->AppliedForce;  // 0.5 away: divided by 1, not 0.5
    EXPECT_FLOAT_EQ(n.DX, 0.5f);
    EXPECT_FLOAT_EQ(n.DY, 0);
    EXPECT_FLOAT_EQ(n.DH, 1);
    const AIForce& m = *mid->Position->AppliedForce;
    EXPECT_FLOAT_EQ(m.DY, 1);
    EXPECT_FLOAT_EQ(m.DH, 0.25f);
    EXPECT_EQ(edge->Position->AppliedForce->Magnitude(), 0);
    EXPECT_EQ(otherBlast->Position->AppliedForce->Magnitude(), 0);
    EXPECT_EQ(centre->Position->AppliedForce->Magnitude(), 0);
}

TEST_F(Queries, HurtWithinStrictlyInsideTheRadiusSparingExplosionsAndTheCentre) {
    auto* centre = AddProbe(tkCrab, 0, 0, 0);
    auto* inside = AddProbe(tkCrab, 9.9f, 0, 0);
    auto* edge = AddProbe(tkCrab, 10, 0, 0);
    auto* blast = AddProbe(tkExplosion, 1, 0, 0);
    // The amount comes before the radius: 32 is dealt to what is nearer than 10, so 9.9 is hit and
    // 10 is not.
    List().Present->HurtWithin(*centre->Position, 32, 10);
    EXPECT_EQ(inside->HurtTaken, 32);
    EXPECT_EQ(edge->HurtTaken, 0);
    EXPECT_EQ(blast->HurtTaken, 0);
    EXPECT_EQ(centre->HurtTaken, 0);
}

TEST_F(Queries, RemoveAllAndRemoveKindMarkNowAndTakeOutAtTheEndOfTheTick) {
    for (int i = 0; i < 3; ++i) Make(tkBall);
    Make(tkBrick);
    List().Present->RemoveKind(tkBall);
    // Marked balls enter Departed at once but stay in Present until the tick's removal step, so
    // code walking Present during a tick does not see it shrink.
    EXPECT_EQ(List().Present->Count(), 4);
    EXPECT_EQ(List().Departed->Count(), 3);
    EXPECT_TRUE(List().Present->FirstOfKind(tkBrick)->InWorld);
    // Three of the four are already marked, and marking them again must do no harm.
    List().Present->RemoveAll();
    EXPECT_EQ(List().Present->Count(), 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(List().Present->Thing(i)->InWorld);
    Frame();
    EXPECT_EQ(List().Present->Count(), 0);
    EXPECT_EQ(List().Solids->Count(), 0);
    EXPECT_EQ(List().Count(), 0);
    EXPECT_EQ(ValidateWorld(), "");
}
