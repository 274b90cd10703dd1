// Links and attachments: linking, holding, cutting when an end leaves, carrying.

#include "WorldFixture.h"

using Links = WorldFixture;

TEST_F(Links, NewLinksAreFreeAndLinkToNoneChangesNothing) {
    AILink* link = Env().Links->NewLink();
    EXPECT_TRUE(link->IsFree());
    EXPECT_EQ(link->TargetKind(), -1);
    EXPECT_EQ(link->SourceId, -1);

    AIThing* ball = Make(tkBall);
    link->LinkTo(ball);
    EXPECT_TRUE(link->IsLinked());
    EXPECT_EQ(link->TargetId, ball->Id);
    EXPECT_EQ(link->TargetKind(), tkBall);
    // Linking to null is ignored and does not free the link; the ball stays its target.
    link->LinkTo(nullptr);
    EXPECT_EQ(link->Target, ball);

    AIThing* source = Make(tkBrick);
    // This fills in the source end alone. A link counts as free until it has a target, whatever
    // its source.
    AILink* from = Env().Links->NewLinkFrom(source);
    EXPECT_EQ(from->Source, source);
    EXPECT_EQ(from->SourceId, source->Id);
    EXPECT_TRUE(from->IsFree());
}

TEST_F(Links, HoldMarksTheThingAndASecondHolderGetsNothing) {
    auto* first = AddProbe<AICreature>(tkGrazer);
    auto* second = AddProbe<AICreature>(tkGrazer);
    AIThing* ball = Make(tkBall);
    first->Holding->Hold(ball);
    EXPECT_TRUE(first->Holding->IsLinked());
    EXPECT_TRUE(ball->Position->Held);
    EXPECT_EQ(ball->Position->Holder, first);

    // A held thing cannot be taken over: the second hand stays free and the ball keeps its first
    // holder until that one releases it.
    second->Holding->Hold(ball);
    EXPECT_TRUE(second->Holding->IsFree());
    EXPECT_EQ(ball->Position->Holder, first);

    first->Holding->Release();
    EXPECT_TRUE(first->Holding->IsFree());
    EXPECT_FALSE(ball->Position->Held);
    EXPECT_EQ(ball->Position->Holder, nullptr);
}

TEST_F(Links, RemovingAHeldThingFreesTheHandAndCutsEveryLinkToIt) {
    auto* holder = AddProbe<AICreature>(tkGrazer);
    auto* watcher = AddProbe<AICreature>(tkCrab);
    AIThing* ball = Make(tkBall);
    AILink* camera = Env().Links->NewLink();
    camera->LinkTo(ball);
    watcher->Focus->LinkTo(ball);
    holder->Holding->Hold(ball);

    // Remove cuts a sourceless link, a focus and a hand at once. The checks come before the next
    // frame, so they do not depend on the ball being freed.
    ball->Remove();
    EXPECT_TRUE(holder->Holding->IsFree());
    EXPECT_FALSE(ball->Position->Held);
    EXPECT_EQ(ball->Position->Holder, nullptr);
    EXPECT_TRUE(watcher->Focus->IsFree());
    EXPECT_TRUE(camera->IsFree());
    // Just the target end is cut. The hand still belongs to its creature and can hold something
    // else later.
    EXPECT_EQ(holder->Holding->Source, holder);

    Frame();
    EXPECT_EQ(ValidateWorld(), "");
}

TEST_F(Links, RemovingTheSourceKeepsTheTarget) {
    AIThing* source = Make(tkBrick);
    AIThing* target = Make(tkBall);
    AILink* link = Env().Links->NewLinkFrom(source);
    link->LinkTo(target);
    // The ends are not treated alike: losing the target frees a link, while losing the source
    // merely clears Source and SourceId.
    source->Remove();
    EXPECT_EQ(link->Target, target);
    EXPECT_EQ(link->Source, nullptr);
    EXPECT_EQ(link->SourceId, -1);
    Frame();
    EXPECT_EQ(link->TargetId, target->Id);
    EXPECT_EQ(ValidateWorld(), "");
}

// A thing taken hold of after it was removed, in the same tick, must not stay held by a
// hand once it has been freed.
TEST_F(Links, AHandHoldingADepartedThingIsFreedBeforeTheThingIs) {
    auto* holder = AddProbe<AICreature>(tkGrazer);
    AIThing* ball = Make(tkBall);
    ball->Remove();
    // Remove has already cut the links that existed then, so this later hold is missed by that
    // pass. The frame has to cut links again before it frees the ball.
    holder->Holding->Hold(ball);
    ASSERT_TRUE(holder->Holding->IsLinked());
    Frame();
    EXPECT_TRUE(holder->Holding->IsFree());
    EXPECT_EQ(ValidateWorld(), "");
}

TEST_F(Links, AHeldThingRidesInFrontOfItsCarrierAndFallsWhenReleased) {
    auto* carrier = AddProbe<AICreature>(tkGrazer);
    // A fixed shape makes the carrying spot predictable: 0.6 ahead of the carrier and 0.75 up,
    // wherever the ball was before.
    carrier->Position->SetShape(true, 1, 0.35f, 0.35f, 1);
    AIThing* ball = MakeAt(tkBall, 5, 5, 3);
    carrier->Holding->Hold(ball);
    Frame();
    EXPECT_FLOAT_EQ(ball->Position->X, 0.6f);
    EXPECT_FLOAT_EQ(ball->Position->Y, 0);
    EXPECT_FLOAT_EQ(ball->Position->H, 0.75f);
    // Carrying leaves the ball without speed, so the downward velocity after the release comes
    // from falling alone.
    EXPECT_EQ(ball->Position->Velocity->Magnitude(), 0);

    carrier->Holding->Release();
    Frame();
    EXPECT_LT(ball->Position->H, 0.75f);
    EXPECT_LT(ball->Position->Velocity->DH, 0);
}

TEST_F(Links, ACreatureTakesItsLinksWithIt) {
    auto* creature = AddProbe<AICreature>(tkGrazer);
    AIThing* ball = Make(tkBall);
    creature->Holding->Hold(ball);
    // Both counts are taken after the hold, so the differences below show what leaves with the
    // creature: one link and one attachment. The ball itself stays in the world, no longer held.
    const int32_t links = Env().Links->Count();
    const int32_t attachments = Env().Attachments->Count();
    creature->Remove();
    Frame();
    EXPECT_EQ(Env().Links->Count(), links - 1);
    EXPECT_EQ(Env().Attachments->Count(), attachments - 1);
    EXPECT_FALSE(ball->Position->Held);
    EXPECT_EQ(ValidateWorld(), "");
}
