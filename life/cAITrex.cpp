#include "life/cAITrex.h"

#include <numbers>
#include <ostream>

#include "physics/cAIVibes.h"
#include "world/cAIEnvironment.h"
#include "world/cAIRandom.h"
#include "world/cAIReferenceLists.h"
#include "world/cAIWorldCheck.h"

AITrex::AITrex(AIThingList* owner) : AICreature(owner) { Health = 6000; }

void AITrex::Act()
{
    AICreature::Act();
    if (IsDead()) return;
    Mood = Health >= 5120 ? 4 : 2;
    if (Mood == 2) {
        // A full hand makes SeekApple do nothing, so whatever is carried is eaten first.
        SeekApple(0.15f);
        if (Holding->IsLinked() && Feed(128)) EmitVibe(sndCrunch, 1);
    } else {
        Romp();
    }
}

void AITrex::Romp()
{
    AIPosition& at = *Position;
    if (Holding->IsLinked()) {
        if (Age % 128 == 0) {
            Kick(0.4f);
            // The roar comes even when the kick is still cooling down.
            EmitVibe(sndLion, 1);
        }
        constexpr double quarterTurn = std::numbers::pi / 4;
        at.TurnLeftBy(static_cast<float>((Random() - 0.5) * quarterTurn / 4));
        return;
    }
    // A focus on anything but a grazer (an apple from hungry times) is kept when no free
    // grazer is near.
    if (Focus->TargetKind() != tkGrazer)
        Focus->LinkTo(TheEnvironment->ThingList->Present->NearestFreeOfKind(tkGrazer, at, 50));
    if (AIThing* prey = Focus->TargetThing()) {
        at.FaceTowards(*prey->Position);
        if (at.Velocity->HorizontalMagnitude() < 0.07f) at.AppliedForce->AddHorizontal(at.Direction, 0.075f);
        if (at.Distance(*prey->Position) < 1.5f) TryGrab(prey);
    }
}

void AITrex::WriteToText(std::ostream& out) const
{
    AICreature::WriteToText(out);
    out << Size << '\n';
}

bool AITrex::ReadFromText(std::istream& in) { return AICreature::ReadFromText(in) && ReadTextInteger(in, Size); }

void AITrex::HashFields(AIWorldHasher& h) const
{
    AICreature::HashFields(h);
    h.Add(Size);
}
