// Nets and vibes: scoring at the catch radius, a carried ball, two balls in one tick, the uses
// of a net, the squad link, and the one-tick life of a vibe.
#include "LifeFixture.h"

namespace {

// Runs balls into a net that stands at (50, 0) and checks what the net does with them. Some tests
// call the net's own methods to keep physics out of the result, others run frames to see movement,
// carrying and scoring together. A goal raises Score, emits a vibe and sends the ball back above
// the middle. The vibe tests at the end use the plain world without this net.
class Nets : public LifeWorld {
protected:
    void SetUp() override {
        LifeWorld::SetUp();
        net = Make<AINet>(tkNet);  // the first net stands at (50, 0)
    }
    AINet* net = nullptr;
};

TEST_F(Nets, BallScoresWithinTheCatchRadiusAndNotBeyond) {
    struct Case {
        float x, y, h;
        bool scores;
    };
    // The limit is 3 and inclusive: 53 and 47 both lie exactly 3 from the net and score, while
    // 53.01 and a Y of 3.01 miss.
    const Case table[] = {
        {53, 0, 0, true}, {53.01f, 0, 0, false}, {50, 0, 3, true}, {51.5f, 0, 1.5f, true},
        {50, 3.01f, 0, false}, {47, 0, 0, true},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.h));
        Fresh();
        AIBall* ball = MakeBall(c.x, c.y, c.h);
        // Calling Act directly judges the ball where it was put, before a tick could move it. Act
        // does not age the net either, as the check on Age shows.
        net->Act();
        EXPECT_EQ(net->Score, c.scores ? 1 : 0);
        EXPECT_EQ(Vibes(23), c.scores ? 1 : 0);
        EXPECT_EQ(ball->Position->H, c.scores ? 10.0f : c.h);
        EXPECT_EQ(net->Age, 0);
    }
}

TEST_F(Nets, ScoredBallGoesBackAboveTheMiddleFalling) {
    AIBall* ball = MakeBall(52, 0, 0);
    ball->Position->Velocity->SetComponents(0.3f, 0.1f, 0);
    SeedRandom(11);
    // Declarators are evaluated left to right, so rx is the first draw, as for the ball's X. Each
    // draw from 0 to 1 is spread over -1 to 1.
    const float rx = Random(), ry = Random();
    SeedRandom(11);
    net->ScoreGoal();
    EXPECT_FLOAT_EQ(ball->Position->X, 2 * rx - 1);
    EXPECT_FLOAT_EQ(ball->Position->Y, 2 * ry - 1);
    EXPECT_FLOAT_EQ(ball->Position->H, 10);
    EXPECT_EQ(ball->Position->Velocity->Magnitude(), 0);
    EXPECT_FLOAT_EQ(ball->Position->AppliedForce->DH, -0.75f);
}

TEST_F(Nets, CarriedBallIsDroppedCountedAndSentBack) {
    AIBot* bot = MakeBot(45, 0);
    bot->Position->SetDirection(0);
    AIBall* ball = MakeBall(45.5f, 0);
    bot->TryGrab(ball);
    // The limit of 80 frames ends the walk if no goal is ever scored.
    for (int i = 0; i < 80 && net->Score == 0; ++i) {
        bot->SetMoveCommand("MOVE");
        Frame();
    }
    EXPECT_EQ(net->Score, 1);
    EXPECT_FALSE(bot->IsHolding());
    EXPECT_FALSE(ball->Position->Held);
    EXPECT_LT(std::abs(ball->Position->X), 2);
    EXPECT_GT(ball->Position->H, 5);
}

TEST_F(Nets, TwoBallsInTheRadiusScoreOnePerTickNearerFirst) {
    // The farther ball is made first, so picking by age or list order would give the wrong one.
    AIBall* far = MakeBall(52.5f, 0, 0);
    AIBall* nearer = MakeBall(51, 0, 0);
    Frame();
    EXPECT_EQ(net->Score, 1);
    EXPECT_GT(nearer->Position->H, 5);
    EXPECT_LT(far->Position->H, 1);
    Frame();
    EXPECT_EQ(net->Score, 2);
    EXPECT_GT(far->Position->H, 5);
}

TEST_F(Nets, UseSetsRaisesAndLowersTheScore) {
    struct Case {
        int32_t mode;
        int32_t before, after;
    };
    // Mode 2 may take the score below zero, 0 resets it, and an unknown mode such as 3 leaves it
    // alone.
    for (const Case& c : {Case{2, 0, -1}, Case{1, 4, 5}, Case{0, 9, 0}, Case{3, 9, 9}}) {
        net->Score = c.before;
        net->Use(c.mode);
        EXPECT_EQ(net->Score, c.after) << c.mode;
    }
}

TEST_F(Nets, NetsAlternateEndsAndForgetASquadThatLeftTheWorld) {
    EXPECT_FLOAT_EQ(net->Position->X, 50);
    auto* second = Make<AINet>(tkNet);
    EXPECT_FLOAT_EQ(second->Position->X, -50);

    auto* squad = Adopt<AIGlobalBot>(tkGlobalBot, 0, 0, 0);
    net->SetSquad(squad);
    EXPECT_EQ(net->SquadBot(), squad);
    squad->Remove();
    Frame();
    EXPECT_EQ(net->SquadBot(), nullptr);
}

using VibeLife = LifeWorld;

TEST_F(VibeLife, VibeIsNewAfterItsTickAndGoneAfterTheNext) {
    AIBall* ball = MakeBall(3, 4, 1);
    // Making the ball has filled the arrivals too; without this, Thing(0) would not be the vibe.
    List().ClearArrived();
    ball->EmitVibe(18, 1);
    auto* vibe = static_cast<AIVibe*>(List().Arrived->Thing(0));
    EXPECT_EQ(vibe->SoundIndex, 18);
    EXPECT_FLOAT_EQ(vibe->Position->X, 3);
    // A bare tick frees nothing, so the departed vibe can still be read below.
    Reality->Tick();
    EXPECT_FALSE(vibe->InWorld);
    EXPECT_EQ(vibe->Age, 1);
    EXPECT_EQ(InPresent(tkVibe), 0);
}

TEST_F(VibeLife, NoVibeIsMadeWhenTheWorldHoldsItsMostButTheActionHappens) {
    AIBall* ball = MakeBall(1, 0);
    while (List().CanCreate(tkVibe)) ball->EmitVibe(4, 1);
    AICreature* c = MakeCreature(0, 0);
    // The grab would normally emit sound 19. With all 64 places taken the sound is dropped, but
    // the ball is still held.
    c->TryGrab(ball);
    EXPECT_TRUE(c->IsHolding());
    EXPECT_EQ(InPresent(tkVibe), 64);
    EXPECT_EQ(Vibes(19), 0);
}

}  // namespace
