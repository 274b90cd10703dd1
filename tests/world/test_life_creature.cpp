// Creatures: the hand (grab, drop, give, bonk, feed, use), the one kick cooldown shared by the
// four kicks, the aimed kick, the throw and the search for apples.
#include <functional>
#include <numbers>

#include "LifeFixture.h"

namespace {

using Creature = LifeWorld;

TEST_F(Creature, TryGrabTakesOnlyAFreeThingWithinReach) {
    struct Case {
        const char* name;
        float distance;
        bool handFull;
        bool heldByOther;
        bool thingHoldsGrabber;
        bool grabbed;
    };
    // The reach is strict: 1.49 is taken and 1.5 is not. The other refusals are tried at 1.0, so
    // distance cannot be what causes them.
    const Case table[] = {
        {"free thing within reach", 1.49f, false, false, false, true},
        {"exactly at reach", 1.5f, false, false, false, false},
        {"hand already full", 1.0f, true, false, false, false},
        {"held by someone else", 1.0f, false, true, false, false},
        {"the grabber's own holder", 1.0f, false, false, true, false},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        Fresh();
        AICreature* grabber = MakeCreature(0, 0);
        AICreature* thing = MakeCreature(c.distance, 0);
        // The setup fills hands through Hold() directly, so it does not depend on the TryGrab()
        // being tested.
        if (c.handFull) grabber->Holding->Hold(MakeBall(0, 0.5f));
        if (c.heldByOther) MakeCreature(c.distance, 1)->Holding->Hold(thing);
        if (c.thingHoldsGrabber) thing->Holding->Hold(grabber);
        // Counted after the setup, so that only the grab under test can add to it.
        const int vibesBefore = Vibes(19);
        grabber->TryGrab(thing);
        EXPECT_EQ(grabber->HeldThing() == thing, c.grabbed);
        EXPECT_EQ(Vibes(19) - vibesBefore, c.grabbed ? 1 : 0);
        if (c.grabbed) {
            // The hold is recorded on both sides, in the grabber's hand and in the held thing's
            // position.
            EXPECT_EQ(thing->Position->Holder, grabber);
        }
    }
}

TEST_F(Creature, HeldCreatureMayGrabAnythingButItsHolder) {
    AICreature* holder = MakeCreature(0, 0);
    AICreature* held = MakeCreature(0.5f, 0);
    AIBall* ball = MakeBall(1.0f, 0);
    holder->TryGrab(held);
    ASSERT_EQ(holder->HeldThing(), held);
    // Being held does not tie a creature's own hand; only its carrier is refused, as the ball
    // shows next.
    held->TryGrab(holder);
    EXPECT_FALSE(held->IsHolding());
    held->TryGrab(ball);
    EXPECT_EQ(held->HeldThing(), ball);
}

TEST_F(Creature, NoRingOfCarriersCanClose) {
    // a holds b, b holds c: c may not take up a, which would close the ring.
    AICreature* a = MakeCreature(0, 0);
    AICreature* b = MakeCreature(0.5f, 0);
    AICreature* c = MakeCreature(0.9f, 0);
    a->TryGrab(b);
    b->TryGrab(c);
    ASSERT_EQ(b->HeldThing(), c);
    // At 0.9 the thing is within reach, and c's direct holder is b, not a. The refusal therefore
    // has to follow the carriers further up than one step.
    c->TryGrab(a);
    EXPECT_FALSE(c->IsHolding());
    EXPECT_FALSE(a->Position->Held);
}

TEST_F(Creature, GrabSearchesFartherThanItCanReach) {
    AICreature* c = MakeCreature(0, 0);
    // At 2.0 the ball lies beyond the 1.5 that TryGrab() accepts, so the hand stays empty until
    // the ball is moved closer.
    AIBall* far = MakeBall(2.0f, 0);
    c->Grab();
    EXPECT_FALSE(c->IsHolding());
    far->Position->SetLocation(1.0f, 0, 0);
    c->Grab();
    EXPECT_EQ(c->HeldThing(), far);
}

TEST_F(Creature, DropPassesOnTheVelocityAndAPushAlongTheHeading) {
    AICreature* c = MakeCreature(0, 0);
    AIBall* ball = MakeBall(0.5f, 0);
    c->TryGrab(ball);
    // Faces along Y while the velocity points elsewhere, so the inherited velocity and the push
    // along the heading can be told apart.
    c->Position->SetDirection(std::numbers::pi_v<float> / 2);
    c->Position->Velocity->SetComponents(0.3f, -0.2f, 0.1f);
    // Clears what the grab may have left, so the 0.05 measured below is the drop's push alone.
    ball->Position->AppliedForce->Clear();
    c->Drop();
    EXPECT_FALSE(c->IsHolding());
    EXPECT_FALSE(ball->Position->Held);
    EXPECT_EQ(ball->Position->Holder, nullptr);
    EXPECT_FLOAT_EQ(ball->Position->Velocity->DX, 0.3f);
    EXPECT_FLOAT_EQ(ball->Position->Velocity->DY, -0.2f);
    EXPECT_FLOAT_EQ(ball->Position->Velocity->DH, 0.1f);
    EXPECT_NEAR(ball->Position->AppliedForce->DX, 0, 1e-6);
    EXPECT_NEAR(ball->Position->AppliedForce->DY, 0.05f, 1e-6);
    EXPECT_EQ(Vibes(19), 2);  // the grab and the drop
}

TEST_F(Creature, GiveHandsOverOnlyToAnEmptyHandWithinReach) {
    AICreature* giver = MakeCreature(0, 0);
    AICreature* receiver = MakeCreature(1.0f, 0);
    AIBall* ball = MakeBall(0.3f, 0);
    giver->TryGrab(ball);
    // Give goes to the nearest thing, which is the held ball itself while it lies this close.
    giver->Give();
    EXPECT_EQ(giver->HeldThing(), ball);
    // Now the ball is about 1.03 from the giver and the receiver 1.0, so the receiver is the
    // nearest thing. The ball is also about 1.03 from the receiver, inside its reach.
    ball->Position->SetLocation(0.5f, -0.9f, 0);
    giver->Give();
    EXPECT_FALSE(giver->IsHolding());
    EXPECT_EQ(receiver->HeldThing(), ball);

    // A full hand cannot take it: the thing is let go and nobody holds it.
    receiver->GiveTo(giver);
    // Confirms the handing back, since the next step needs the giver to have the ball again.
    ASSERT_EQ(giver->HeldThing(), ball);
    AIBall* other = MakeBall(1.0f, 0.5f);
    receiver->TryGrab(other);
    giver->GiveTo(receiver);
    EXPECT_FALSE(giver->IsHolding());
    EXPECT_EQ(receiver->HeldThing(), other);
    // A failed handover does not return the thing to the giver: both the old hold and the new one
    // are absent.
    EXPECT_FALSE(ball->Position->Held);
}

TEST_F(Creature, GivingAHeldCreatureToItselfLetsItGo) {
    // The held creature is the nearest thing to the giver; it must not end up holding itself.
    AICreature* giver = MakeCreature(0, 0);
    AICreature* held = MakeCreature(0.4f, 0);
    giver->TryGrab(held);
    // Lets the hold take effect for one tick before the giver acts on it.
    Frame();
    giver->Give();
    EXPECT_FALSE(giver->IsHolding());
    EXPECT_FALSE(held->IsHolding());
    EXPECT_FALSE(held->Position->Held);
    const float h = held->Position->H;
    Frames(5);
    // Once let go the creature may stay or sink; a growing height would mean that something was
    // still lifting it.
    EXPECT_LE(held->Position->H, h);
}

TEST_F(Creature, BonkKnocksLooseWhatANearCreatureHolds) {
    AICreature* bonker = MakeCreature(0, 0);
    AICreature* holder = MakeCreature(1.5f, 0);
    AIBall* ball = MakeBall(1.8f, 0);
    holder->TryGrab(ball);
    bonker->BonkThing(holder);  // exactly 1.5 away: out of reach
    EXPECT_EQ(holder->HeldThing(), ball);

    // The holder is now 1.0 away and the ball 1.8, so Bonk(), which looks for its own target,
    // finds the holder first.
    holder->Position->SetX(1.0f);
    ball->Position->AppliedForce->Clear();
    const int vibes = Vibes(19);
    bonker->Bonk();
    EXPECT_FALSE(holder->IsHolding());
    EXPECT_FALSE(ball->Position->Held);
    // A reference, not a copy, so the checks after the second bonk read the new force through the
    // same name.
    const AIForce& push = *ball->Position->AppliedForce;
    // Sideways a draw from 0 up to 1 becomes -0.1 up to 0.1. Upwards it becomes 0 up to 0.2, so a
    // bonk does not push the thing down.
    EXPECT_GE(push.DX, -0.1f);
    EXPECT_LT(push.DX, 0.1f);
    EXPECT_GE(push.DY, -0.1f);
    EXPECT_LT(push.DY, 0.1f);
    EXPECT_GE(push.DH, 0.0f);
    EXPECT_LT(push.DH, 0.2f);
    // A bonk empties the hand without the vibe 19 that an ordinary drop leaves.
    EXPECT_EQ(Vibes(19), vibes);

    // The three draws go to X, Y and H in that order.
    holder->TryGrab(ball);
    // Removes the push of the first bonk, since forces add up until a frame uses them.
    ball->Position->AppliedForce->Clear();
    SeedRandom(5);
    // Declarations in one statement are evaluated from left to right, so these are the first,
    // second and third draw after the seed.
    const float rx = Random(), ry = Random(), rh = Random();
    SeedRandom(5);
    bonker->BonkThing(holder);
    EXPECT_FLOAT_EQ(push.DX, rx * 0.2f - 0.1f);
    EXPECT_FLOAT_EQ(push.DY, ry * 0.2f - 0.1f);
    EXPECT_FLOAT_EQ(push.DH, rh * 0.2f);
}

TEST_F(Creature, FeedMovesHealthFromTheHeldLivingThingAndEatsItUp) {
    AICreature* eater = MakeCreature(0, 0);
    AIBall* ball = MakeBall(0.3f, 0);
    eater->TryGrab(ball);
    const int32_t health = eater->Health;
    // A ball is not a living thing, so nothing is moved and the answer is false.
    EXPECT_FALSE(eater->Feed(128));
    EXPECT_EQ(eater->Health, health);
    eater->Drop();

    AILivingThing* food = MakeLiving(0.3f, 0.3f);
    food->Health = 200;
    eater->TryGrab(food);
    // False means that something is left: 200 less 128 is 72. The next bite finishes the food and
    // answers true, and the eater still gains the whole 128.
    EXPECT_FALSE(eater->Feed(128));
    EXPECT_EQ(food->Health, 72);
    EXPECT_TRUE(eater->Feed(128));
    EXPECT_EQ(eater->Health, health + 256);
    EXPECT_FALSE(food->InWorld);
    EXPECT_FALSE(eater->IsHolding());

    // A dead thing is eaten up at the first bite, without waiting for its decay.
    AILivingThing* corpse = MakeLiving(0.3f, -0.3f);
    corpse->Kill();
    eater->TryGrab(corpse);
    // The result is true although only a single point was asked for.
    EXPECT_TRUE(eater->Feed(1));
    EXPECT_FALSE(corpse->InWorld);
}

TEST_F(Creature, UseOfAHeldCreatureRunsItsRepertoire) {
    struct Case {
        int32_t mode;
        std::function<bool(AICreature*, AIBall*)> happened;
    };
    // Each mode is judged by its effect on the ball. Mode 5 has none: the ball stays in the hand
    // at its size of 0.5.
    const Case table[] = {
        {0, [](AICreature* c, AIBall* b) { return c->HeldThing() == b; }},
        {1, [](AICreature* c, AIBall* b) { return c->HeldThing() == b && b->Position->SizeX > 0.5f; }},
        {2, [](AICreature*, AIBall* b) { return b->Position->AppliedForce->DX > 0.2f; }},
        {3, [](AICreature* c, AIBall* b) { return !c->IsHolding() && !b->Position->Held; }},
        {4, [](AICreature* c, AIBall* b) {
             auto* receiver = static_cast<AICreature*>(b->Position->Holder);
             return !c->IsHolding() && receiver != nullptr && receiver != c;
         }},
        {5, [](AICreature* c, AIBall* b) { return c->HeldThing() == b && b->Position->SizeX == 0.5f; }},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.mode);
        Fresh();
        AICreature* tool = MakeCreature(0, 0);
        AIBall* ball = MakeBall(0.5f, 0);
        // Mode 0 is a grab, so it has to begin with an empty hand; the others act on what is held.
        if (c.mode != 0) tool->TryGrab(ball);
        // The receiver stands 0.3 away, nearer than the ball at 0.5, because giving goes to the
        // nearest thing.
        if (c.mode == 4) MakeCreature(0, -0.3f);
        // The setup may leave a force on the ball, and mode 2 is recognised by force alone.
        ball->Position->AppliedForce->Clear();
        tool->Use(c.mode);
        EXPECT_TRUE(c.happened(tool, ball));
    }
}

// Every kick starts the one cooldown, and every kick waits for it.
TEST_F(Creature, TheFourKicksShareOneCooldownOfEightTicks) {
    using Kicker = std::function<void(AICreature*, AIThing*, AIThing*)>;
    // The wrappers give the four kicks one signature of kicker, ball and target, so that each can
    // be paired with every other and with itself, sixteen pairs in all.
    const std::pair<const char*, Kicker> kicks[] = {
        {"KickThing", [](AICreature* c, AIThing* b, AIThing*) { c->KickThing(b, 0.3f); }},
        {"Kick", [](AICreature* c, AIThing*, AIThing*) { c->Kick(0.3f); }},
        {"KickTowards", [](AICreature* c, AIThing* b, AIThing* t) { c->KickTowards(b, t, 0.3f); }},
        {"KickReturn", [](AICreature* c, AIThing*, AIThing*) { c->KickReturn(); }},
    };
    for (const auto& [firstName, first] : kicks) {
        for (const auto& [secondName, second] : kicks) {
            SCOPED_TRACE(std::string(firstName) + " then " + secondName);
            Fresh();
            AICreature* kicker = MakeCreature(0, 0);
            // KickTowards needs a target and KickReturn a mate of the kicker's kind; this creature
            // serves as both.
            AICreature* mate = MakeCreature(20, 0);
            AIBall* ball = MakeBall(1, 0);
            // Ages are set by hand and no frame runs, so the ball stays within reach for all three
            // attempts.
            kicker->Age = 10;
            first(kicker, ball, mate);
            EXPECT_EQ(kicker->NextKickAge, 18);
            EXPECT_EQ(Vibes(18), 1);
            // The first kick at age 10 blocks up to and including 17. At 18 the next one goes
            // through and moves the limit to 26.
            kicker->Age = 17;
            second(kicker, ball, mate);
            EXPECT_EQ(Vibes(18), 1);
            kicker->Age = 18;
            second(kicker, ball, mate);
            EXPECT_EQ(Vibes(18), 2);
            EXPECT_EQ(kicker->NextKickAge, 26);
            }
    }
}

TEST_F(Creature, KickWithNothingNearStartsNoCooldown) {
    AICreature* c = MakeCreature(0, 0);
    // Just outside the distance at which Kick() looks for something to kick.
    MakeBall(2.1f, 0);
    c->Age = 4;
    c->Kick(0.5f);
    // Had the cooldown started at age 4, this would be 12. A miss costs nothing, and the next kick
    // may follow at once.
    EXPECT_EQ(c->NextKickAge, 0);
    EXPECT_EQ(Vibes(18), 0);
}

TEST_F(Creature, KickOfTheHeldThingDropsItThenKicksItAlongTheHeading) {
    AICreature* c = MakeCreature(0, 0);
    AIBall* ball = MakeBall(0.5f, 0);
    c->TryGrab(ball);
    ball->Position->AppliedForce->Clear();
    c->Kick(0.4f);
    EXPECT_FALSE(c->IsHolding());
    // One vibe comes from the grab and one from the drop that the kick makes first.
    EXPECT_EQ(Vibes(19), 2);
    EXPECT_NE(VibeAt(18, ball), nullptr);
    const AIForce& f = *ball->Position->AppliedForce;
    EXPECT_NEAR(f.DX, 0.05f + 0.4f, 1e-6);  // the drop's push, then the kick
    EXPECT_NEAR(f.DY, 0, 1e-6);
    // The lift is about 0.168, and it comes from the kick alone, as the drop pushes only along the
    // ground.
    EXPECT_NEAR(f.DH, std::cos(0.5f) * std::sin(0.5f) * 0.4f, 1e-6);
}

TEST_F(Creature, KickTowardsLobsFarAndPassesNear) {
    struct Case {
        float distance;
        float largest;
        float strength;
        float lift;
    };
    // A lob has strength distance / 64 * 1.48: 10 gives 0.23125, and 30 would give about 0.69 but
    // is cut to the largest allowed, 0.4. At 3 the pass takes over, with 0.21 and a quarter of the
    // lob's lift.
    const Case table[] = {
        {10, 0.5f, 0.23125f, 0.4704f},
        {3, 0.5f, 0.21f, 0.1176f},
        {5, 0.5f, 5.0f / 64 * 1.48f, 0.4704f},
        {30, 0.4f, 0.4f, 0.4704f},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.distance);
        Fresh();
        AICreature* kicker = MakeCreature(0, 0);
        AIBall* ball = MakeBall(0, 1);
        // The ball lies at Y 1, so the goal is placed that much further out to make the distance
        // between the two exact.
        AIBall* goal = MakeBall(0, 1 + c.distance);
        // The ball is already moving, to show that the kick adds to its velocity and does not
        // replace it.
        ball->Position->Velocity->SetComponents(0.1f, 0, 0.05f);
        kicker->KickTowards(ball, goal, c.largest);
        EXPECT_NEAR(ball->Position->Direction, std::numbers::pi_v<float> / 2, 1e-6);
        // This kick changes the velocity at once, where Kick() leaves a force for the next frame;
        // no frame is needed before reading it.
        EXPECT_NEAR(ball->Position->Velocity->DY, c.strength, 1e-6);
        EXPECT_NEAR(ball->Position->Velocity->DX, 0.1f, 1e-6);
        EXPECT_NEAR(ball->Position->Velocity->DH, 0.05f + c.lift, 1e-6);
        EXPECT_NE(VibeAt(18, ball), nullptr);
    }
}

TEST_F(Creature, KickReturnAimsAtTheNearestOfItsOwnKind) {
    AICreature* kicker = MakeCreature(0, 0);
    MakeCreature(0, 50);
    MakeCreature(-8, 0);                        // the nearest of its kind
    MakeCreature(3, 0, 0, tkGrazer);            // nearer, but of another kind
    AIBall* held = MakeBall(0.3f, 0);
    AIBall* loose = MakeBall(0, 1.0f);
    kicker->TryGrab(held);
    kicker->KickReturn();
    EXPECT_FALSE(kicker->IsHolding());
    // The held ball was dropped; the nearest thing then was kicked towards (-8, 0).
    AIThing* kicked = VibeAt(18, held) ? static_cast<AIThing*>(held) : loose;
    // Either ball may be the one kicked. The choice above falls back to the loose one, so this
    // fails if neither of them was.
    EXPECT_NE(VibeAt(18, kicked), nullptr);
    EXPECT_LT(kicked->Position->Velocity->DX, 0);

    // Without a mate of its kind within 200 nothing is kicked.
    Fresh();
    AICreature* alone = MakeCreature(0, 0);
    // There is something close enough to kick, so only the lack of a mate can hold the kick back.
    MakeCreature(0, 0.5f, 0, tkGrazer);
    alone->KickReturn();
    EXPECT_EQ(Vibes(18), 0);
    EXPECT_EQ(alone->NextKickAge, 0);
}

TEST_F(Creature, ThrowLaunchesForwardAndUpWithoutCooldown) {
    AICreature* c = MakeCreature(0, 0);
    AIBall* ball = MakeBall(0.5f, 0);
    c->TryGrab(ball);
    ball->Position->AppliedForce->Clear();
    c->Throw();
    EXPECT_FALSE(c->IsHolding());
    // The throw drops the ball first, so the drop's 0.05 is added to its own 0.5.
    EXPECT_NEAR(ball->Position->AppliedForce->DX, 0.5f + 0.05f, 1e-6);
    EXPECT_NEAR(ball->Position->AppliedForce->DH, std::cos(0.5f) * std::sin(0.5f) * 0.5f, 1e-6);
    // Still at its starting value, so a kick could follow in the same tick.
    EXPECT_EQ(c->NextKickAge, 0);
}

TEST_F(Creature, SeekAppleFocusesWalksAndTakesTheNearestFreeApple) {
    AICreature* c = MakeCreature(0, 0);
    auto* near = MakeAt<AILivingThing>(tkApple, 6, 0, 0);
    MakeAt<AILivingThing>(tkApple, -9, 0, 0);
    c->SeekApple(0.1f);
    EXPECT_EQ(c->FocusThing(), near);
    EXPECT_EQ(c->Position->AppliedForce->Magnitude(), 0);  // it starts at the next call
    // The creature has to cover about 4.5 before the apple is within reach. At no more than 0.1 a
    // tick that takes at least 45 ticks, so 200 leave plenty of room.
    for (int i = 0; i < 200 && !c->IsHolding(); ++i) {
        c->SeekApple(0.1f);
        Frame();
        // SeekApple() stops pushing at the speed it was given; the small allowance is for
        // rounding.
        EXPECT_LE(c->Position->Velocity->HorizontalMagnitude(), 0.1f + 1e-6f);
    }
    EXPECT_EQ(c->HeldThing(), near);
    // The apple is taken from within arm's reach, before the creature stands where it lay.
    EXPECT_LT(c->Position->X, 6);
}

TEST_F(Creature, SeekAppleLetsGoOfAFocusThatIsHeldOrNoApple) {
    AICreature* c = MakeCreature(0, 0);
    AICreature* rival = MakeCreature(10, 0);
    auto* apple = MakeAt<AILivingThing>(tkApple, 10.5f, 0, 0);
    AIBall* ball = MakeBall(3, 0);
    c->Focus->LinkTo(ball);
    c->SeekApple(0.1f);
    EXPECT_EQ(c->FocusThing(), apple);  // the ball was dropped, the apple found in the same call
    rival->TryGrab(apple);
    // The focused apple is now in another hand and there is no other, so the focus ends empty and
    // the creature is not pushed towards it.
    c->SeekApple(0.1f);
    EXPECT_EQ(c->FocusThing(), nullptr);
    EXPECT_EQ(c->Position->AppliedForce->Magnitude(), 0);
}

TEST_F(Creature, FreedCreatureLetsGoOfItsThingAndItsLinks) {
    AICreature* c = MakeCreature(0, 0);
    AIBall* ball = MakeBall(0.3f, 0);
    c->TryGrab(ball);
    // Counted while the ball is held, so the hand's link and its attachment are both included.
    const int32_t links = Env().Links->Count();
    const int32_t attachments = Env().Attachments->Count();
    c->Remove();
    // The hold has to be undone by the end of this frame, with one link and one attachment fewer;
    // otherwise the ball would stay tied to a creature that is gone.
    Frame();
    EXPECT_FALSE(ball->Position->Held);
    EXPECT_EQ(Env().Links->Count(), links - 1);
    EXPECT_EQ(Env().Attachments->Count(), attachments - 1);
    EXPECT_EQ(ValidateWorld(), "");
}

}  // namespace
