/*
 * Runs the crab's tick in a fixed order: the inherited step may end its life, Mood then follows
 * Health, the hand is dealt with, and a target is sought last. A held apple or ball ends the tick
 * early, so the search runs with an empty hand or with some other thing in it. Size passes through
 * the text and hash methods without touching Act.
 */
#include "life/cAICrab.h"

#include <ostream>

#include "physics/cAIVibes.h"
#include "world/cAIEnvironment.h"
#include "world/cAIRandom.h"
#include "world/cAIReferenceLists.h"
#include "world/cAIWorldCheck.h"

AICrab::AICrab(AIThingList* owner) : AICreature(owner)
{
    Health = 5000;
    Mood = 4;
}

void AICrab::CrabJump()
{
    if (Position->H == 0) Position->AppliedForce->DH += 0.1f;
}

void AICrab::Scuttle()
{
    if (Position->H == 0) Position->AppliedForce->AddHorizontal(Position->Direction, 0.1f);
}

void AICrab::Act()
{
    AICreature::Act();
    if (IsDead()) return;
    // The gap between the two thresholds keeps a crab from flickering between its moods.
    if (Mood == 2 && Health > 5000) Mood = 4;
    // A crab at 5000 that loses 1 a tick and eats nothing turns hungry at 2047, on its 2953rd
    // step.
    if (Mood == 4 && Health < 2048) Mood = 2;

    if (Holding->IsLinked()) {
        const ThingKind held = Holding->TargetKind();
        if (held == tkApple) {
            if (Feed(64)) EmitVibe(sndCrunch, 1);
            return;
        }
        if (held == tkBall) {
            if (Position->H == 0 && Random(2) == 0) CrabJump();
            if (Position->Velocity->HorizontalMagnitude() < 0.1f) {
                Position->AppliedForce->DX += (Random() - 0.5f) * 0.05f;
                Position->AppliedForce->DY += (Random() - 0.5f) * 0.05f;
            }
            Position->TurnLeft();
            // SeekApple does nothing while the hand is full, so a hungry crab has to let the ball
            // go first.
            if (Mood == 2) Drop();
            return;
        }
        if (auto* crab = dynamic_cast<AICrab*>(Holding->TargetThing())) crab->Drop();
        if (Random(8) == 0) Kick(0.25f);
    }

    if (Mood == 4) {
        if (!Focus->IsLinked()) Focus->LinkTo(TheEnvironment->ThingList->Present->RandomOfKind(tkBall));
        if (AIThing* ball = Focus->TargetThing()) {
            AIPosition& at = *ball->Position;
            Position->FaceTowards(at);
            if (Position->Velocity->HorizontalMagnitude() < 0.1f) Scuttle();
            if (at.H > Position->H && Position->DistanceXY(at) < 2) CrabJump();
            if (Position->Distance(at) < 1) {
                // TryGrab refuses a held thing, so a ball in another's grip has to be knocked
                // loose first.
                if (at.Held)
                    Bonk();
                else
                    Grab();
            }
        }
    } else if (Mood == 2) {
        SeekApple(0.1f);
    }
}

void AICrab::WriteToText(std::ostream& out) const
{
    AICreature::WriteToText(out);
    out << Size << '\n';
}

// Size is read last because WriteToText puts it after the inherited lines.
bool AICrab::ReadFromText(std::istream& in) { return AICreature::ReadFromText(in) && ReadTextInteger(in, Size); }

void AICrab::HashFields(AIWorldHasher& h) const
{
    AICreature::HashFields(h);
    h.Add(Size);
}
