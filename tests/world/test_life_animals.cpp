// Birds and flocks, crabs, hawks, grazers and tyrannosaurs: moods, focus, hunting,
// eating, growing, and the text dump of their Size.

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "NatureFixture.h"

namespace {

// Adds two placement helpers to the shared fixture. The tests read moods, focus and hands only
// after whole frames, so an exact distance has to be set just before the frame that depends on it.
class Animals : public NatureFixture {
protected:
    // Clears the velocity and the waiting force as well as moving the thing; otherwise a push left
    // from the frame before would carry it off the exact distance a test has chosen.
    static void Put(AIThing* t, float x, float y, float h = 0) {
        t->Position->SetLocation(x, y, h);
        t->Position->Velocity->Clear();
        t->Position->AppliedForce->Clear();
    }

    // The health decides how long the apple lasts while it is eaten. Tests that wait for its end
    // pass 40 or 100, so that ten frames are enough.
    AIFruit* AppleAt(float x, float y, float h = 0, int32_t health = 512) {
        auto* apple = MakeAt<AIFruit>(tkApple, x, y, h);
        apple->Health = health;
        return apple;
    }
};

// --- birds

TEST_F(Animals, FirstBirdMakesTheFlockAndTheOthersJoinIt) {
    auto* first = Make<AIBird>(tkBird);
    auto* second = Make<AIBird>(tkBird);
    ASSERT_EQ(CountOf(tkFlock), 1);
    auto* flock = static_cast<AIFlock*>(List().Present->FirstOfKind(tkFlock));
    EXPECT_EQ(first->Flock->TargetThing(), flock);
    EXPECT_EQ(second->Flock->TargetThing(), flock);
    EXPECT_EQ(flock->Members->Count(), 2);
    EXPECT_EQ(first->Health, 1500);
    EXPECT_TRUE(first->Flying);

    second->Remove();
    Frame();
    EXPECT_EQ(flock->Members->Count(), 1);
    first->Remove();
    // The last bird leaves the flock without members, and the flock itself must then be gone
    // within these two frames.
    Frames(2);
    EXPECT_EQ(CountOf(tkFlock), 0);
}

TEST_F(Animals, NewBirdIsHungryAndPicksAnAppleAtOnce) {
    AIFruit* apple = AppleAt(60, 60);
    auto* bird = Make<AIBird>(tkBird);
    Frame();
    EXPECT_EQ(bird->Mood, MoodHungry);
    EXPECT_EQ(bird->Focus->TargetThing(), apple);
}

TEST_F(Animals, StarvingBirdCallsAtFixedHealths) {
    auto* bird = Make<AIBird>(tkBird);
    // Starts above the highest calling health, 384, so all four calls fall inside the run. At a
    // point a tick death comes after about 600 ticks, and the limit of 700 leaves some room.
    bird->Health = 600;
    std::vector<int32_t> calls;
    for (int tick = 0; tick < 700 && !bird->IsDead(); ++tick) {
        Frame();
        if (HeardLastTick(16)) calls.push_back(bird->Health);
        // There is no apple in this world, so hunger must not link the focus to anything.
        EXPECT_FALSE(bird->Focus->IsLinked());
    }
    EXPECT_TRUE(bird->IsDead());
    // The way down from 600 also passes 512, a multiple of 128 at which no call may come.
    // Comparing the whole list catches that as well as a call repeated at the same health.
    EXPECT_EQ(calls, (std::vector<int32_t>{384, 256, 128, 0}));
}

// How a hungry bird closes in on its apple: flying from afar, hopping near, seizing it within 1.5.
TEST_F(Animals, HungryBirdFliesHopsAndSeizes) {
    struct Case {
        float distance;
        bool flying;
        bool holding;
    };
    // The pair 8.5 and 7.5 brackets the change from flying to hopping. At 1.2 the bird still
    // counts as flying: it is made flying, and seizing the apple in that frame does not clear the
    // flag.
    const Case cases[] = {{20, true, false}, {8.5f, true, false}, {7.5f, false, false}, {1.2f, true, true}};
    for (const Case& c : cases) {
        // The old world is destroyed first, because make_unique would otherwise build the new one
        // while the old still exists. Pointers from the previous case are dead from here on.
        Reality.reset();
        Reality = std::make_unique<AIReality>();
        // The same seed for each case leaves the distance as the only difference between them.
        SeedRandom(Seed);
        AIFruit* apple = AppleAt(0, 0);
        auto* bird = Make<AIBird>(tkBird);
        Frame();  // picks the apple
        ASSERT_EQ(bird->Focus->TargetThing(), apple);
        // The frame that picked the apple may have moved both things, so both are put back before
        // the frame under test.
        Put(bird, c.distance, 0);
        Put(apple, 0, 0);
        Frame();
        EXPECT_EQ(bird->Flying, c.flying) << "distance " << c.distance;
        EXPECT_EQ(bird->Holding->TargetThing() == apple, c.holding) << "distance " << c.distance;
        // Whoever holds the apple, the bird lets go of its focus on it.
        EXPECT_EQ(bird->Focus->IsLinked(), !c.holding) << "distance " << c.distance;
    }
}

TEST_F(Animals, BirdOnTheGroundHopsEverySixteenthTick) {
    AIFruit* apple = AppleAt(0, 0);
    auto* bird = Make<AIBird>(tkBird);
    Frame();
    ASSERT_EQ(bird->Focus->TargetThing(), apple);
    // Forty ages in a row hold at least two multiples of 16, so both the hop and the rest between
    // hops are seen.
    for (int tick = 0; tick < 40; ++tick) {
        // Without this reset the hops would add up and bring the bird within grabbing distance,
        // which would end the approach.
        Put(bird, 5, 0);
        Put(apple, 0, 0);
        Frame();
        ASSERT_FALSE(bird->Flying);
        // A hop throws the bird forward and up; between hops it stays on the ground.
        EXPECT_EQ(bird->Position->H > 0, bird->Age % 16 == 0) << "age " << bird->Age;
    }
}

TEST_F(Animals, BirdGrowsByEveryAppleItFinishesUpTo1024) {
    // An apple adds one point: 0 becomes 1 and 1023 becomes 1024, while a bird already at 1024
    // stays there.
    for (int32_t start : {0, 1023, 1024}) {
        Reality.reset();
        Reality = std::make_unique<AIReality>();
        SeedRandom(Seed);
        AIFruit* apple = AppleAt(0, 0, 0, 40);
        auto* bird = MakeAt<AIBird>(tkBird, 0.5f, 0, 0);
        bird->Size = start;
        // Puts the apple straight into the bird's grasp, so that eating is tested without the hunt
        // before it.
        bird->TryGrab(apple);
        ASSERT_TRUE(bird->IsHolding());
        // Taken while the apple still exists. Afterwards the apple is asked for by id, so its
        // pointer is not followed once it has been eaten.
        const int32_t appleId = apple->Id;
        for (int tick = 0; tick < 10 && Exists(appleId); ++tick) Frame();
        EXPECT_FALSE(Exists(appleId));
        EXPECT_FALSE(bird->IsHolding());
        EXPECT_EQ(bird->Size, start < 1024 ? start + 1 : 1024);
    }
}

TEST_F(Animals, BirdHoldingABallIsContentAndKeepsIt) {
    auto* bird = MakeAt<AIBird>(tkBird, 0, 0, 0);
    AIThing* ball = MakeAt(tkBall, 0.5f, 0, 0);
    // A new bird is hungry even at 1500, so 600 would be low enough for hunger if its grasp were
    // empty. The ball it holds decides the mood instead.
    bird->Health = 600;
    bird->TryGrab(ball);
    Frames(30);
    EXPECT_EQ(bird->Mood, MoodContent);
    EXPECT_EQ(bird->Holding->TargetThing(), ball);
}

TEST_F(Animals, KilledBirdCallsAndLeavesItsFlock) {
    auto* bird = Make<AIBird>(tkBird);
    auto* flock = static_cast<AIFlock*>(bird->Flock->TargetThing());
    bird->Kill();
    // Death, the call and the departure from the flock all belong to Kill() itself, so they are
    // checked before a frame has run.
    EXPECT_TRUE(bird->IsDead());
    EXPECT_TRUE(HeardLastTick(16));
    EXPECT_EQ(flock->Members->Count(), 0);
    Frames(2);
    EXPECT_EQ(CountOf(tkFlock), 0);
    EXPECT_EQ(CountOf(tkBird), 1);  // a dead bird lies where it fell
}

// --- crabs

TEST_F(Animals, CrabMoodSwingsWithAGap) {
    struct Case {
        int32_t mood;
        int32_t health;  // after the living step
        int32_t expected;
    };
    // Hunger ends only above 5000 and begins only below 2048. Between those limits the mood stays
    // what it was, which is why 3000 appears twice with opposite results.
    const Case cases[] = {{MoodHungry, 5001, MoodPlayful}, {MoodHungry, 5000, MoodHungry},
                          {MoodPlayful, 2048, MoodPlayful}, {MoodPlayful, 2047, MoodHungry},
                          {MoodHungry, 3000, MoodHungry},   {MoodPlayful, 3000, MoodPlayful}};
    for (const Case& c : cases) {
        auto* crab = Make<AICrab>(tkCrab);
        crab->Mood = c.mood;
        // The living step takes one point before the mood is decided: 5002 set here is judged as
        // 5001 and turns the crab playful.
        crab->Health = c.health + 1;
        Frame();
        EXPECT_EQ(crab->Mood, c.expected) << "mood " << c.mood << ", health " << c.health;
        crab->Remove();
        Frame();
    }
}

TEST_F(Animals, PlayfulCrabFindsABallOnlyOnceThereIsOne) {
    auto* crab = Make<AICrab>(tkCrab);
    EXPECT_EQ(crab->Mood, MoodPlayful);
    // At exactly 5000 a hungry crab would stay hungry; this one is playful because it starts in
    // that mood.
    EXPECT_EQ(crab->Health, 5000);
    // A few fruitless frames come first, to show that the crab goes on searching after it has
    // found nothing.
    Frames(3);
    EXPECT_FALSE(crab->Focus->IsLinked());
    AIThing* ball = MakeAt(tkBall, 30, 30, 0);
    Frame();
    EXPECT_EQ(crab->Focus->TargetThing(), ball);
}

TEST_F(Animals, CrabHoldingABallDropsItTheTickItTurnsHungry) {
    // After the living step these are 2048, still playful, and 2047, hungry, so the two cases sit
    // on either side of the lower limit.
    for (int32_t health : {2049, 2048}) {
        auto* crab = MakeAt<AICrab>(tkCrab, 0, 0, 0);
        AIThing* ball = MakeAt(tkBall, 0.5f, 0, 0);
        crab->TryGrab(ball);
        ASSERT_TRUE(crab->IsHolding());
        crab->Health = health;
        Frame();
        EXPECT_EQ(crab->IsHolding(), health == 2049) << "health " << health;
        EXPECT_EQ(crab->Mood, health == 2049 ? MoodPlayful : MoodHungry);
        crab->Remove();
        ball->Remove();
        Frame();
    }
}

TEST_F(Animals, PlayfulCrabBonksTheHolderOfItsBall) {
    auto* holder = MakeAt<AICrab>(tkCrab, 0, 0, 0);
    AIThing* ball = MakeAt(tkBall, 0.5f, 0, 0);
    holder->TryGrab(ball);
    holder->Mood = MoodHungry;  // keeps still with its ball
    // One point less than this still lies between 2048 and 5000, so the hungry mood set by hand
    // lasts through the frame.
    holder->Health = 4000;
    // About 0.95 from the holder, which is inside the bonk reach of 1.5.
    auto* player = MakeAt<AICrab>(tkCrab, 0.9f, 0.3f, 0);
    player->Focus->LinkTo(ball);
    // The holder acts first and keeps the ball in its hand; the player then reaches it.
    Frame();
    EXPECT_FALSE(holder->IsHolding());
    EXPECT_EQ(player->Focus->TargetThing(), ball);
}

TEST_F(Animals, CrabKicksAwayABrickItIsHanded) {
    auto* crab = MakeAt<AICrab>(tkCrab, 0, 0, 0);
    AIThing* brick = MakeAt(tkBrick, 0.5f, 0, 0);
    crab->TryGrab(brick);
    ASSERT_TRUE(crab->IsHolding());
    bool kicked = false;
    // The kick need not come in the first tick, so the loop waits for vibe 18, the one kicks
    // leave, and stops there, before the crab can pick the brick up again.
    for (int tick = 0; tick < 200 && !kicked; ++tick) {
        Frame();
        kicked = HeardLastTick(18);
    }
    EXPECT_TRUE(kicked);
    EXPECT_NE(crab->Holding->TargetThing(), brick);
}

TEST_F(Animals, CrabHoldingACrabMakesItLetGo) {
    auto* carrier = MakeAt<AICrab>(tkCrab, 0, 0, 0);
    auto* carried = MakeAt<AICrab>(tkCrab, 0.5f, 0, 0);
    AIThing* ball = MakeAt(tkBall, 1, 0, 0);
    carried->TryGrab(ball);
    carrier->TryGrab(carried);
    // Both grabs are confirmed first, since the last check would also pass if the carried crab had
    // never taken the ball.
    ASSERT_TRUE(carried->IsHolding());
    ASSERT_TRUE(carrier->IsHolding());
    Frame();
    EXPECT_FALSE(carried->IsHolding());
}

// --- hawks

TEST_F(Animals, HungryHawkWithoutBirdsCriesNothing) {
    auto* hawk = Make<AIHawk>(tkHawk);
    EXPECT_GE(hawk->Health, 5500);
    EXPECT_LT(hawk->Health, 6000);
    // A new hawk starts somewhere from 5500 to 5999; this lower value is what makes it hungry
    // here.
    hawk->Health = 5000;
    for (int tick = 0; tick < 20; ++tick) {
        Frame();
        EXPECT_FALSE(HeardLastTick(12));
    }
    EXPECT_EQ(hawk->Mood, MoodHungry);
    EXPECT_FALSE(hawk->Focus->IsLinked());
}

TEST_F(Animals, HungryHawkSeizesABirdAndEatsIt) {
    auto* hawk = MakeAt<AIHawk>(tkHawk, 0, 0, 0);
    hawk->Health = 5000;
    auto* bird = MakeAt<AIBird>(tkBird, 1, 0, 0);
    // At nine points a tick 40 health is used up in about five ticks, well within the ten frames
    // allowed below.
    bird->Health = 40;
    const int32_t birdId = bird->Id;
    Frame();
    EXPECT_TRUE(HeardLastTick(12));
    EXPECT_EQ(hawk->Holding->TargetThing(), bird);
    // The catch loses 8 a tick to the hawk besides its own point.
    const int32_t before = hawk->Health;
    for (int tick = 0; tick < 10 && Exists(birdId); ++tick) Frame();
    EXPECT_FALSE(Exists(birdId));
    EXPECT_FALSE(hawk->IsHolding());
    EXPECT_FALSE(hawk->Focus->IsLinked());
    // Compared with the health just after the catch, so the meal has to bring in more than the
    // hawk spends by living through those ticks.
    EXPECT_GT(hawk->Health, before);
}

TEST_F(Animals, ContentHawkClimbsAndCircles) {
    auto* hawk = MakeAt<AIHawk>(tkHawk, 0, 0, 0);
    const float heading = hawk->Position->Direction;
    Frames(200);
    EXPECT_EQ(hawk->Mood, MoodContent);
    // Lift on every other tick outweighs the gravity only a little.
    EXPECT_GT(hawk->Position->H, 2);
    EXPECT_NE(hawk->Position->Direction, heading);
}

// --- grazers

TEST_F(Animals, GrazerStaysHungryUntilIt1024Apples) {
    struct Case {
        int32_t health;  // after the living step
        int32_t size;
        int32_t mood;
    };
    // Contentment needs both health of at least 5120 and a size of at least 1024. The first and
    // third rows miss one condition by a single point; the last meets both exactly.
    const Case cases[] = {{6000, 1023, MoodHungry}, {6000, 1024, MoodContent}, {5119, 2000, MoodHungry},
                          {5120, 1024, MoodContent}};
    for (const Case& c : cases) {
        auto* grazer = Make<AIGrazer>(tkGrazer);
        grazer->Health = c.health + 1;
        grazer->Size = c.size;
        Frame();
        EXPECT_EQ(grazer->Mood, c.mood) << "health " << c.health << ", size " << c.size;
        grazer->Remove();
        Frame();
    }
}

TEST_F(Animals, GrazerSeeksOnlyFreeApplesWithin100) {
    auto* grazer = MakeAt<AIGrazer>(tkGrazer, -100, 0, 0);
    EXPECT_EQ(grazer->Health, 4000);
    // This apple is 120 away and must be ignored; the one added later at -60 is 40 away and is
    // taken as the focus.
    AIFruit* far = AppleAt(20, 0);
    Frame();
    EXPECT_FALSE(grazer->Focus->IsLinked());
    AIFruit* near = AppleAt(-60, 0);
    Frame();
    EXPECT_EQ(grazer->Focus->TargetThing(), near);
    // Taken by someone else: the grazer turns to the next free apple within reach.
    auto* crab = MakeAt<AICrab>(tkCrab, -60, 0.5f, 0);
    crab->TryGrab(near);
    // Brings the apple that was out of range to about 10 from the grazer. Letting go of the taken
    // apple and choosing this one must both happen in the next frame.
    Put(far, -90, 0);
    Frame();
    EXPECT_EQ(grazer->Focus->TargetThing(), far);
}

TEST_F(Animals, GrazerGrowsByEveryAppleUpTo2048) {
    for (int32_t start : {0, 2048}) {
        auto* grazer = MakeAt<AIGrazer>(tkGrazer, 0, 0, 0);
        grazer->Size = start;
        AIFruit* apple = AppleAt(0.5f, 0, 0, 100);
        const int32_t appleId = apple->Id;
        // Nobody hands the apple over: at its starting health of 4000 the grazer is hungry at
        // either size, and takes and eats the apple by itself.
        for (int tick = 0; tick < 10 && Exists(appleId); ++tick) Frame();
        EXPECT_FALSE(Exists(appleId));
        EXPECT_EQ(grazer->Size, start == 0 ? 1 : 2048);
        grazer->Remove();
        Frame();
    }
}

// --- tyrannosaurs

TEST_F(Animals, TyrannosaurFlingsItsGrazerOnMultiplesOf128) {
    auto* trex = MakeAt<AITrex>(tkTrex, 0, 0, 0);
    auto* grazer = MakeAt<AIGrazer>(tkGrazer, 1.4f, 0, 0);
    Frame();
    ASSERT_EQ(trex->Holding->TargetThing(), grazer);
    std::vector<int32_t> roars;
    std::vector<int32_t> flung;
    for (int tick = 0; tick < 800; ++tick) {
        // Has to be read before the frame, because a fling shows only as a hand that was full
        // before the tick and empty after it.
        const bool held = trex->Holding->TargetThing() == grazer;
        Frame();
        if (HeardLastTick(13)) roars.push_back(trex->Age);
        if (held && !trex->IsHolding()) flung.push_back(trex->Age);
    }
    // Caught again after each fling, though not always before the next multiple of 128.
    ASSERT_GE(roars.size(), 2u);
    for (int32_t age : roars) EXPECT_EQ(age % 128, 0) << "age " << age;
    // Equal lists tie the two together: each roar goes with a fling in the same tick, and there is
    // no fling without a roar.
    EXPECT_EQ(flung, roars);
    EXPECT_EQ(trex->Focus->TargetThing(), grazer);
    EXPECT_EQ(trex->Mood, MoodPlayful);
}

TEST_F(Animals, PlayfulTyrannosaurWithNothingNearDoesNothing) {
    auto* trex = MakeAt<AITrex>(tkTrex, 0, 0, 0);
    MakeAt(tkGrazer, 70, 0, 0);
    Frames(5);
    EXPECT_FALSE(trex->Focus->IsLinked());
    // Exactly zero, so not even a small push was given while nothing was in range.
    EXPECT_EQ(trex->Position->X, 0);
    EXPECT_EQ(trex->Position->Y, 0);
}

TEST_F(Animals, HungryTyrannosaurEatsWhatItCarries) {
    auto* trex = MakeAt<AITrex>(tkTrex, 0, 0, 0);
    auto* grazer = MakeAt<AIGrazer>(tkGrazer, 1, 0, 0);
    trex->TryGrab(grazer);
    ASSERT_TRUE(trex->IsHolding());
    // Makes the tyrannosaur hungry, since a playful one flings its grazer instead of eating it.
    trex->Health = 4000;
    grazer->Health = 300;
    const int32_t id = grazer->Id;
    // The 300 health outlasts two frames and runs out in the third, so the meal is taken in bites.
    Frames(2);
    EXPECT_TRUE(Exists(id));
    Frame();
    EXPECT_FALSE(Exists(id));
    EXPECT_TRUE(HeardLastTick(9));
    EXPECT_EQ(trex->Mood, MoodHungry);
    EXPECT_FALSE(trex->IsHolding());
}

// --- text dump

TEST_F(Animals, SizeFollowsTimerInTheTextDump) {
    struct Case {
        ThingKind kind;
        // Returns a reference because the same function writes Size on the source and reads it
        // from the copy. Each kind is cast to its own class to reach it.
        std::function<int32_t&(AIThing*)> size;
    };
    const Case cases[] = {
        {tkBird, [](AIThing* t) -> int32_t& { return static_cast<AIBird*>(t)->Size; }},
        {tkCrab, [](AIThing* t) -> int32_t& { return static_cast<AICrab*>(t)->Size; }},
        {tkHawk, [](AIThing* t) -> int32_t& { return static_cast<AIHawk*>(t)->Size; }},
        {tkGrazer, [](AIThing* t) -> int32_t& { return static_cast<AIGrazer*>(t)->Size; }},
        {tkTrex, [](AIThing* t) -> int32_t& { return static_cast<AITrex*>(t)->Size; }},
    };
    for (const Case& c : cases) {
        AIThing* source = Make(c.kind);
        static_cast<AILivingThing*>(source)->Timer = 77;
        c.size(source) = 345;
        std::ostringstream out;
        source->WriteToText(out);
        const std::string text = out.str();
        // The expected ending is seven characters long: two digits, three digits and a line break
        // after each.
        EXPECT_EQ(text.substr(text.size() - 7), "77\n345\n") << KindName(c.kind);

        AIThing* copy = Make(c.kind);
        std::istringstream in(text);
        EXPECT_TRUE(copy->ReadFromText(in)) << KindName(c.kind);
        EXPECT_EQ(c.size(copy), 345) << KindName(c.kind);
        EXPECT_EQ(static_cast<AILivingThing*>(copy)->Timer, 77);

        // Cutting four characters removes "345" and its line break. The text then ends right after
        // Timer, and reading must report failure.
        std::istringstream truncated(text.substr(0, text.size() - 4));
        EXPECT_FALSE(Make(c.kind)->ReadFromText(truncated)) << KindName(c.kind);
    }
}

}  // namespace
