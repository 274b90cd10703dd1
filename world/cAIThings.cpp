// Index: the integer list - AIThing - the thing list: construction, the tick, removal and
// freeing, the frame's end. What knows every kind (names, limits, the factory, the
// clearance climb, the squads' plans) lives in cAIKinds.cpp.

#include "world/cAIThings.h"

#include <vector>

#include "life/cAICreature.h"
#include "physics/cAIVibes.h"
#include "world/cAIEnvironment.h"
#include "world/cAIReferenceLists.h"
#include "world/cAIWorldCheck.h"
#include "world/cAIWorldIndex.h"

// --- AIIntegerList

void AIIntegerList::SetCount(int32_t count) { Values.assign(static_cast<size_t>(count < 0 ? 0 : count), 0); }

int32_t AIIntegerList::Get(int32_t index) const
{
    return index >= 0 && index < Count() ? Values[static_cast<size_t>(index)] : 0;
}

void AIIntegerList::Set(int32_t index, int32_t value)
{
    if (index >= 0 && index < Count()) Values[static_cast<size_t>(index)] = value;
}

// --- AIThing

AIThing::AIThing(AIThingList* owner) : AIBaseObject(owner), Position(std::make_unique<AIPosition>(this))
{
    Id = NewId();
}

AIThing::~AIThing()
{
    if (InWorld && TheEnvironment) TheEnvironment->RemoveLinksOf(Id);
}

std::string AIThing::Describe() const { return Position->Describe(); }

void AIThing::Hurt(int32_t) {}

void AIThing::Use(int32_t) {}

void AIThing::Act() { ++Age; }

void AIThing::Remove()
{
    // A thing already out of the world stays in Departed once, so that its kind's count is
    // lowered once and it is freed once.
    if (!InWorld) return;
    if (TheEnvironment) TheEnvironment->RemoveLinksOf(Id);
    SetInWorld(false);
}

void AIThing::SetInWorld(bool value)
{
    InWorld = value;
    if (!value && TheEnvironment && TheEnvironment->ThingList) {
        AIThingReferenceList& departed = *TheEnvironment->ThingList->Departed;
        if (!departed.Contains(this)) departed.Add(this);
    }
}

void AIThing::EmitVibe(int32_t sound, int32_t lifetime)
{
    if (!TheEnvironment || !TheEnvironment->ThingList->CanCreate(tkVibe)) return;
    auto* vibe = static_cast<AIVibe*>(TheEnvironment->ThingList->CreateThing(tkVibe));
    vibe->Style = 0;
    vibe->SoundIndex = sound;
    vibe->Lifetime = lifetime;
    vibe->Position->CopyFrom(*Position);
}

void AIThing::HashFields(AIWorldHasher& h) const
{
    h.Add(Kind);
    h.Add(Id);
    h.Add(Age);
    h.Add(InWorld);
    Position->HashFields(h);
}

// --- the thing list

AIThingList::AIThingList(AIEnvironment* environment) : AIBaseContainer(environment)
{
    Present = std::make_unique<AIThingReferenceList>(this);
    Arrived = std::make_unique<AIThingReferenceList>(this);
    Departed = std::make_unique<AIThingReferenceList>(this);
    Solids = std::make_unique<AIThingReferenceList>(this);
    Limits.SetCount(KindSlots);
    Counts.SetCount(KindSlots);
    for (ThingKind k = 0; k <= tkLastKind; ++k) Limits[k] = KindLimit(k);
    Recount();
    SetIndexed(true);
}

AIThingList::~AIThingList()
{
    Index.reset();
    Present.reset();
    Arrived.reset();
    Departed.reset();
    Solids.reset();
    Clear();
}

void AIThingList::Recount()
{
    for (ThingKind k = 0; k <= tkLastKind; ++k)
        if (k != 5) Counts[k] = Present->CountKind(k);
}

void AIThingList::SetIndexed(bool on)
{
    if (on == Indexed()) return;
    if (on)
        Index = std::make_unique<AIWorldIndex>(*Present, *Solids);
    else
        Index.reset();
}

bool AIThingList::CanCreate(ThingKind kind) const
{
    if (kind < 0 || kind >= Counts.Count()) return false;
    return Counts[kind] < Limits[kind];
}

AIThing* AIThingList::CreateThing(ThingKind kind)
{
    if (!CanCreate(kind) || !HasFactory(kind)) return nullptr;
    return Construct(kind);
}

void AIThingList::Enter(AIThing* thing)
{
    Add(thing);
    Arrived->Add(thing);
    Present->Add(thing);
    if (thing->Kind == tkBrick) Solids->Add(thing);
    Counts.Set(thing->Kind, Counts.Get(thing->Kind) + 1);
}

void AIThingList::Tick()
{
    if (Index) Index->Resync();
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) Thing(i)->Act();
    for (int32_t i = 0; i < n; ++i) {
        AIThing* t = Thing(i);
        if (!t->Position->Held) t->Position->ApplyMotion();
        AICreature* carrier = t->AsCreature();
        if (!carrier || !carrier->Holding || !carrier->Holding->IsLinked()) continue;
        AIThing* c = carrier->Holding->TargetThing();
        if (!c) continue;
        AIPosition& cp = *c->Position;
        const AIPosition& tp = *t->Position;
        cp.CopyFrom(tp);
        cp.SetH(tp.H + 0.75f * tp.SizeH);
        cp.MoveForward(cp.SizeX / 2 + tp.SizeX);
        cp.Velocity->Clear();
        cp.AppliedForce->Clear();
    }
}

void AIThingList::RemoveDeparted()
{
    for (int32_t i = 0; i < Departed->Count(); ++i) {
        AIThing* d = Departed->Thing(i);
        // Already taken out by an earlier call that was not followed by PurgeDeparted.
        if (!Present->Contains(d)) continue;
        Counts.Set(d->Kind, Counts.Get(d->Kind) - 1);
        if (TheEnvironment) TheEnvironment->RemoveLinksOf(d->Id);
        // Taken out of Solids whatever its flag says now: a solid whose flag was cleared
        // must not stay there once it is freed.
        Solids->Remove(d);
        Present->Remove(d);
        Arrived->Remove(d);
    }
}

void AIThingList::PurgeDeparted()
{
    if (Departed->Count() == 0) return;
    // Walked over a copy: a destructor may remove further things, which then join Departed
    // and wait for the next tick. Only things that RemoveDeparted has taken out of Present
    // are freed; one removed since the last tick waits in Departed until the next.
    std::vector<AIThing*> departed;
    departed.reserve(static_cast<size_t>(Departed->Count()));
    for (int32_t i = 0; i < Departed->Count(); ++i) departed.push_back(Departed->Thing(i));
    for (AIThing* d : departed) {
        if (Present->Contains(d)) continue;
        Departed->Remove(d);
        Remove(d);
    }
}

void AIThingList::ClearArrived() { Arrived->Clear(); }

void AIThingList::EndFrame()
{
    PurgeDeparted();
    ClearArrived();
}
