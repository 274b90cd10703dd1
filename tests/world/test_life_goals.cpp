// Plans: the cursor rules, abandoning, and what each plan builder builds.

#include <functional>

#include "NatureFixture.h"

namespace {

class Goals : public NatureFixture {};

// With no goals the cursor at 0 already equals Count, which is what makes a list idle. CurrentGoal
// must then give null, and Abandon has nothing to pass, so the cursor stays at 0.
TEST_F(Goals, FreshListIsIdleAndAbandonDoesNothing) {
    AIGoalList plan;
    EXPECT_FALSE(plan.IsActive());
    plan.Abandon();
    EXPECT_FALSE(plan.IsActive());
    EXPECT_EQ(plan.CurrentIndex, 0);
    EXPECT_EQ(plan.Count(), 0);
    EXPECT_EQ(plan.CurrentGoal(), nullptr);
}

TEST_F(Goals, FetchPlanStepsAndCursor) {
    AIThing* apple = Make(tkApple);
    AIThing* bot = Make(tkQuestrelBot);
    AIGoalList plan;
    plan.PlanFetch(1, apple, bot);
    struct Step {
        int32_t action;
        float reach;
        AIThing* object;
    };
    // The five steps in order: walk to the thing, grab it, walk to the receiver, give, then step
    // in front. Grab and give carry a reach of 0, while the walks stop at 0.5 from the thing and
    // 1.0 from the receiver.
    const Step steps[] = {{ActGoTo, 0.5f, apple}, {ActGrab, 0, apple}, {ActGoTo, 1.0f, bot},
                          {ActGive, 0, bot},      {ActStandBefore, 5, bot}};
    ASSERT_EQ(plan.Count(), 5);
    ASSERT_TRUE(plan.IsActive());
    // LastGoal is the last one built, whatever the cursor says; here the cursor is still at 0.
    EXPECT_EQ(plan.LastGoal(), plan.Goal(4));
    for (int32_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(plan.IsActive());
        EXPECT_EQ(plan.CurrentIndex, i);
        AIGoal* goal = plan.CurrentGoal();
        EXPECT_EQ(goal->Owner, &plan) << "goal " << i;
        EXPECT_EQ(goal->Action, steps[i].action) << "goal " << i;
        EXPECT_EQ(goal->Reach, steps[i].reach) << "goal " << i;
        EXPECT_EQ(goal->GoalObject->TargetThing(), steps[i].object) << "goal " << i;
        // A fetch names its target through GoalObject alone. Destination exists but stays
        // unlinked, so code that reads it must check the link first.
        EXPECT_FALSE(goal->Destination->IsLinked());
        plan.Advance();
    }
    // The fifth Advance moves the cursor to 5, equal to Count, and the list goes idle without
    // dropping its goals.
    EXPECT_FALSE(plan.IsActive());
    EXPECT_EQ(plan.Count(), 5);
}

// A kick has two targets: GoalObject is the thing kicked and Destination is where it should go.
TEST_F(Goals, KickPlanAimsAtTheDestination) {
    AIThing* ball = Make(tkBall);
    AIThing* net = Make(tkNet);
    AIGoalList plan;
    plan.PlanKickTo(1, ball, net);
    ASSERT_EQ(plan.Count(), 2);
    EXPECT_EQ(plan.Goal(0)->Action, ActGoTo);
    EXPECT_EQ(plan.Goal(0)->Reach, 0.5f);
    EXPECT_EQ(plan.Goal(0)->GoalObject->TargetThing(), ball);
    EXPECT_EQ(plan.Goal(1)->Action, ActKickTo);
    EXPECT_EQ(plan.Goal(1)->GoalObject->TargetThing(), ball);
    EXPECT_EQ(plan.Goal(1)->Destination->TargetThing(), net);

    // The same list is built again while it holds two goals. A builder replaces the old goals, so
    // Count becomes 1 and not 3.
    plan.PlanGoTo(net, 12);
    ASSERT_EQ(plan.Count(), 1);
    EXPECT_EQ(plan.CurrentGoal()->Action, ActGoTo);
    EXPECT_EQ(plan.CurrentGoal()->Reach, 12);
    plan.PlanStandBefore(net, 4);
    ASSERT_EQ(plan.Count(), 1);
    EXPECT_EQ(plan.CurrentGoal()->Action, ActStandBefore);
    EXPECT_EQ(plan.CurrentGoal()->Reach, 4);
}

// A builder that cannot build leaves nothing behind, whatever the plan held before.
TEST_F(Goals, BuildersThatCannotBuildLeaveAnEmptyIdleList) {
    AIThing* ball = Make(tkBall);
    AIThing* bot = Make(tkQuestrelBot);
    // The ways to be refused are a first argument other than 1, tried as 0 and 2, and a null thing
    // in either place.
    const std::function<void(AIGoalList&)> refusals[] = {
        [&](AIGoalList& p) { p.PlanKickTo(2, ball, bot); },   [&](AIGoalList& p) { p.PlanKickTo(0, ball, bot); },
        [&](AIGoalList& p) { p.PlanKickTo(1, nullptr, bot); }, [&](AIGoalList& p) { p.PlanKickTo(1, ball, nullptr); },
        [&](AIGoalList& p) { p.PlanFetch(2, ball, bot); },    [&](AIGoalList& p) { p.PlanFetch(1, nullptr, bot); },
        [&](AIGoalList& p) { p.PlanFetch(1, ball, nullptr); }, [&](AIGoalList& p) { p.PlanGoTo(nullptr, 3); },
        [&](AIGoalList& p) { p.PlanStandBefore(nullptr, 3); },
    };
    int row = 0;
    for (const auto& refuse : refusals) {
        AIGoalList plan;
        // The list starts with five goals and its cursor at 1, so a builder that returned early
        // without clearing would fail both checks below.
        plan.PlanFetch(1, ball, bot);
        plan.Advance();
        refuse(plan);
        EXPECT_FALSE(plan.IsActive()) << "row " << row;
        EXPECT_EQ(plan.Count(), 0) << "row " << row;
        ++row;
    }
}

// Abandon jumps the cursor from 2 to Count, here 5. The goals remain readable, so an idle list is
// not always an empty one.
TEST_F(Goals, AbandonPassesEveryGoalAndKeepsThem) {
    AIGoalList plan;
    plan.PlanFetch(1, Make(tkApple), Make(tkQuestrelBot));
    plan.Advance();
    plan.Advance();
    plan.Abandon();
    EXPECT_FALSE(plan.IsActive());
    EXPECT_EQ(plan.CurrentIndex, 5);
    EXPECT_EQ(plan.Count(), 5);
}

TEST_F(Goals, GoalOfARemovedThingKeepsItsPlaceWithAnEmptyLink) {
    AIThing* apple = Make(tkApple);
    AIGoalList plan;
    plan.PlanGoTo(apple, 1);
    apple->Remove();
    // The frame lets the removal run its course, after which the link to the apple is empty. The
    // goal still counts and is still current, so whoever pursues it must expect a missing target.
    Frame();
    ASSERT_TRUE(plan.IsActive());
    EXPECT_EQ(plan.Count(), 1);
    EXPECT_FALSE(plan.CurrentGoal()->GoalObject->IsLinked());
    plan.CurrentGoal()->UpdateSpot();  // nothing to copy from, and no crash
}

TEST_F(Goals, UpdateSpotTakesTheObjectsPlaceAndHeading) {
    // The three coordinates and the heading all differ, so a swapped or forgotten field shows up.
    AIThing* net = MakeAt(tkNet, 12, -7, 3);
    net->Position->SetDirection(1.25f);
    AIGoalList plan;
    plan.PlanStandBefore(net, 4);
    AIGoal* goal = plan.CurrentGoal();
    goal->UpdateSpot();
    EXPECT_EQ(goal->Spot->X, 12);
    EXPECT_EQ(goal->Spot->Y, -7);
    EXPECT_EQ(goal->Spot->H, 3);
    EXPECT_EQ(goal->Spot->Direction, 1.25f);
    EXPECT_EQ(goal->Describe(), "goal");
}

// Goals own their links: replacing and freeing plans hands every link back.
TEST_F(Goals, PlansGiveTheirLinksBack) {
    AIThing* ball = Make(tkBall);
    AIThing* bot = Make(tkQuestrelBot);
    // Counted after the ball and the bot are made, so that links belonging to them are part of the
    // baseline.
    const int32_t links = Env().Links->Count();
    {
        AIGoalList plan;
        plan.PlanFetch(1, ball, bot);
        // A goal owns two links, GoalObject and Destination, and an unlinked Destination counts
        // too: 5 goals times 2 is 10.
        EXPECT_EQ(Env().Links->Count(), links + 10);
        plan.PlanKickTo(1, ball, bot);
        // The kick plan has 2 goals and so 4 links; the 10 of the replaced fetch plan must already
        // be back.
        EXPECT_EQ(Env().Links->Count(), links + 4);
    }
    EXPECT_EQ(Env().Links->Count(), links);
}

}  // namespace
