/*
 * Gives a bird its tick: circling while fed or carrying, hunting an apple while hungry, then a
 * flap, a push or a hop to move. Act keeps the hunt between ticks in the inherited Focus and the
 * meal in Holding, and asks for movement as forces on Position. The flock's member list is joined
 * in the constructor and left through Kill or the destructor.
 */
#include "life/cAIBird.h"

#include <ostream>

#include "physics/cAIVibes.h"
#include "world/cAIEnvironment.h"
#include "world/cAIRandom.h"
#include "world/cAIReferenceLists.h"
#include "world/cAIWorldCheck.h"

AIFlock::AIFlock(AIThingList* owner) : AILivingGroup(owner) {}

AIBird::AIBird(AIThingList* owner) : AICreature(owner)
{
    Flock = TheEnvironment->Links->NewLinkFrom(this);
    AIThingList& things = *TheEnvironment->ThingList;
    if (things.Present->HasKind(tkFlock))
        Flock->LinkTo(things.Present->FirstOfKind(tkFlock));
    else
        Flock->LinkTo(things.CreateThing(tkFlock));
    if (auto* flock = dynamic_cast<AIFlock*>(Flock->TargetThing())) flock->Members->Add(this);
    Flying = true;
    // Below the 2048 that Act counts as fed, so a new bird starts out hungry.
    Health = 1500;
}

AIBird::~AIBird()
{
    // The flock is found through the Flock link, so the members are left before that link is
    // removed.
    LeaveFlock();
    if (TheEnvironment != nullptr) TheEnvironment->Links->Remove(Flock);
}

void AIBird::LeaveFlock()
{
    if (Flock == nullptr || !Flock->IsLinked()) return;
    if (auto* flock = dynamic_cast<AIFlock*>(Flock->TargetThing())) flock->Members->Remove(this);
}

void AIBird::Kill()
{
    AICreature::Kill();
    EmitVibe(sndPigeon, 1);
    LeaveFlock();
}

void AIBird::Act()
{
    AICreature::Act();
    if (IsDead()) return;
    const bool holding = Holding->IsLinked();
    Mood = (Health >= 2048 || holding) ? 1 : 2;
    // Mood 1 turns by half a degree a tick, so a full circle takes 720 ticks.
    if (Mood == 1) {
        // Wide circles to the left.
        Position->TurnLeftBy(0.008726646f);
    } else if (AIThing* apple = Focus->TargetThing()) {
        Position->FaceTowards(*apple->Position);
        // Beyond 8 the bird flies; at 8 or less it hops closer, and a grab attempt sends it up
        // again.
        Flying = Position->DistanceXY(*apple->Position) > 8;
        if (Position->Distance(*apple->Position) < 1.5f) {
            if (Random(16) == 0) EmitVibe(sndSparrow, 1);
            TryGrab(apple);
            Flying = true;
        }
        // Taken by this bird or by anyone else: look for another next time.
        if (apple->Position->Held) Focus->ClearTarget();
    } else {
        if (Health < 512 && Health % 128 == 0) EmitVibe(sndPigeon, 1);
        Focus->LinkTo(TheEnvironment->ThingList->Present->RandomOfKind(tkApple));
    }
    if (Holding->IsLinked()) {
        Feed(16);
        // Holding was linked before Feed, so an unlinked Holding here means the meal ended in this
        // tick.
        if (!Holding->IsLinked() && Size < 1024) Size += 1;
    }
    if (Flying) {
        if (Position->H < 3 && Age % 2 == 0) Flap();
        if (Position->Velocity->HorizontalMagnitude() < 0.2f)
            Position->AppliedForce->AddHorizontal(Position->Direction, 0.05f);
    } else if (Age % 16 == 0) {
        Hop();
    }
}

void AIBird::Flap()
{
    if (Random(2048) == 0) EmitVibe(sndNightingale, 1);
    if (Position->Velocity->DH < 0.1f) Position->AppliedForce->DH += 0.035f;
}

void AIBird::Hop()
{
    if (Position->H == 0) Position->AppliedForce->AddPolar(Position->Direction, 0.9f, 0.15f);
}

void AIBird::WriteToText(std::ostream& out) const
{
    AICreature::WriteToText(out);
    out << Size << '\n';
}

bool AIBird::ReadFromText(std::istream& in) { return AICreature::ReadFromText(in) && ReadTextInteger(in, Size); }

void AIBird::HashFields(AIWorldHasher& h) const
{
    AICreature::HashFields(h);
    h.Add(Flock->TargetId);
    h.Add(Size);
    h.Add(Flying);
}
