/*
 * Switches the hawk between circling and hunting by a single Health limit, then feeds on whatever
 * is in its hand. Focus keeps the same prey from tick to tick until its link is empty. Eating
 * depends on the hand and not on Mood, so a hawk that has risen above the limit still finishes its
 * meal while it circles.
 */
#include "life/cAIHawk.h"

#include <ostream>

#include "physics/cAIVibes.h"
#include "world/cAIEnvironment.h"
#include "world/cAIRandom.h"
#include "world/cAIReferenceLists.h"
#include "world/cAIWorldCheck.h"

// Starts above the 5120 limit of Act: even at 5500 it circles for 380 ticks before hunger sets in.
AIHawk::AIHawk(AIThingList* owner) : AICreature(owner) { Health = 5500 + Random(500); }

void AIHawk::Climb() { Position->AppliedForce->DH += 0.03f; }

void AIHawk::Act()
{
    AICreature::Act();
    if (IsDead()) return;
    Mood = Health >= 5120 ? 1 : 2;
    AIPosition& at = *Position;

    if (Mood == 1) {
        if (Age % 4 == 0) at.TurnLeftBy(0.01745329f);
        if (at.H < 25 && Age % 2 == 0) Climb();
        if (at.Velocity->HorizontalMagnitude() < 0.2f) at.AppliedForce->AddHorizontal(at.Direction, 0.05f);
    } else if (!Holding->IsLinked()) {
        if (!Focus->IsLinked()) {
            if (AIThing* bird = TheEnvironment->ThingList->Present->RandomOfKind(tkBird)) {
                Focus->LinkTo(bird);
                EmitVibe(sndHawk, 1);
            }
        }
        if (AIThing* prey = Focus->TargetThing()) {
            AIPosition& target = *prey->Position;
            at.FaceTowards(target);
            auto* living = dynamic_cast<AILivingThing*>(prey);
            // A dead bird is still faced and seized, but not chased.
            const bool alive = living == nullptr || living->DeathTicks == 0;
            if (at.Velocity->HorizontalMagnitude() < 0.5f && alive) at.AppliedForce->AddHorizontal(at.Direction, 0.1f);
            // The second condition slows a dive that has become faster than 0.5 downwards, even
            // when the prey is below.
            if (target.H > at.H || at.Velocity->DH < -0.5f) Climb();
            // TryGrab reaches only 1.5, so at a distance of 1.8 the hawk cries but its hand stays
            // empty.
            if (at.Distance(target) < 2) {
                TryGrab(prey);
                EmitVibe(sndHawk, 1);
            }
        }
    }

    // Tested afresh rather than as an else, so prey seized just above is bitten in the same tick.
    // A bite of 8 against the loss of 1 a tick gains 7.
    if (Holding->IsLinked()) {
        if (Feed(8)) EmitVibe(sndCrunch, 1);
        if (at.H < 15 && Age % 2 == 0) Climb();
        if (at.Velocity->HorizontalMagnitude() < 0.2f) at.AppliedForce->AddPolar(at.Direction, 0, 0.05f);
    }
}

void AIHawk::WriteToText(std::ostream& out) const
{
    AICreature::WriteToText(out);
    out << Size << '\n';
}

bool AIHawk::ReadFromText(std::istream& in) { return AICreature::ReadFromText(in) && ReadTextInteger(in, Size); }

void AIHawk::HashFields(AIWorldHasher& h) const
{
    AICreature::HashFields(h);
    h.Add(Size);
}
