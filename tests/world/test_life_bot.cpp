// The bot: its slots and their words, the charged kick, the walking governor, jump and bomb
// pacing, eating, and a dead bot.
#include <numbers>

#include "LifeFixture.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

class Bot : public LifeWorld {
protected:
    // The base goes first, because the bot needs a world to be put into.
    void SetUp() override {
        LifeWorld::SetUp();
        bot = MakeBot(0, 0);
        // A new bot faces a quarter turn. Heading 0 makes straight ahead the X axis, so forward
        // pushes show up in DX and a ball at (1, 0) lies directly in front.
        bot->Position->SetDirection(0);
    }

    /// One tick of the world with the words written into the slots before it.
    void TickWith(const char* move, const char* action = "", const char* jump = "",
                  const char* turn = "") {
        // All four slots are written, so a word left over from an earlier tick cannot take part in
        // this one.
        bot->SetMoveCommand(move);
        bot->ActionCommand = action;
        bot->JumpCommand = jump;
        bot->TurnCommand = turn;
        Frame();
    }

    AIBot* bot = nullptr;
};

TEST_F(Bot, StartsWithItsHealthAndAQuarterTurnAndDescribesItself) {
    Fresh();
    // A second bot is made because SetUp has already turned the first one away from its starting
    // heading.
    AIBot* fresh = MakeBot(10, -4.25f);
    EXPECT_EQ(fresh->Health, 1000);
    EXPECT_FLOAT_EQ(fresh->Position->Direction, 1.5707964f);
    EXPECT_EQ(fresh->Describe(),
              "bot + Health: 1000 X: 10.00, Y: -4.25, H: 0.00, D: 1.57, M: 2.00, V: 0.00, A: 0.00");
}

TEST_F(Bot, SlotsAreCarriedOutOnceAndEmptiedAndALivingBotDoesNotStarve) {
    bot->SetMoveCommand("KICK");  // not a word of the move slot
    bot->TurnCommand = "MOVE";
    bot->JumpCommand = "jump";     // words are compared exactly
    bot->ActionCommand = "NOTHING";
    // Act() is called without a frame, so that a push would still stand in AppliedForce where the
    // test can read it.
    bot->Act();
    EXPECT_TRUE(bot->MoveCommand.empty());
    EXPECT_TRUE(bot->TurnCommand.empty());
    EXPECT_TRUE(bot->JumpCommand.empty());
    EXPECT_TRUE(bot->ActionCommand.empty());
    EXPECT_EQ(bot->KickCharge, 0);
    EXPECT_EQ(bot->Position->AppliedForce->Magnitude(), 0);
    EXPECT_EQ(bot->Health, 1000);
}

TEST_F(Bot, DeadBotLeavesItsWordsWaiting) {
    bot->Health = 0;
    bot->SetMoveCommand("MOVE");
    bot->ActionCommand = "KICK";
    bot->Act();
    EXPECT_TRUE(bot->IsDead());
    EXPECT_EQ(bot->MoveCommand, "MOVE");
    EXPECT_EQ(bot->ActionCommand, "KICK");
    EXPECT_EQ(bot->KickCharge, 0);
    EXPECT_EQ(bot->Position->AppliedForce->Magnitude(), 0);
    // The dead bot still loses a point in Act(), from 0 to -1, while a living one keeps its 1000.
    EXPECT_EQ(bot->Health, -1);
}

TEST_F(Bot, PushesAreGovernedBySpeedFootingAndAWaitingJump) {
    struct Case {
        const char* slot;
        const char* word;
        float speed;  // along the heading, before the word
        float h;
        bool jumpWaits;
        float push;
        float direction;
    };
    // MOVE stops pushing at speed 0.5: 0.49 still gets the full 0.175. RUN still pushes at 0.7 but
    // not at 1.0. Being in the air or having a jump waiting weakens MOVE to 0.04 and MOVEBACK to
    // 0.05, while the sideways words keep 0.1 off the ground too.
    const Case table[] = {
        {"move", "MOVE", 0, 0, false, 0.175f, 0},
        {"move", "MOVE", 0.49f, 0, false, 0.175f, 0},
        {"move", "MOVE", 0.5f, 0, false, 0, 0},
        {"move", "MOVE", 0.7f, 0, false, 0, 0},
        {"move", "MOVE", 0, 2, false, 0.04f, 0},
        {"move", "MOVE", 0, 0, true, 0.04f, 0},
        {"move", "RUN", 0.7f, 0, false, 0.5f, 0},
        {"move", "RUN", 1.0f, 0, false, 0, 0},
        {"move", "MOVEBACK", 0, 0, false, 0.1f, Pi},
        {"move", "MOVEBACK", 0, 2, false, 0.05f, Pi},
        {"move", "MOVEBACK", 0, 0, true, 0.05f, Pi},
        {"move", "MOVEBACK", 0.5f, 0, false, 0, Pi},
        {"turn", "SHIFTLEFT", 0, 0, false, 0.1f, -Pi / 2},
        {"turn", "SHIFTRIGHT", 0.3f, 2, false, 0.1f, Pi / 2},
        {"turn", "SHIFTRIGHT", 0.5f, 0, false, 0, Pi / 2},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(std::string(c.word) + " at " + std::to_string(c.speed) + " h " +
                     std::to_string(c.h) + (c.jumpWaits ? " with a jump" : ""));
        Fresh();
        bot->Position->SetH(c.h);
        // The speed is along the heading in each row, even for backward and sideways words. Those
        // are refused at 0.5 as well, so what counts is how fast the bot moves, not in which
        // direction.
        bot->Position->Velocity->SetComponents(c.speed, 0, 0);
        if (std::string(c.slot) == "move") bot->SetMoveCommand(c.word);
        else bot->TurnCommand = c.word;
        // A jump that is refused by its pacing still counts as a waiting jump word.
        if (c.jumpWaits) bot->JumpCommand = "JUMP";
        // Ten ticks are too few for the jump pacing of 54, so JUMP is refused and adds no force of
        // its own.
        Reality->TickCount = 10;
        bot->Act();
        const AIForce& f = *bot->Position->AppliedForce;
        EXPECT_NEAR(f.DX, c.push * std::cos(c.direction), 1e-6);
        EXPECT_NEAR(f.DY, c.push * std::sin(c.direction), 1e-6);
    }
}

TEST_F(Bot, TurnWordsTurnFiveDegrees) {
    bot->TurnCommand = "TURNRIGHT";
    bot->Act();
    EXPECT_FLOAT_EQ(bot->Position->Direction, 0.0872664600610733f);
    bot->TurnCommand = "TURNLEFT";
    bot->Act();
    bot->TurnCommand = "TURNLEFT";
    bot->Act();
    // One right turn and two left turns end at minus five degrees, which is stored wrapped round
    // to about 6.196 and not as a negative angle.
    EXPECT_FLOAT_EQ(bot->Position->Direction, 2 * Pi - 0.0872664600610733f);
}

TEST_F(Bot, ChargedKickReleasesWithTheChargePlusAFloor) {
    struct Case {
        int ticks;
        float strength;
    };
    // The kick is 0.15 plus 0.01 for each charged tick: 1 gives 0.16 and 10 gives 0.25. Sixty
    // ticks would make 0.75, but the charge stops growing at 0.5, hence 0.65.
    for (const Case& c : {Case{60, 0.65f}, Case{10, 0.25f}, Case{1, 0.16f}}) {
        SCOPED_TRACE(c.ticks);
        Fresh();
        AIBall* ball = MakeBall(1, 0);
        for (int i = 0; i < c.ticks; ++i) {
            // Act() empties the slot, so the word has to be written again for each tick of
            // charging.
            bot->ActionCommand = "KICK";
            bot->Act();
        }
        EXPECT_EQ(ball->Position->AppliedForce->Magnitude(), 0);
        // The first Act() without the word releases the kick; until then the ball has felt
        // nothing.
        bot->Act();
        EXPECT_NEAR(ball->Position->AppliedForce->DX, c.strength, 1e-6);
        EXPECT_EQ(bot->KickCharge, 0);
        EXPECT_NE(VibeAt(18, ball), nullptr);
    }
}

TEST_F(Bot, ReleaseWithinTheCooldownKicksNothingAndSpendsTheCharge) {
    AIBall* ball = MakeBall(1, 0);
    bot->ActionCommand = "KICK";
    bot->Act();
    bot->Act();  // the first kick
    // Removes the push of the first kick, so that anything found later could only come from the
    // second.
    ball->Position->AppliedForce->Clear();
    bot->ActionCommand = "KICK";
    bot->Act();
    bot->Act();  // 2 of the bot's ticks later
    EXPECT_EQ(ball->Position->AppliedForce->Magnitude(), 0);
    EXPECT_EQ(bot->KickCharge, 0);
    EXPECT_EQ(Vibes(18), 1);
}

TEST_F(Bot, JumpsAtMostOnceIn54TicksWhileJetpackPushesEveryTick) {
    Reality->TickCount = 100;
    std::vector<int32_t> jumps;
    for (int i = 0; i < 120; ++i) {
        bot->JumpCommand = "JUMP";
        Reality->Tick();
        // The two ticks are equal only in the tick in which a jump was carried out, so refused
        // words are not recorded.
        if (bot->LastJumpTick == Reality->TickCount) jumps.push_back(Reality->TickCount);
    }
    EXPECT_EQ(jumps, (std::vector<int32_t>{101, 155, 209}));

    // The pacing counts from tick 0 of the world, so in a new world the first jump comes at
    // tick 54 and the first bomb at tick 8.
    Fresh();
    int32_t firstJump = 0;
    int32_t firstBomb = 0;
    for (int i = 0; i < 60 && firstJump == 0; ++i) {
        // BOMB is sent only until the first throw, while JUMP is repeated in each tick until the
        // loop ends with the first jump.
        TickWith("", firstBomb == 0 ? "BOMB" : "", "JUMP");
        if (firstBomb == 0 && bot->LastBombTick != 0) firstBomb = Reality->TickCount;
        if (bot->LastJumpTick != 0) firstJump = Reality->TickCount;
    }
    EXPECT_EQ(firstJump, 54);
    EXPECT_EQ(firstBomb, 8);

    Fresh();
    bot->JumpCommand = "JETPACK";
    bot->Act();
    bot->JumpCommand = "JETPACK";
    bot->Act();
    // Two pushes of 0.04 add up because no frame runs between them, and the jetpack leaves the
    // jump pacing untouched.
    EXPECT_NEAR(bot->Position->AppliedForce->DH, 0.08f, 1e-6);
    EXPECT_EQ(bot->LastJumpTick, 0);
}

TEST_F(Bot, JumpLiftsTheBotOffTheLand) {
    // Past the first 54 ticks of the world, so the pacing lets the jump through.
    Reality->TickCount = 60;
    TickWith("", "", "JUMP");
    EXPECT_GT(bot->Position->H, 0);
    EXPECT_NEAR(bot->Position->Velocity->DH, 0.6f / 2, 1e-6);
}

TEST_F(Bot, ThrowsABombForwardAndUpWithItsOwnSettings) {
    Reality->TickCount = 20;
    bot->Position->SetLocation(3, 4, 0);
    bot->Position->Velocity->SetComponents(0.1f, 0, 0);
    SeedRandom(9);
    // Draws the number in advance; seeding again with 9 makes the throw draw the same one.
    const float r = Random();
    SeedRandom(9);
    bot->ActionCommand = "BOMB";
    bot->Act();
    AIBomb* bomb = static_cast<AIBomb*>(List().Present->FirstOfKind(tkBomb));
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->FuseTime, 160);
    EXPECT_EQ(bomb->Style, 0);
    EXPECT_FLOAT_EQ(bomb->Strength, 0.15f);
    EXPECT_FLOAT_EQ(bomb->Decay, 0.025f);
    EXPECT_FLOAT_EQ(bomb->Radius, 25);
    EXPECT_FLOAT_EQ(bomb->Position->X, 3);
    EXPECT_FLOAT_EQ(bomb->Position->Y, 4);
    EXPECT_FLOAT_EQ(bomb->Position->Velocity->DX, 0.1f);
    // The draw spreads the throw evenly around the heading, from -0.125 up to just under 0.125
    // radians.
    const float yaw = 0 + r * 0.25f - 0.125f;
    const AIForce& f = *bomb->Position->AppliedForce;
    EXPECT_NEAR(f.DX, std::cos(yaw) * 0.6f, 1e-6);
    EXPECT_NEAR(f.DY, std::sin(yaw) * 0.6f, 1e-6);
    EXPECT_NEAR(f.DH, 0.1694f, 1e-4);
    EXPECT_EQ(bot->LastBombTick, 20);
}

TEST_F(Bot, BombsArePacedEvenWhenTheWorldRefusesOne) {
    Reality->TickCount = 100;
    TickWith("", "BOMB");
    TickWith("", "BOMB");
    EXPECT_EQ(InPresent(tkBomb), 1);

    Fresh();
    Reality->TickCount = 100;
    std::vector<AIBomb*> bombs;
    while (List().CanCreate(tkBomb)) {
        auto* b = Make<AIBomb>(tkBomb);
        // A very long fuse keeps these bombs from going off and opening a place before the test
        // does so itself.
        b->FuseTime = 100000;
        bombs.push_back(b);
    }
    TickWith("", "BOMB");  // refused at tick 101
    // The refused bomb has still started the pacing.
    EXPECT_EQ(bot->LastBombTick, 101);
    bombs.front()->Remove();
    // One place is free now, yet the count stays at 63 through tick 108. Only at 109, eight ticks
    // after the refused throw, does a new bomb bring it to 64.
    for (int tick = 102; tick <= 109; ++tick) {
        TickWith("", "BOMB");
        EXPECT_EQ(InPresent(tkBomb), tick < 109 ? 63 : 64) << tick;
    }
}

TEST_F(Bot, EatsAnAppleInTwoBitesAndCrunchesOnTheLast) {
    auto* apple = MakeAt<AILivingThing>(tkApple, 0.5f, 0, 0);
    // The first bite of 128 leaves 72. The second still gives the bot a full 128, so 200 health of
    // apple yields 256.
    apple->Health = 200;
    bot->TryGrab(apple);
    const int32_t health = bot->Health;
    bot->ActionCommand = "EAT";
    bot->Act();
    EXPECT_EQ(bot->Health, health + 128);
    EXPECT_EQ(apple->Health, 72);
    EXPECT_EQ(Vibes(9), 0);
    bot->ActionCommand = "EAT";
    bot->Act();
    EXPECT_EQ(bot->Health, health + 256);
    EXPECT_FALSE(apple->InWorld);
    EXPECT_FALSE(bot->IsHolding());
    EXPECT_EQ(Vibes(9), 1);
}

TEST_F(Bot, ActionWordsReachTheRepertoire) {
    // Each word's effect on a ball lying just ahead, starting from an empty hand or holding it.
    struct Case {
        const char* word;
        bool holding;
        bool heldAfter;
        float sizeAfter;
        bool inWorldAfter;
    };
    // USE and USE1 enlarge the ball, USE2 shrinks it and USE3 takes it out of the world. GIVE
    // changes nothing because the nearest thing is the held ball itself, and BONK finds no other
    // creature.
    const Case table[] = {
        {"GRAB", false, true, 0.5f, true},   {"DROP", true, false, 0.5f, true},
        {"THROW", true, false, 0.5f, true},  {"USE", true, true, 0.51f, true},
        {"USE1", true, true, 0.51f, true},   {"USE2", true, true, 0.45f, true},
        {"USE3", true, false, 0.5f, false},  {"USE4", true, true, 0.5f, true},
        {"GIVE", true, true, 0.5f, true},    {"BONK", true, true, 0.5f, true},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.word);
        Fresh();
        AIBall* ball = MakeBall(0.5f, 0);
        if (c.holding) bot->TryGrab(ball);
        bot->ActionCommand = c.word;
        bot->Act();
        EXPECT_EQ(bot->HeldThing() == ball, c.heldAfter);
        EXPECT_NEAR(ball->Position->SizeX, c.sizeAfter, 1e-6);
        EXPECT_EQ(ball->InWorld, c.inWorldAfter);
    }
}

}  // namespace
