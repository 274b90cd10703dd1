// Living things: the order of the living step, death, decay, the cap, hurting, killing, the
// text form; groups that leave when they have no members.
#include <limits>
#include <sstream>

#include "LifeFixture.h"

namespace {

using Living = LifeWorld;

// Health falls by one a tick even after death. From 2 it reaches 0 on tick 2 with the creature
// still alive; death starts on tick 3, so DeathTicks is the tick number less 2, and at 512 the
// creature leaves the world.
TEST_F(Living, StarvingCreatureDiesOnTheThirdTickAndDecaysAwayOnThe514th) {
    AICreature* c = MakeCreature(0, 0);
    c->Health = 2;
    struct Checkpoint {
        int tick;
        int32_t health;
        int32_t deathTicks;
        bool inWorld;
    };
    const Checkpoint table[] = {
        {1, 1, 0, true},     {2, 0, 0, true},       {3, -1, 1, true},
        {4, -2, 2, true},    {513, -511, 511, true}, {514, -512, 512, false},
    };
    int done = 0;
    // The tick count carries over from row to row, so rows must stay in rising order.
    for (const Checkpoint& at : table) {
        // Ticks without freeing, so the removed creature can still be read.
        while (done < at.tick) {
            Reality->Tick();
            ++done;
        }
        SCOPED_TRACE(at.tick);
        EXPECT_EQ(c->Health, at.health);
        EXPECT_EQ(c->DeathTicks, at.deathTicks);
        EXPECT_EQ(c->IsDead(), at.deathTicks != 0);
        EXPECT_EQ(c->InWorld, at.inWorld);
    }
    EXPECT_FALSE(List().Present->Contains(c));
    EXPECT_EQ(ValidateWorld(), "");
}

TEST_F(Living, CapComesAfterTheDecrementSoAMealStandsAboveItForOneTick) {
    AICreature* eater = MakeCreature(0, 0);
    AILivingThing* food = MakeLiving(0.1f, 0);
    // Starting at the cap of 10000, one tick gives 9999 and the meal lifts that to 10127. The next
    // tick takes one off, 10126, and then cuts to 10000. Capping before the decrement would end at
    // 9999.
    eater->Health = 10000;
    Reality->Tick();
    EXPECT_EQ(eater->Health, 9999);
    eater->TryGrab(food);
    ASSERT_TRUE(eater->IsHolding());
    // Feed returns false here although the health was added, so false does not mean that nothing
    // was eaten.
    EXPECT_FALSE(eater->Feed(128));
    EXPECT_EQ(eater->Health, 10127);
    Reality->Tick();
    EXPECT_EQ(eater->Health, 10000);
}

// Hurt only lowers Health, here 20 - 32 = -12. It does not start death itself; the next living
// step does that and takes its usual one as well, giving -13.
TEST_F(Living, HurtMayDriveHealthBelowZeroAndDeathFollowsAtTheNextStep) {
    AILivingThing* t = MakeLiving(0, 0);
    t->Health = 20;
    t->Hurt(32);
    EXPECT_EQ(t->Health, -12);
    EXPECT_FALSE(t->IsDead());
    Reality->Tick();
    EXPECT_EQ(t->DeathTicks, 1);
    EXPECT_EQ(t->Health, -13);

    // However large the hurt, Health stops at its least value instead of wrapping round.
    t->Hurt(std::numeric_limits<int32_t>::max());
    // The first huge hurt, from -13, would already land 12 below the least int32_t. This second
    // one starts at the limit itself.
    t->Hurt(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(t->Health, std::numeric_limits<int32_t>::min());
    // The living step's own decrement must stop at the limit too, since signed overflow is
    // undefined.
    Reality->Tick();
    EXPECT_EQ(t->Health, std::numeric_limits<int32_t>::min());
}

TEST_F(Living, KillStartsDeathAtOnceAndFinishesADecayingThing) {
    // Kill takes a healthy thing to Health 0 and makes the first death step at once, without
    // waiting for a tick. The body stays in the world to decay.
    AILivingThing* fresh = MakeLiving(0, 0);
    fresh->Kill();
    EXPECT_EQ(fresh->Health, 0);
    EXPECT_EQ(fresh->DeathTicks, 1);
    EXPECT_TRUE(fresh->InWorld);

    AILivingThing* old = MakeLiving(5, 0);
    // One step short of 512, so the single death step made by Kill completes the decay and removes
    // the thing.
    old->DeathTicks = 511;
    old->Kill();
    EXPECT_TRUE(old->IsDecayed());
    EXPECT_FALSE(old->InWorld);
    // A second decayed step on a thing already out of the world changes no count.
    old->AdvanceDeath();
    Reality->Tick();
    // Only the fresh one is left to count. Had the repeated step removed the old one again, this
    // would be 0.
    EXPECT_EQ(List().Counts[tkGrazer], 1);
    EXPECT_EQ(ValidateWorld(), "");
}

TEST_F(Living, GroupLeavesOnItsFirstStepWithoutMembers) {
    auto* lonely = Adopt<AILivingGroup>(tkFlock, 0, 0, 0);
    auto* flock = Adopt<AILivingGroup>(tkFlock, 1, 0, 0);
    AICreature* member = MakeCreature(2, 0);
    flock->Members->Add(member);
    // Both groups take their first step here: the empty one leaves, while the one with a member
    // stays and ages to 1.
    Frame();
    EXPECT_FALSE(List().Present->Contains(lonely));
    EXPECT_TRUE(flock->InWorld);
    EXPECT_EQ(flock->Age, 1);
    flock->Members->Remove(member);
    Frame();
    EXPECT_EQ(InPresent(tkFlock), 0);
}

TEST_F(Living, TextFormCarriesTimerAfterTheBaseLinesButNotHealth) {
    AILivingThing* t = MakeLiving(0, 0);
    t->Tag = 7;
    t->Timer = 128;
    t->Health = 55;
    std::ostringstream out;
    t->WriteToText(out);
    // One value to a line, in the order Id, Tag, Timer. Reading depends on the same order.
    EXPECT_EQ(out.str(), std::to_string(t->Id) + "\n7\n128\n");

    AILivingThing* copy = MakeLiving(1, 0);
    std::istringstream in(out.str());
    ASSERT_TRUE(copy->ReadFromText(in));
    // Reading takes over the Id as well, so two things in this world now share one.
    EXPECT_EQ(copy->Id, t->Id);
    EXPECT_EQ(copy->Tag, 7);
    EXPECT_EQ(copy->Timer, 128);
    // The copy keeps the Health it was made with, since the text does not carry the 55.
    EXPECT_EQ(copy->Health, 1024);

    // A missing timer line, a timer that is not a number, and no text at all: reading must report
    // failure and leave Timer as it was.
    for (const char* broken : {"1\n2\n", "1\n2\nlots\n", ""}) {
        std::istringstream bad(broken);
        AILivingThing* victim = MakeLiving(2, 0);
        victim->Timer = 9;
        EXPECT_FALSE(victim->ReadFromText(bad)) << broken;
        EXPECT_EQ(victim->Timer, 9) << broken;
    }
}

}  // namespace
