/*
 * Finds, approaches and eats apples one at a time, with Mood worked out anew on each living tick.
 * Focus remembers the chosen apple between ticks, and Holding takes over once TryGrab succeeds.
 */
#include "life/cAIGrazer.h"

#include <ostream>

#include "physics/cAIVibes.h"
#include "world/cAIEnvironment.h"
#include "world/cAIReferenceLists.h"
#include "world/cAIWorldCheck.h"

AIGrazer::AIGrazer(AIThingList* owner) : AICreature(owner) { Health = 4000; }

void AIGrazer::Act()
{
    AICreature::Act();
    if (IsDead()) return;
    // Contentment needs both limits met: Size 1024 with Health 5119 is still hungry.
    Mood = (Health < 5120 || Size < 1024) ? 2 : 1;
    AIPosition& at = *Position;

    if (Mood == 2 && !Holding->IsLinked()) {
        if (AIThing* apple = Focus->TargetThing();
            apple != nullptr && (apple->Position->Held || apple->Kind != tkApple))
            Focus->ClearTarget();
        if (AIThing* apple = Focus->TargetThing()) {
            at.FaceTowards(*apple->Position);
            if (at.Velocity->HorizontalMagnitude() < 0.075f) at.AppliedForce->AddHorizontal(at.Direction, 0.075f);
            if (at.Distance(*apple->Position) < 1.5f) TryGrab(apple);
        } else {
            Focus->LinkTo(TheEnvironment->ThingList->Present->NearestFreeOfKind(tkApple, at, 100));
        }
    }

    // Coming after the search, this gives an apple taken in this tick its first bite at once. Feed
    // is true only for the bite that finishes the apple, so Size counts apples, not bites.
    if (Holding->IsLinked() && Feed(64)) {
        EmitVibe(sndCrunch, 1);
        if (Size < 2048) Size += 1;
    }
}

void AIGrazer::WriteToText(std::ostream& out) const
{
    AICreature::WriteToText(out);
    out << Size << '\n';
}

bool AIGrazer::ReadFromText(std::istream& in) { return AICreature::ReadFromText(in) && ReadTextInteger(in, Size); }

void AIGrazer::HashFields(AIWorldHasher& h) const
{
    AICreature::HashFields(h);
    h.Add(Size);
}
