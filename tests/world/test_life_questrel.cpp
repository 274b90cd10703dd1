// Questrel bots and squads: squad and role choice, the plans each role makes, pursuing
// goals, errands, and squads and nets that leave the world.

#include <cmath>
#include <vector>

#include "NatureFixture.h"

namespace {

// Helpers for squad tests. Squads and nets are made as a side effect of making bots, so the tests
// find them by their order in the Present list instead of holding them from the start.
class Squads : public NatureFixture {
protected:
    AIQuestrel* Bot() { return Make<AIQuestrel>(tkQuestrelBot); }

    AIGlobalBot* SquadAt(int index) {
        int seen = 0;
        // The cast is tested first, so only squads raise the counter. The index is therefore a
        // place among squads, not a place in the list, and too large an index gives null.
        for (int32_t i = 0; i < List().Present->Count(); ++i)
            if (auto* s = dynamic_cast<AIGlobalBot*>(List().Present->Thing(i)); s && seen++ == index) return s;
        return nullptr;
    }

    AINet* NetAt(int index) {
        int seen = 0;
        // Counts nets alone, in list order, in the same way.
        for (int32_t i = 0; i < List().Present->Count(); ++i)
            if (auto* n = dynamic_cast<AINet*>(List().Present->Thing(i)); n && seen++ == index) return n;
        return nullptr;
    }

    // Moves a thing and leaves it at rest. Without clearing velocity and force, the next motion
    // step would carry it off the chosen spot.
    static void Put(AIThing* t, float x, float y, float h = 0) {
        t->Position->SetLocation(x, y, h);
        t->Position->Velocity->Clear();
        t->Position->AppliedForce->Clear();
    }

    // Reads the plan from its first goal whatever the cursor, so finished steps are included.
    static std::vector<int32_t> Actions(const AIGoalList& plan) {
        std::vector<int32_t> actions;
        for (int32_t i = 0; i < plan.Count(); ++i) actions.push_back(plan.Goal(i)->Action);
        return actions;
    }
};

TEST_F(Squads, BotsFormTwoSquadsAndTakeRolesInTurn) {
    struct Expected {
        int squad;
        int32_t role;
    };
    // Bot i goes to squad i % 2 and takes role i / 2 in the order Striker, Keeper, Support. Bot 3,
    // for example, is the second squad's keeper. Many tests below rely on this: the third bot made
    // is the keeper of the first bot's squad.
    const Expected expected[] = {{0, Striker}, {1, Striker}, {0, Keeper}, {1, Keeper}, {0, Support}, {1, Support}};
    std::vector<AIQuestrel*> bots;
    for (int i = 0; i < 6; ++i) bots.push_back(Bot());

    AIGlobalBot* s1 = SquadAt(0);
    AIGlobalBot* s2 = SquadAt(1);
    ASSERT_NE(s1, nullptr);
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(CountOf(tkGlobalBot), 2);
    EXPECT_EQ(CountOf(tkNet), 2);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(bots[i]->Squad, expected[i].squad == 0 ? s1 : s2) << "bot " << i;
        EXPECT_EQ(bots[i]->Role, expected[i].role) << "bot " << i;
        EXPECT_FALSE(bots[i]->Controlled);
        EXPECT_FALSE(bots[i]->Plan->IsActive());
    }
    EXPECT_EQ(s1->Members->Count(), 3);
    EXPECT_EQ(s2->Members->Count(), 3);

    // There are two nets in all, not two for each squad: the own net of one squad is the opponent
    // net of the other.
    AINet* first = NetAt(0);
    AINet* second = NetAt(1);
    EXPECT_EQ(s1->Side, 0);
    EXPECT_EQ(s1->GetOwnNet(), first);
    EXPECT_EQ(s1->GetOpponentNet(), second);
    EXPECT_EQ(s2->Side, 1);
    EXPECT_EQ(s2->GetOwnNet(), second);
    EXPECT_EQ(s2->GetOpponentNet(), first);
    EXPECT_EQ(first->SquadBot(), s1);
    EXPECT_EQ(second->SquadBot(), s2);
    // The squads and their nets stand in the list before the bot that made them.
    EXPECT_LT(List().IndexOf(s1), List().IndexOf(bots[0]));
    EXPECT_LT(List().IndexOf(first), List().IndexOf(s1));
}

TEST_F(Squads, StrikerWaitsForABallWithin100) {
    AIQuestrel* striker = Bot();
    Put(striker, 0, 0);
    // About 170 away from the striker, beyond its range of 100, so five frames pass without a
    // plan. At 30 it plans on the next frame.
    AIThing* ball = MakeAt(tkBall, 120, 120, 0);
    Frames(5);
    EXPECT_FALSE(striker->Plan->IsActive());
    Put(ball, 30, 0);
    Frame();
    ASSERT_TRUE(striker->Plan->IsActive());
    EXPECT_EQ(Actions(*striker->Plan), (std::vector<int32_t>{ActGoTo, ActKickTo}));
    EXPECT_EQ(striker->Plan->Goal(1)->Destination->TargetThing(), striker->Squad->GetOpponentNet());
}

TEST_F(Squads, StrikerWalksToTheBallAndKicksItAtTheOpponentsNet) {
    AIQuestrel* striker = Bot();
    Put(striker, 0, 0);
    AIThing* ball = MakeAt(tkBall, -12, 6, 0);
    AINet* target = striker->Squad->GetOpponentNet();
    ASSERT_NE(target, nullptr);
    bool kicked = false;
    // The loop ends on the very tick of the kick, so the velocity read below is the one the kick
    // gave, before later ticks can change it. The limit of 600 keeps a striker that never arrives
    // from hanging the test.
    for (int tick = 0; tick < 600 && !kicked; ++tick) {
        Frame();
        kicked = HeardLastTick(18);
    }
    ASSERT_TRUE(kicked);
    // The kick faced the ball at the net and sped it that way, with at most 0.5.
    const AIPosition& b = *ball->Position;
    // Both angles are measured from where the ball is now, after the kick.
    const float towards = std::atan2(target->Position->Y - b.Y, target->Position->X - b.X);
    const float heading = std::atan2(b.Velocity->DY, b.Velocity->DX);
    EXPECT_NEAR(heading, towards, 0.05);
    EXPECT_GT(b.Velocity->HorizontalMagnitude(), 0.05f);
    // 1.42 is just over the square root of 2, so the bound allows 0.5 along both axes at once,
    // about 0.71 in length.
    EXPECT_LE(b.Velocity->HorizontalMagnitude(), 0.5f * 1.42f);
    // The kick is the plan's last goal, so carrying it out leaves the plan idle within the same
    // tick.
    EXPECT_FALSE(striker->Plan->IsActive());
}

// Within reach of a ball that someone holds, a striker bonks instead of advancing; the ball
// comes loose only when the thing nearest the striker is the holder.
TEST_F(Squads, StrikerBonksAtAHeldBallInsteadOfAdvancing) {
    struct Case {
        const char* name;
        float strikerX, strikerY;
        bool loosened;
    };
    const Case cases[] = {
        {"the ball is nearest", 0.9f, 0, false},
        {"the holder is nearest", 0.3f, 0.3f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old reality is destroyed before the next is built; assigning alone would have both
        // alive for a moment. Pointers from the previous round are dead from here on.
        Reality.reset();
        Reality = std::make_unique<AIReality>();
        SeedRandom(Seed);
        AIQuestrel* striker = Bot();
        AIThing* ball = MakeAt(tkBall, 0.55f, 0, 0.15f);
        Put(striker, c.strikerX, c.strikerY);
        striker->Act();  // plans for the ball
        ASSERT_TRUE(striker->Plan->IsActive());
        // The holder comes in only after the striker has planned for the free ball, so the plan
        // under test already exists when the ball is taken.
        auto* holder = AddProbe<AICreature>(tkCrab, 0, 0, 0);
        holder->Position->SetShape(false, 1, 0.3f, 0.3f, 0.2f);
        holder->Holding->Hold(ball);
        // As placed, the ball is 0.35 away in the first case and about 0.39 in the second. Both
        // are inside the walk's reach of 0.5, so only the holding can keep the plan from
        // advancing.
        ASSERT_LT(striker->Position->DistanceXY(*ball->Position), 0.5f);

        // Act alone, with no motion step between, so that everything stays where it was put.
        striker->Act();
        // The first Act is spent on the bonk, so the cursor stays at 0 even when the ball comes
        // loose. Only the second Act finds a free ball and advances; while the ball is still held,
        // the cursor stays put.
        EXPECT_EQ(striker->Plan->CurrentIndex, 0);
        EXPECT_EQ(holder->IsHolding(), !c.loosened);
        striker->Act();
        EXPECT_EQ(striker->Plan->CurrentIndex, c.loosened ? 1 : 0);
    }
}

// A keeper's plan depends on where the ball and the keeper are, measured from its own net.
TEST_F(Squads, KeeperPlansByBallAndDistanceToItsNet) {
    struct Case {
        const char* name;
        float keeperX;
        bool ballNearNet;
        std::vector<int32_t> actions;
        float reach;
    };
    // The net stands at x = 50. A keeper at 30 is about 20 off and walks back to within 12; at
    // 50.5 it is on the net and steps in front of it; at 40 it is about 10 off, which is neither
    // too far nor too close, so it plans nothing. A ball near the net comes before all of this:
    // the keeper at 40 then plans a kick.
    const std::vector<Case> cases = {
        {"ball within 15 of the net", 40, true, {ActGoTo, ActKickTo}, 0.5f},
        {"far from the net", 30, false, {ActGoTo}, 12},
        {"standing on the net", 50.5f, false, {ActStandBefore}, 4},
        {"near the net", 40, false, {}, 0},
    };
    for (const Case& c : cases) {
        Reality.reset();  // one reality at a time
        Reality = std::make_unique<AIReality>();
        SeedRandom(Seed);
        // Two strikers are made first, one for each squad, so that the third bot becomes a keeper.
        Bot();
        Bot();
        AIQuestrel* keeper = Bot();
        ASSERT_EQ(keeper->Role, Keeper);
        AINet* net = keeper->Squad->GetOwnNet();
        ASSERT_EQ(net->Position->X, 50);
        Put(keeper, c.keeperX, 0.5f);
        AIThing* ball = c.ballNearNet ? MakeAt(tkBall, 44, 2, 0) : nullptr;
        // Called directly and not through a frame, so the keeper has not moved from the chosen
        // distance when it plans.
        keeper->MakePlan();
        EXPECT_EQ(Actions(*keeper->Plan), c.actions) << c.name;
        // An empty plan has no first goal to look at.
        if (c.actions.empty()) continue;
        EXPECT_EQ(keeper->Plan->Goal(0)->Reach, c.reach) << c.name;
        EXPECT_EQ(keeper->Plan->Goal(0)->GoalObject->TargetThing(), ball != nullptr ? ball : static_cast<AIThing*>(net))
            << c.name;
        if (ball != nullptr) {
            EXPECT_EQ(keeper->Plan->Goal(1)->Destination->TargetThing(), keeper->Squad->GetOpponentNet());
        }
    }
}

TEST_F(Squads, KeeperWalksBackAndStepsBeforeItsNet) {
    Bot();
    Bot();
    AIQuestrel* keeper = Bot();
    AINet* net = keeper->Squad->GetOwnNet();
    Put(keeper, 30, 0);
    Frame();  // plans
    ASSERT_TRUE(keeper->Plan->IsActive());
    // The loop stops as soon as the plan goes idle, before the keeper can make a new one. The
    // count only bounds a walk that never ends.
    for (int tick = 0; tick < 400 && keeper->Plan->IsActive(); ++tick) Frame();
    EXPECT_FALSE(keeper->Plan->IsActive());
    // The walk's reach of 12, with half a unit to spare.
    EXPECT_LT(keeper->Position->DistanceXY(*net->Position), 12.5f);

    Put(keeper, 50.5f, 0.5f);
    // Planned by hand with a known reach, so that the spot to stand on can be worked out below.
    keeper->Plan->PlanStandBefore(net, net->CatchRadius + 1);
    for (int tick = 0; tick < 100 && keeper->Plan->IsActive(); ++tick) Frame();
    EXPECT_FALSE(keeper->Plan->IsActive());
    // Works out the expected spot apart from the plan: the net's place and heading, moved forward
    // by the same reach. The keeper has to end within 0.3 of it.
    AIPosition spot(nullptr);
    spot.CopyFrom(*net->Position);
    spot.MoveForward(net->CatchRadius + 1);
    EXPECT_LT(keeper->Position->DistanceXY(spot), 0.3f);
}

TEST_F(Squads, AScoredGoalAbandonsEveryPlan) {
    std::vector<AIQuestrel*> bots;
    for (int i = 0; i < 4; ++i) bots.push_back(Bot());
    AIThing* apple = MakeAt(tkApple, 90, 90, 0);
    // All the bots start on an errand for the apple. A plan that survived the goal would still
    // name the apple as its first object, which is what the loop below looks for.
    for (AIQuestrel* bot : bots) {
        Put(bot, -20, 60);
        bot->Plan->PlanFetch(1, apple, bots[0]);
    }
    AINet* net = NetAt(0);
    // One unit off the net's centre on both axes, about 1.41 away, which is close enough to score
    // on the next frame.
    AIThing* ball = MakeAt(tkBall, net->Position->X + 1, net->Position->Y + 1, 0);
    Frame();
    ASSERT_EQ(net->Score, 1);
    // The nets act before the bots, so each bot has already planned afresh by its role: the
    // strikers for the ball, the keepers back to their nets. None goes on with the errand.
    for (size_t i = 0; i < bots.size(); ++i) {
        const AIGoalList& plan = *bots[i]->Plan;
        ASSERT_TRUE(plan.IsActive()) << "bot " << i;
        EXPECT_NE(plan.Goal(0)->GoalObject->TargetThing(), apple) << "bot " << i;
        if (bots[i]->Role == Striker) {
            EXPECT_EQ(Actions(plan), (std::vector<int32_t>{ActGoTo, ActKickTo})) << "bot " << i;
            EXPECT_EQ(plan.Goal(0)->GoalObject->TargetThing(), ball);
        } else {
            EXPECT_EQ(Actions(plan), (std::vector<int32_t>{ActGoTo})) << "bot " << i;
            EXPECT_EQ(plan.Goal(0)->GoalObject->TargetThing(), bots[i]->Squad->GetOwnNet());
        }
    }
}

TEST_F(Squads, ErrandsGoToTheNearestIdleMember) {
    enum Setup { AllIdle, NearestControlled, NearestBusy, EveryoneBusy, EquallyNear };
    struct Case {
        Setup setup;
        int chosen;  // index into the squad's members, -1 for none
    };
    // As placed, the members are 30, 20 and 10 from the ball, so member 2 is nearest. If it is
    // controlled or already has a plan, the errand passes to member 1 at 20. With nobody free the
    // errand is dropped, and when all three stand at 30 the first in the list wins.
    const Case cases[] = {{AllIdle, 2}, {NearestControlled, 1}, {NearestBusy, 1}, {EveryoneBusy, -1}, {EquallyNear, 0}};
    for (const Case& c : cases) {
        Reality.reset();  // one reality at a time
        Reality = std::make_unique<AIReality>();
        SeedRandom(Seed);
        std::vector<AIQuestrel*> bots;
        for (int i = 0; i < 6; ++i) bots.push_back(Bot());
        AIGlobalBot* squad = bots[0]->Squad;
        // Bots join the two squads in turn, so the first squad holds bots 0, 2 and 4. The
        // receiver, bot 1, belongs to the other squad.
        AIQuestrel* members[] = {bots[0], bots[2], bots[4]};
        AIThing* ball = MakeAt(tkBall, 0, 0, 0);
        AIQuestrel* receiver = bots[1];
        Put(members[0], 30, 0);
        Put(members[1], 0, 20);
        Put(members[2], -10, 0);
        if (c.setup == NearestControlled) members[2]->Controlled = true;
        if (c.setup == NearestBusy) members[2]->Plan->PlanGoTo(receiver, 1);
        // Mixes both reasons for being passed over: one member is controlled and the other two
        // have plans.
        if (c.setup == EveryoneBusy) {
            members[0]->Controlled = true;
            for (int m = 1; m < 3; ++m) members[m]->Plan->PlanGoTo(receiver, 1);
        }
        if (c.setup == EquallyNear) {
            Put(members[1], 0, 30);
            Put(members[2], -30, 0);
        }
        // Busy members already hold one goal, so the members not chosen are compared with their
        // earlier count and not with zero.
        std::vector<int32_t> counts;
        for (AIQuestrel* m : members) counts.push_back(m->Plan->Count());

        squad->FetchErrand(receiver, ball);
        for (int m = 0; m < 3; ++m) {
            if (m == c.chosen) {
                EXPECT_EQ(Actions(*members[m]->Plan),
                          (std::vector<int32_t>{ActGoTo, ActGrab, ActGoTo, ActGive, ActStandBefore}))
                    << "case " << c.setup;
                EXPECT_EQ(members[m]->Plan->Goal(0)->GoalObject->TargetThing(), ball);
                EXPECT_EQ(members[m]->Plan->LastGoal()->GoalObject->TargetThing(), receiver);
            } else {
                EXPECT_EQ(members[m]->Plan->Count(), counts[m]) << "case " << c.setup << ", member " << m;
            }
        }
    }
}

TEST_F(Squads, KickReturnErrandPlansAKickToTheDestination) {
    std::vector<AIQuestrel*> bots;
    for (int i = 0; i < 6; ++i) bots.push_back(Bot());
    AIThing* ball = MakeAt(tkBall, -9, 0, 0);
    // One unit from the ball, which makes this the member nearest to it.
    Put(bots[4], -10, 0);
    bots[0]->Squad->KickReturnErrand(bots[1], ball);
    EXPECT_EQ(Actions(*bots[4]->Plan), (std::vector<int32_t>{ActGoTo, ActKickTo}));
    EXPECT_EQ(bots[4]->Plan->Goal(1)->Destination->TargetThing(), bots[1]);
}

// The fetcher stops within hand-over reach of the receiver, so the thing ends in its hand.
TEST_F(Squads, FetchErrandBringsTheBallIntoTheReceiversHand) {
    AIQuestrel* user = Bot();
    // A controlled bot makes no plans and is passed over for errands, so the user stays put and
    // the only candidate left in its squad is the fetcher.
    user->Controlled = true;
    Bot()->Controlled = true;  // the other squad's striker keeps out of the way
    AIQuestrel* fetcher = Bot();
    Put(user, -10, 5);
    Put(fetcher, 10, 0);
    AIThing* ball = MakeAt(tkBall, 0, -6, 0);
    user->Squad->FetchErrand(user, ball);
    ASSERT_TRUE(fetcher->Plan->IsActive());
    for (int tick = 0; tick < 1500 && user->HeldThing() != ball; ++tick) Frame();
    EXPECT_EQ(user->HeldThing(), ball);
    // The ball changes hands before the plan is over; the fetcher needs one more frame before its
    // plan goes idle.
    Frame();
    EXPECT_FALSE(fetcher->Plan->IsActive());
}

TEST_F(Squads, FetchingStopsOnceTheReceiverHoldsABall) {
    AIQuestrel* user = Bot();
    user->Controlled = true;
    // Fills a place in the other squad, so that the next bot joins the user's.
    Bot();
    AIQuestrel* fetcher = Bot();
    AIThing* bird = Make(tkBird);
    AIThing* ball = MakeAt(tkBall, 0, 0, 0);
    Put(user, 0.5f, 0);
    // Turns the user by half a circle to face the ball, which lies 0.5 away on the negative x
    // side, so that it can be grabbed.
    user->Position->SetDirection(3.1415927f);
    user->TryGrab(ball);
    ASSERT_EQ(user->Holding->TargetThing(), ball);
    // The errand is for the bird, not for the ball already in hand. The plan therefore ends
    // because the receiver holds a ball, not because the thing to fetch was taken.
    fetcher->Plan->PlanFetch(1, bird, user);
    Frame();
    EXPECT_FALSE(fetcher->Plan->IsActive());
}

TEST_F(Squads, ControlledBotMakesNoPlans) {
    AIQuestrel* user = Bot();
    user->Controlled = true;
    // About 4.2 from the origin. A striker left to itself would plan for a ball within 100, so it
    // is being controlled that keeps the plan idle.
    MakeAt(tkBall, 3, 3, 0);
    Frames(3);
    EXPECT_FALSE(user->Plan->IsActive());
}

// A squad made from the toolbar has no members: it leaves at its first tick and the net it
// claimed goes back to the squad that defends it.
TEST_F(Squads, MemberlessSquadLeavesAndItsNetsForgetIt) {
    Bot();
    AIGlobalBot* s2 = Bot()->Squad;
    auto* s3 = Make<AIGlobalBot>(tkGlobalBot);
    AINet* claimed = s3->GetOwnNet();
    // Two squads now have the same own net, but the net names only one squad, and the newest claim
    // wins.
    ASSERT_EQ(claimed, s2->GetOwnNet());
    EXPECT_EQ(claimed->SquadBot(), s3);
    Frame();
    EXPECT_EQ(CountOf(tkGlobalBot), 2);
    // The net must not go on naming a squad that has left; it falls back to the remaining squad
    // that defends it.
    EXPECT_EQ(claimed->SquadBot(), s2);
    EXPECT_EQ(claimed->SquadBot()->Side, 1);
    EXPECT_EQ(ValidateWorld(), "");
}

TEST_F(Squads, LoneToolbarSquadLeavesItsNetsWithoutASquad) {
    auto* squad = Make<AIGlobalBot>(tkGlobalBot);
    AINet* own = squad->GetOwnNet();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->SquadBot(), squad);
    Frame();
    EXPECT_EQ(CountOf(tkGlobalBot), 0);
    EXPECT_EQ(CountOf(tkNet), 2);
    // With no other squad to fall back on, the net names none. The nets themselves stay, so
    // callers of SquadBot must be ready for null.
    EXPECT_EQ(own->SquadBot(), nullptr);
}

// After a clearing the old squads and nets stay listed until the tick ends; a bot made in
// between must found a squad of its own with nets of its own.
TEST_F(Squads, ThingsOnTheirWayOutAreNotChosen) {
    AIQuestrel* a = Bot();
    AIQuestrel* b = Bot();
    // The Ids are copied while both squads are still in the world, so the comparison below does
    // not have to read through the old bots.
    const int32_t oldSquads[] = {a->Squad->Id, b->Squad->Id};
    List().Present->RemoveAll();
    AIQuestrel* fresh = Bot();
    ASSERT_NE(fresh->Squad, nullptr);
    EXPECT_TRUE(fresh->Squad->InWorld);
    EXPECT_NE(fresh->Squad->Id, oldSquads[0]);
    EXPECT_NE(fresh->Squad->Id, oldSquads[1]);
    // Side 0 and the Striker role are what the first bot of an empty world gets, so squads on
    // their way out count for neither choice.
    EXPECT_EQ(fresh->Squad->Side, 0);
    ASSERT_NE(fresh->Squad->GetOwnNet(), nullptr);
    EXPECT_TRUE(fresh->Squad->GetOwnNet()->InWorld);
    EXPECT_TRUE(fresh->Squad->GetOpponentNet()->InWorld);
    EXPECT_EQ(fresh->Role, Striker);
    // The end of this frame clears out what was leaving. One squad, two nets and one bot remain,
    // all of them from after the clearing.
    Frame();
    EXPECT_EQ(CountOf(tkGlobalBot), 1);
    EXPECT_EQ(CountOf(tkNet), 2);
    EXPECT_EQ(CountOf(tkQuestrelBot), 1);
    EXPECT_EQ(ValidateWorld(), "");
}

TEST_F(Squads, BotsForgetASquadThatIsFreed) {
    AIQuestrel* bot = Bot();
    AIGlobalBot* squad = bot->Squad;
    squad->Remove();
    Frame();
    // The bot holds a plain pointer to its squad, so it has to be set to null when the squad is
    // freed.
    EXPECT_EQ(bot->Squad, nullptr);
    // With no squad the bot makes no plan, and nothing reads the freed squad.
    MakeAt(tkBall, 3, 3, 0);
    Frames(2);
    EXPECT_FALSE(bot->Plan->IsActive());
}

TEST_F(Squads, PlanNeedingAGoneNetBuildsNothing) {
    AIQuestrel* striker = Bot();
    Put(striker, 0, 0);
    // Only the net goes; the squad stays because it still has a member. After the frame
    // GetOpponentNet gives null instead of the freed net.
    striker->Squad->GetOpponentNet()->Remove();
    Frame();
    // Well within the striker's range, so it would normally plan a walk and a kick. The kick has
    // no destination now, and a builder given null leaves the list empty.
    MakeAt(tkBall, 5, 0, 0);
    Frames(3);
    EXPECT_EQ(striker->Squad->GetOpponentNet(), nullptr);
    EXPECT_FALSE(striker->Plan->IsActive());
}

}  // namespace
