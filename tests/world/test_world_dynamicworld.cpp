// The user's side of the world: the dynamic-world step, the handles on the user's bot and the
// errand squad, placing, building and clearing.

#include "WorldFixture.h"

#include "world/cAIDynamicWorld.h"

#include <array>
#include <string>
#include <vector>

namespace {

// Adds counting, bulk making and searching by kind to the world fixture, and a way to start over
// between the cases of a table.
class DynamicWorld : public WorldFixture {
protected:
    /// A new world for the next case of a table; the old one goes first, as only one may exist.
    void Fresh() {
        Reality.reset();
        SetUp();
    }

    // The rebuilding and clearing functions take the frame step as a callback. It captures the
    // fixture, so it must not be kept beyond the test.
    std::function<void()> FrameStep() {
        return [this] { Frame(); };
    }

    // Returns a copy, so that counts taken before and after a call can be compared. A new thing is
    // counted as soon as it is made, without a frame in between.
    std::array<int32_t, KindSlots> Counts() const {
        std::array<int32_t, KindSlots> counts{};
        for (int32_t k = 0; k < KindSlots; ++k)
            counts[static_cast<size_t>(k)] = TheEnvironment->ThingList->Counts[k];
        return counts;
    }

    void MakeMany(ThingKind kind, int n) {
        for (int i = 0; i < n; ++i)
            Make(kind);
    }

    // Collects the pointers into a list of its own, so a caller can remove things while looping
    // over the result. The pointers hold only until the things are freed.
    std::vector<AIThing*> PresentOfKind(ThingKind kind) {
        std::vector<AIThing*> out;
        for (int32_t i = 0; i < List().Present->Count(); ++i)
            if (List().Present->Thing(i)->Kind == kind)
                out.push_back(List().Present->Thing(i));
        return out;
    }
};

// --- RunDynamicWorld

TEST_F(DynamicWorld, AddsByTickAndByWhatIsMissing) {
    struct Case {
        const char* name;
        int32_t tick;
        int trees, birds, crabs, hawks, grazers, trexes;
        // what one call adds: trees, birds, crabs, hawks, grazers, trexes
        std::array<int, 6> added;
    };
    // Nothing is added unless the tick divides by 8, and hunters need one that divides by 32.
    // Below 12 trees a single tree is all that comes. After that each kind gains at most one per
    // call, up to 48 birds, 8 crabs, 2 hawks, 2 grazers and 1 tyrannosaur. Tick 40 divides by 8
    // but not by 32, so no hunters come even though there are none.
    const Case cases[] = {
        {"not an eighth tick", 12, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}},
        {"no trees: a tree and nothing else", 32, 0, 0, 0, 0, 0, 0, {1, 0, 0, 0, 0, 0}},
        {"the twelfth tree", 8, 11, 0, 0, 0, 0, 0, {1, 0, 0, 0, 0, 0}},
        {"grove stands: bird and crab", 8, 12, 0, 0, 0, 0, 0, {0, 1, 1, 0, 0, 0}},
        {"32nd tick: the hunters too", 64, 12, 0, 0, 0, 0, 0, {0, 1, 1, 1, 1, 1}},
        {"everything full", 96, 12, 48, 8, 2, 2, 1, {0, 0, 0, 0, 0, 0}},
        {"a tyrannosaur stands", 32, 12, 47, 7, 1, 1, 1, {0, 1, 1, 1, 1, 0}},
        {"birds full, crabs not", 40, 12, 48, 7, 0, 0, 0, {0, 0, 1, 0, 0, 0}},
    };
    // Must keep the order of the added column and of the start counts below, since all three are
    // read with the same index.
    const ThingKind kinds[6] = {tkAppleTree, tkBird, tkCrab, tkHawk, tkGrazer, tkTrex};
    for (const Case& c : cases) {
        Fresh();
        const int start[6] = {c.trees, c.birds, c.crabs, c.hawks, c.grazers, c.trexes};
        for (int i = 0; i < 6; ++i)
            MakeMany(kinds[i], start[i]);
        // Set last, just before the call, so that the case decides which additions are due.
        Reality->TickCount = c.tick;
        const auto before = Counts();
        RunDynamicWorld(*Reality);
        const auto after = Counts();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(after[static_cast<size_t>(kinds[i])] - before[static_cast<size_t>(kinds[i])],
                      c.added[static_cast<size_t>(i)])
                << c.name << ", kind " << kinds[i];
    }
}

TEST_F(DynamicWorld, FirstTwelveAdditionsAreTreesOneEveryEighthTick) {
    std::vector<std::pair<int32_t, ThingKind>> arrivals;  // (tick before the frame, kind)
    // Tick 96 is included: it is the first eighth tick on which the grove of 12 stands, the trees
    // having come at 0, 8 and so on up to 88.
    while (Reality->TickCount <= 96) {
        // Read before the frame, which moves the tick on.
        const int32_t tick = Reality->TickCount;
        RunDynamicWorld(*Reality);
        for (int32_t i = 0; i < List().Arrived->Count(); ++i) {
            ThingKind k = List().Arrived->Thing(i)->Kind;
            // Flocks, apples and vibes come as by-products of other things and would spoil the
            // numbering of the additions.
            if (k != tkFlock && k != tkApple && k != tkVibe)
                arrivals.emplace_back(tick, k);
        }
        Frame();
    }
    // The checks below read up to index 12, so the test stops here if there are fewer.
    ASSERT_GE(arrivals.size(), 13u);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(arrivals[i].second, tkAppleTree) << i;
        EXPECT_EQ(arrivals[i].first, static_cast<int32_t>(8 * i)) << i;
    }
    // Tick 96 is an eighth and a 32nd tick: bird, crab and the three hunters come together.
    EXPECT_EQ(arrivals[12].first, 96);
    // Within one call the bird is made before the crab and the hunters.
    EXPECT_EQ(arrivals[12].second, tkBird);
}

// --- the handles

TEST_F(DynamicWorld, UserBotReadsNoneOnceItHasLeftTheWorld) {
    AIUserControl control(Env());
    EXPECT_EQ(control.UserBot(), nullptr);
    auto* bot = Make<AIQuestrel>(tkQuestrelBot);
    control.SetUserBot(bot);
    EXPECT_EQ(control.UserBot(), bot);
    bot->Remove();
    // Gone at once, not only when the bot is freed: it must not be steered while it leaves.
    EXPECT_EQ(control.UserBot(), nullptr);
    // The frame may free the bot, so from here on only the handle is read, not the pointer.
    Frame();
    EXPECT_EQ(control.UserBot(), nullptr);
}

TEST_F(DynamicWorld, GlobalBotFallsBackToTheFirstSquadStillInTheWorld) {
    AIUserControl control(Env());
    auto* first = Make<AIGlobalBot>(tkGlobalBot);
    auto* second = Make<AIGlobalBot>(tkGlobalBot);
    control.SetGlobalBot(second);
    EXPECT_EQ(control.GlobalBot(), second);
    second->Remove();
    // Unlike the handle on the user's bot, this one picks a replacement, and it reads none only
    // when no squad is left.
    EXPECT_EQ(control.GlobalBot(), first);
    first->Remove();
    EXPECT_EQ(control.GlobalBot(), nullptr);
}

TEST_F(DynamicWorld, ErrandsNeedTheThingTheSquadAndTheUserBot) {
    using R = AIErrandResult;
    struct Case {
        const char* name;
        bool userBot, squad, ball, bird, apple;
        R fetchBall, kickReturn, fetchBird, fetchApple;
    };
    // The bot is the squad's one member and not the user's own: it takes the first errand, and
    // is busy with it for the rest.
    const Case cases[] = {
        {"all there", true, true, true, true, true, R::Taken, R::NoneFree, R::NoneFree, R::NoneFree},
        {"nothing to fetch", true, true, false, false, false, R::NoThing, R::NoThing, R::NoThing, R::NoThing},
        {"only a bird", true, true, false, true, false, R::NoThing, R::NoThing, R::Taken, R::NoThing},
        {"user's bot gone", false, true, true, true, true, R::NoUserBot, R::NoUserBot, R::NoUserBot, R::NoUserBot},
        {"no squad in the world", true, false, true, true, true, R::NoSquad, R::NoSquad, R::NoSquad, R::NoSquad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        AIUserControl control(Env());
        auto* bot = Make<AIQuestrel>(tkQuestrelBot);  // founds its squad
        control.SetGlobalBot(bot->Squad);
        control.SetUserBot(bot);
        bot->Position->SetLocation(-30, -30, 0);
        if (c.ball) MakeAt(tkBall, 10, 0, 0);
        if (c.bird) MakeAt(tkBird, 20, 0, 5);
        if (c.apple) MakeAt(tkApple, 0, 10, 0);
        if (!c.userBot) bot->Remove();
        if (!c.squad)
            for (AIThing* s : PresentOfKind(tkGlobalBot)) s->Remove();
        // The elements of a braced list are evaluated from left to right, so the errands are given
        // in this order. In the first case the ball takes up the only bot, and the other three
        // find none free.
        const AIErrand errands[] = {FetchBallErrand(List(), control), KickReturnErrand(List(), control),
                                    FetchBirdErrand(List(), control), FetchAppleErrand(List(), control)};
        const R expected[] = {c.fetchBall, c.kickReturn, c.fetchBird, c.fetchApple};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(errands[i].Result, expected[i]) << "errand " << i;
            // A taker is named only when the errand was taken; each other result must carry a null
            // pointer.
            EXPECT_EQ(errands[i].Taker, errands[i].Result == R::Taken ? bot : nullptr) << "errand " << i;
        }
    }
}

// Bots found and join squads in the order they are made: the first founds one, the second founds
// another and the third joins the first. The test relies on this order to leave the handle
// pointing at a squad that then goes.
TEST_F(DynamicWorld, ErrandGoesToTheFirstSquadOnceTheTakenOneHasLeft) {
    AIUserControl control(Env());
    auto* user = MakeAt<AIQuestrel>(tkQuestrelBot, -40, -40, 0);  // founds the first squad
    // Marks the bot as steered by the user, so the errand must pass it over although it belongs to
    // the squad.
    user->Controlled = true;
    control.SetUserBot(user);
    auto* striker2 = Make<AIQuestrel>(tkQuestrelBot);  // founds the second squad
    auto* keeper1 = MakeAt<AIQuestrel>(tkQuestrelBot, 20, 20, 0);  // joins the first
    ASSERT_NE(user->Squad, striker2->Squad);
    ASSERT_EQ(keeper1->Squad, user->Squad);
    control.SetGlobalBot(striker2->Squad);
    striker2->Remove();  // its squad, now without members, leaves at its next tick
    Frames(3);
    ASSERT_EQ(List().Counts[tkGlobalBot], 1);
    EXPECT_EQ(control.GlobalBot(), user->Squad);

    // The keeper may have taken up a plan of its own during the frames, and a busy bot is not
    // given an errand.
    keeper1->Plan->Abandon();
    AIThing* ball = MakeAt(tkBall, 21, 21, 0);
    EXPECT_EQ(FetchBallErrand(List(), control).Taker, keeper1);
    EXPECT_TRUE(keeper1->Plan->IsActive());
    EXPECT_FALSE(user->Plan->IsActive());
    (void)ball;
}

TEST_F(DynamicWorld, FetchBirdSendsForTheBirdFarthestFromTheUserBot) {
    AIUserControl control(Env());
    auto* user = MakeAt<AIQuestrel>(tkQuestrelBot, -40, -40, 0);
    user->Controlled = true;
    control.SetUserBot(user);
    control.TakeFirstGlobalBot();
    // Takes the place in the second squad, so that the next bot made joins the user's.
    Make<AIQuestrel>(tkQuestrelBot);  // a second squad's striker
    auto* member = MakeAt<AIQuestrel>(tkQuestrelBot, 0, 0, 0);
    ASSERT_EQ(member->Squad, user->Squad);
    member->Plan->Abandon();
    MakeAt(tkBird, -38, -40, 5);
    // From the user's bot at (-40, -40) this bird is about 141 away, against 2 for the one before
    // and about 64 for the one after. It is made second, so neither the first nor the last made
    // would pass as the answer.
    AIThing* far = MakeAt(tkBird, 60, 60, 5);
    MakeAt(tkBird, 10, 0, 5);
    ASSERT_EQ(FetchBirdErrand(List(), control).Taker, member);
    ASSERT_TRUE(member->Plan->IsActive());
    EXPECT_EQ(member->Plan->CurrentGoal()->GoalObject->TargetThing(), far);
}

TEST_F(DynamicWorld, TheLinksGoWithTheControl) {
    const int32_t before = Env().Links->Count();
    {
        AIUserControl control(Env());
        // One link each for the handle on the bot and the handle on the squad; both must be taken
        // out again when the control is destroyed.
        EXPECT_EQ(Env().Links->Count(), before + 2);
    }
    EXPECT_EQ(Env().Links->Count(), before);
    // Outliving the world must not touch the freed container.
    auto control = std::make_unique<AIUserControl>(Env());
    Reality.reset();
    control.reset();
}

// --- placing

TEST_F(DynamicWorld, NewBallGoesToTheSpotAndAFootballIsASolid) {
    AIPosition spot(nullptr);
    spot.SetLocation(12, -7, 3);
    spot.SetDirection(1.25f);
    for (bool football : {false, true}) {
        AIThing* ball = PlaceBall(List(), spot, football);
        ASSERT_NE(ball, nullptr);
        EXPECT_EQ(ball->Kind, tkBall);
        EXPECT_FLOAT_EQ(ball->Position->X, 12);
        EXPECT_FLOAT_EQ(ball->Position->Y, -7);
        EXPECT_FLOAT_EQ(ball->Position->H, 3);
        EXPECT_FLOAT_EQ(ball->Position->Direction, 1.25f);
        EXPECT_EQ(ball->Position->Solid, football);
        // The flag on the position and the membership in the list of solids must agree, because
        // OverlapsAnySolid and other users of that list would otherwise miss the football.
        EXPECT_EQ(List().Solids->Contains(ball), football);
    }
}

TEST_F(DynamicWorld, ABallRollingIntoAFootballBouncesBack) {
    for (bool football : {false, true}) {
        Fresh();
        AIPosition spot(nullptr);
        spot.SetLocation(32, 0, 0);
        AIThing* placed = PlaceBall(List(), spot, football);
        ASSERT_NE(placed, nullptr);
        // With no force left on it, the placed ball can leave X 32 only by being struck.
        placed->Position->AppliedForce->Clear();
        AIThing* mover = MakeAt(tkBall, 30, 0, 0);
        // Friction keeps 0.8 of the speed at each step, so eight frames carry a free ball about
        // 0.8 + 0.64 + ... = 3.3, to X 33.3 and well past the limit of 32.5.
        mover->Position->Velocity->SetComponents(1.0f, 0, 0);
        Frames(8);
        // Through a plain ball it rolls on; a football turns it back before it gets past.
        EXPECT_EQ(mover->Position->X > 32.5f, !football) << "football " << football;
        // A football takes a push from the collision and moves; a plain ball is passed through and
        // stays exactly where it was.
        EXPECT_EQ(placed->Position->X != 32, football) << "football " << football;
    }
}

TEST_F(DynamicWorld, FullKindsPlaceNothing) {
    // Fills the limit of 32 balls. PlaceBall must then return null and leave the solids as they
    // were, even when asked for a football.
    MakeMany(tkBall, 32);
    AIPosition spot(nullptr);
    const int32_t solids = List().Solids->Count();
    EXPECT_EQ(PlaceBall(List(), spot, true), nullptr);
    EXPECT_EQ(List().Solids->Count(), solids);

    MakeMany(tkBrick, 240);
    // The heap stops at the limit of 256 bricks and returns how many it laid: 256 - 240 = 16.
    EXPECT_EQ(PlaceBrickHeap(List()), 16);
    EXPECT_EQ(List().Counts[tkBrick], 256);
}

TEST_F(DynamicWorld, ControlBotTakesTheFirstQuestrelBotElseMakesOne) {
    {
        AIUserControl control(Env());
        AIQuestrel* made = TakeControlBot(List(), control);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(List().Counts[tkQuestrelBot], 1);
        EXPECT_EQ(control.UserBot(), made);
        EXPECT_TRUE(control.BotControl());
        // The bot's own plans are left alone.
        EXPECT_FALSE(made->Controlled);
    }
    Fresh();
    AIUserControl control(Env());
    auto* first = Make<AIQuestrel>(tkQuestrelBot);
    Make<AIQuestrel>(tkQuestrelBot);
    // Compared after the call to show that taking over a bot makes no other.
    const int32_t bots = List().Counts[tkQuestrelBot];
    EXPECT_EQ(TakeControlBot(List(), control), first);
    EXPECT_EQ(List().Counts[tkQuestrelBot], bots);
}

TEST_F(DynamicWorld, BombButtonOnlyWhileTheKeyboardDrivesTheBot) {
    AIUserControl control(Env());
    auto* bot = Make<AIQuestrel>(tkQuestrelBot);
    control.SetUserBot(bot);
    // Keyboard control is off until it is set, so the button must leave the command empty.
    UserBotBomb(control);
    EXPECT_EQ(bot->ActionCommand, "");
    control.SetBotControl(true);
    UserBotBomb(control);
    EXPECT_EQ(bot->ActionCommand, "BOMB");
    bot->ActionCommand.clear();
    bot->Remove();
    UserBotBomb(control);  // must not reach the departing bot
    // No frame has run since the removal, so the bot still exists and its command can be read.
    EXPECT_EQ(bot->ActionCommand, "");
}

// --- building and clearing

TEST_F(DynamicWorld, CastleOriginFollowsTheBotOnlyUnderKeyboardControl) {
    struct Case {
        const char* name;
        bool botControl;
        bool botGone;
        float x, y;
    };
    // The offset (-5, 10) is added to the bot's place, here (0, 0). In the other cases the origin
    // is the fixed place (-20, 50). The last case keeps keyboard control switched on while the bot
    // is gone: the flag alone is not enough, there must be a bot to follow.
    const Case cases[] = {
        {"keyboard on the bot", true, false, -5, 10},
        {"keyboard on the camera", false, false, -20, 50},
        {"bot left, camera not yet told", true, true, -20, 50},
    };
    for (const Case& c : cases) {
        Fresh();
        AIUserControl control(Env());
        auto* bot = MakeAt<AIQuestrel>(tkQuestrelBot, 0, 0, 0);
        control.SetUserBot(bot);
        control.SetBotControl(c.botControl);
        if (c.botGone) bot->Remove();
        const AIBuildOrigin origin = CastleOrigin(control);
        EXPECT_FLOAT_EQ(origin.X, c.x) << c.name;
        EXPECT_FLOAT_EQ(origin.Y, c.y) << c.name;
    }
}

TEST_F(DynamicWorld, RebuiltCastleReplacesTheFirst) {
    AIUserControl control(Env());
    auto* bot = MakeAt<AIQuestrel>(tkQuestrelBot, 30, -40, 0);
    control.SetUserBot(bot);
    control.SetBotControl(true);
    MakeMany(tkBrick, 5);  // loose bricks go too
    int frames = 0;
    // Counts the frames that the rebuild asks for. It should be exactly one, which lets the old
    // bricks leave before the new ones are laid.
    auto step = [&] { ++frames; Frame(); };

    const int32_t firstTick = Reality->TickCount;
    RebuildCastle(*Reality, control, 2, 2, step);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(Reality->TickCount, firstTick + 1);
    std::vector<AIThing*> first = PresentOfKind(tkBrick);
    // Exactly the castle's own bricks: the five loose ones would make it 41.
    ASSERT_EQ(first.size(), 36u);
    // The first brick sits at column 1 of the front row: one pitch right of the origin.
    const AIBuildOrigin origin = CastleOrigin(control);
    // Bricks of size 2 stand 2.02 apart.
    EXPECT_FLOAT_EQ(first[0]->Position->X, 2.02f + origin.X);
    EXPECT_FLOAT_EQ(first[0]->Position->Y, origin.Y);

    // The first castle's bricks are freed by the rebuild: keep only the id.
    const int32_t lastOfFirst = first.back()->Id;
    Frames(3);
    RebuildCastle(*Reality, control, 2, 2, step);
    std::vector<AIThing*> second = PresentOfKind(tkBrick);
    ASSERT_EQ(second.size(), 36u);
    EXPECT_EQ(List().Counts[tkBrick], 36);
    // Ids rise and are not reused, so a brick with a higher id than the last of the first castle
    // must be new.
    for (AIThing* b : second)
        EXPECT_GT(b->Id, lastOfFirst) << "a brick of the first castle is still standing";
}

TEST_F(DynamicWorld, StructureStandsAtTheFixedPlace) {
    // Loose bricks that must be gone afterwards, or the count of five pieces below would be eight.
    MakeMany(tkBrick, 3);
    RebuildStructure(*Reality, 1, 2, FrameStep());
    std::vector<AIThing*> pieces = PresentOfKind(tkBrick);
    ASSERT_EQ(pieces.size(), 5u);
    // The pieces come in the order they were built: the first stands at the fixed place and the
    // slab comes last.
    EXPECT_FLOAT_EQ(pieces[0]->Position->X, -20);
    EXPECT_FLOAT_EQ(pieces[0]->Position->Y, 50);
    EXPECT_FLOAT_EQ(pieces[4]->Position->SizeX, 10);  // the slab
}

TEST_F(DynamicWorld, ClearBricksTakesOnlyBricks) {
    MakeMany(tkBrick, 4);
    Make(tkBall);
    ClearBricks(List());
    // The bricks are counted after a frame, once the removals have been carried out.
    Frame();
    EXPECT_EQ(List().Counts[tkBrick], 0);
    EXPECT_EQ(List().Counts[tkBall], 1);
}

TEST_F(DynamicWorld, ClearEverythingStartsAFreshWorldWithANewControlledBot) {
    AIUserControl control(Env());
    auto* oldBot = Make<AIQuestrel>(tkQuestrelBot);
    oldBot->Controlled = true;
    control.SetUserBot(oldBot);
    control.SetBotControl(true);
    control.TakeFirstGlobalBot();
    MakeMany(tkBrick, 20);
    MakeMany(tkBall, 3);
    MakeMany(tkBird, 5);
    // More bots bring further squads and nets into the old world, so the clearing has those to
    // take away as well.
    MakeMany(tkQuestrelBot, 3);
    Frames(2);
    int32_t lastOldId = 0;
    // Runs over the whole list and not just the things present, so that no old thing can have a
    // higher id than the one found. Whatever is made by the clearing must then lie above it.
    for (int32_t i = 0; i < List().Count(); ++i)
        lastOldId = std::max(lastOldId, List().Thing(i)->Id);

    AIQuestrel* bot = ClearEverything(*Reality, control, FrameStep());
    ASSERT_NE(bot, nullptr);
    EXPECT_TRUE(bot->Controlled);
    // The control must be moved to the new bot, and further down to its squad, as the things its
    // handles pointed at are gone.
    EXPECT_EQ(control.UserBot(), bot);
    EXPECT_TRUE(control.BotControl());
    for (int32_t i = 0; i < List().Present->Count(); ++i)
        EXPECT_GT(List().Present->Thing(i)->Id, lastOldId) << "an old thing survived the clearing";
    EXPECT_EQ(List().Counts[tkQuestrelBot], 1);
    EXPECT_EQ(List().Counts[tkBrick], 0);
    EXPECT_EQ(List().Counts[tkBall], 0);
    EXPECT_EQ(List().Counts[tkBird], 0);
    // The old squads and nets have gone: the new bot founds a squad that makes two new nets.
    EXPECT_EQ(List().Counts[tkGlobalBot], 1);
    EXPECT_EQ(List().Counts[tkNet], 2);
    ASSERT_NE(bot->Squad, nullptr);
    // Side 0 is free again because the old squads left before the new one was founded.
    EXPECT_EQ(bot->Squad->Side, 0);
    EXPECT_EQ(control.GlobalBot(), bot->Squad);
    // One more frame runs on the new world before its consistency is checked, so that leftovers of
    // the clearing would show.
    Frame();
    EXPECT_EQ(ValidateWorld(), "");
}

TEST_F(DynamicWorld, GravityControlSetsTheVerticalPull) {
    EXPECT_FLOAT_EQ(Env().Gravity()->DH, -0.0147f);
    // The control's position is divided by 1000 and points down. Position 15 gives -0.015, close
    // to the -0.0147 that the world starts with, and 0 switches gravity off.
    const std::pair<int32_t, float> cases[] = {{0, 0.0f}, {1, -0.001f}, {15, -0.015f}, {100, -0.1f}};
    for (auto [position, dh] : cases) {
        SetGravityFromControl(Env(), position);
        EXPECT_FLOAT_EQ(Env().Gravity()->DH, dh) << position;
        EXPECT_EQ(Env().Gravity()->DX, 0);
        EXPECT_EQ(Env().Gravity()->DY, 0);
    }
}

TEST_F(DynamicWorld, WithoutGravityThingsInTheAirDrift) {
    SetGravityFromControl(Env(), 0);
    AIThing* floating = MakeAt(tkBall, 0, 0, 10);
    Frames(20);
    // With no pull there is no vertical speed to slow down, so the height stays the same over all
    // 20 frames.
    EXPECT_FLOAT_EQ(floating->Position->H, 10);
    // The stronger pull of -0.1 must act on a ball that is already in the air and at rest, so a
    // change of gravity needs no new thing to take effect.
    SetGravityFromControl(Env(), 100);
    Frames(5);
    EXPECT_LT(floating->Position->H, 10);
}

} // namespace
