// Index: kind names and the integer list - AIThing - the thing list: construction,
// factories and the clearance climb, the tick, removal and freeing, squads.

#include "world/cAIThings.h"

#include <cmath>

#include "life/cAIBird.h"
#include "life/cAIBot.h"
#include "life/cAICrab.h"
#include "life/cAICreature.h"
#include "life/cAIGrazer.h"
#include "life/cAIHawk.h"
#include "life/cAIQuestrel.h"
#include "life/cAITrees.h"
#include "life/cAITrex.h"
#include "physics/cAIBrick.h"
#include "physics/cAIExplosions.h"
#include "physics/cAITool.h"
#include "physics/cAIVibes.h"
#include "world/cAIEnvironment.h"
#include "world/cAIRandom.h"
#include "world/cAIReferenceLists.h"
#include "world/cAIWorldCheck.h"
#include "world/cAIWorldIndex.h"

namespace {
constexpr double Pi = 3.141592653589793;
constexpr float Ceiling = 1024.0f;

// Indexed by kind, so the empty name in slot 5 has to stay: without it each kind from 6 up would
// take its neighbour's name.
const char* const KindNames[] = {"ball",  "questrelbot", "apple",     "bird",  "flock", "",
                                 "globalbot", "appletree", "brick", "explosion", "bomb", "net",
                                 "crab",  "hawk",        "grazer",    "trex",  "vibe",  "weapon"};

// In the same kind order as KindNames. The constructor copies these into Limits, and the 0 for
// kind 5 makes CanCreate refuse it.
const int32_t KindLimits[] = {32, 16, 64, 256, 12, 0, 4, 128, 256, 32, 64, 4, 32, 8, 64, 8, 64, 16};

// Also the bounds check for KindNames: the table ends at tkLastKind, though Counts and Limits have
// KindSlots entries.
bool HasFactory(ThingKind kind) { return kind >= 0 && kind <= tkLastKind && kind != 5; }
}  // namespace

const char* KindName(ThingKind kind) { return HasFactory(kind) ? KindNames[kind] : ""; }

// --------------------------------------------------------------- AIIntegerList

void AIIntegerList::SetCount(int32_t count) {
    // Earlier values are dropped, not kept, when the size changes. A negative count gives an empty
    // list.
    Values.assign(static_cast<size_t>(count < 0 ? 0 : count), 0);
}

int32_t AIIntegerList::Get(int32_t index) const {
    return index >= 0 && index < Count() ? Values[static_cast<size_t>(index)] : 0;
}

void AIIntegerList::Set(int32_t index, int32_t value) {
    if (index >= 0 && index < Count()) Values[static_cast<size_t>(index)] = value;
}

// --------------------------------------------------------------------- AIThing

AIThing::AIThing(AIThingList* owner) : AIBaseObject(owner), Position(std::make_unique<AIPosition>(this)) {
    Id = NewId();
}

AIThing::~AIThing() {
    // Reached only for things freed while still in the world, as when the list itself goes; Remove
    // has already cut the links of the others and cleared InWorld.
    if (InWorld && TheEnvironment) TheEnvironment->RemoveLinksOf(Id);
}

std::string AIThing::Describe() const { return Position->Describe(); }

void AIThing::Hurt(int32_t) {}

void AIThing::Use(int32_t) {}

void AIThing::Act() { ++Age; }

void AIThing::Remove() {
    // A thing already out of the world stays in Departed once, so that its kind's count is
    // lowered once and it is freed once.
    if (!InWorld) return;
    // Nothing is freed here. The thing keeps its place in Present and its count until
    // RemoveDeparted, so loops over the lists stay valid during a tick.
    if (TheEnvironment) TheEnvironment->RemoveLinksOf(Id);
    SetInWorld(false);
}

void AIThing::SetInWorld(bool value) {
    InWorld = value;
    if (!value && TheEnvironment && TheEnvironment->ThingList) {
        AIThingReferenceList& departed = *TheEnvironment->ThingList->Departed;
        // SetInWorld can be called with false directly, past the guard in Remove, so the list
        // itself is asked. A second entry would make PurgeDeparted free the thing twice.
        if (!departed.Contains(this)) departed.Add(this);
    }
}

void AIThing::EmitVibe(int32_t sound, int32_t lifetime) {
    // Asking first means CreateThing cannot return null below, as vibes have a factory.
    if (!TheEnvironment || !TheEnvironment->ThingList->CanCreate(tkVibe)) return;
    auto* vibe = static_cast<AIVibe*>(TheEnvironment->ThingList->CreateThing(tkVibe));
    vibe->Style = 0;
    vibe->SoundIndex = sound;
    vibe->Lifetime = lifetime;
    // Replaces the origin that the factory gave the vibe. One made during a tick lies past the
    // count Tick took, so it first acts in the next tick.
    vibe->Position->CopyFrom(*Position);
}

void AIThing::HashFields(AIWorldHasher& h) const {
    // The order is part of the digest: swapping two of these lines changes the hash of an
    // unchanged world.
    h.Add(Kind);
    h.Add(Id);
    h.Add(Age);
    h.Add(InWorld);
    Position->HashFields(h);
}

// ------------------------------------------------------------ the thing list

AIThingList::AIThingList(AIEnvironment* environment) : AIBaseContainer(environment) {
    Present = std::make_unique<AIThingReferenceList>(this);
    Arrived = std::make_unique<AIThingReferenceList>(this);
    Departed = std::make_unique<AIThingReferenceList>(this);
    Solids = std::make_unique<AIThingReferenceList>(this);
    // Both tables start at 0 in all 32 slots. Only 0 to 17 get a limit below, so CanCreate refuses
    // kinds 18 to 31.
    Limits.SetCount(KindSlots);
    Counts.SetCount(KindSlots);
    for (ThingKind k = 0; k <= tkLastKind; ++k) Limits[k] = KindLimits[k];
    Recount();
    // Comes last because the index is built from Present and Solids, which must exist by then.
    SetIndexed(true);
}

AIThingList::~AIThingList() {
    // The index goes first: it detaches itself from both lists and from every position it watches,
    // so freeing the things below sends it no notices. The sub-lists follow, so that none still
    // names a freed thing.
    Index.reset();
    Present.reset();
    Arrived.reset();
    Departed.reset();
    Solids.reset();
    Clear();
}

void AIThingList::Recount() {
    for (ThingKind k = 0; k <= tkLastKind; ++k)
        if (k != 5) Counts[k] = Present->CountKind(k);
}

void AIThingList::SetIndexed(bool on) {
    // Asking for the state already held does nothing, so a second index is never built while the
    // first is attached to the lists and positions.
    if (on == Indexed()) return;
    if (on) Index = std::make_unique<AIWorldIndex>(*Present, *Solids);
    else Index.reset();
}

bool AIThingList::CanCreate(ThingKind kind) const {
    if (kind < 0 || kind >= Counts.Count()) return false;
    return Counts[kind] < Limits[kind];
}

AIThing* AIThingList::CreateThing(ThingKind kind) {
    if (!CanCreate(kind) || !HasFactory(kind)) return nullptr;
    AIThing* thing = Construct(kind);
    // Raised only after Construct, because the net factory reads the count of the nets before it.
    // RemoveDeparted lowers it again, so a removed thing fills its place until then.
    Counts[kind] += 1;
    return thing;
}

// Each factory draws its random start values in the order written: X before Y before H.
AIThing* AIThingList::Construct(ThingKind kind) {
    AIThing* thing = nullptr;
    // Each case sets Kind before the thing joins a list: the index files a thing by its kind, and
    // one whose kind changes later makes it give up and rebuild.
    switch (kind) {
    case tkBall: {
        thing = new AIBall(this);
        thing->Kind = kind;
        // Each draw has its own statement because C++ does not fix the order in which arguments
        // are evaluated; drawing inside the call could swap X and Y between compilers.
        float x = static_cast<float>(Random(20) - 10);
        float y = static_cast<float>(Random(20) - 10);
        float h = static_cast<float>(Random(5) + 3);
        thing->Position->SetLocation(x, y, h);
        float fx = 0.1f * Random() - 0.05f;
        float fy = 0.1f * Random() - 0.05f;
        thing->Position->AppliedForce->AddComponents(fx, fy, 0.15f);
        thing->Position->SetShape(false, 0.5f, 0.5f, 0.5f, 0.5f);
        break;
    }
    case tkQuestrelBot: {
        thing = new AIQuestrel(this);
        thing->Kind = kind;
        float x = static_cast<float>(Random(5));
        float y = static_cast<float>(Random(5));
        thing->Position->SetLocation(x, y, 0);
        thing->Position->SetShape(false, 2, 0.4f, 0.4f, 1);
        break;
    }
    case tkApple: {
        auto* apple = new AIFruit(this);
        thing = apple;
        thing->Kind = kind;
        float x = 10 * Random();
        float y = 10 * Random();
        thing->Position->SetLocation(x, y, 5);
        thing->Position->SetShape(true, 0.5f, 0.1f, 0.1f, 0.1f);
        apple->Health = 512;
        break;
    }
    case tkBird:
    case tkCrab:
    case tkHawk:
    case tkGrazer:
    case tkTrex: {
        // The five kinds share the draws below, so which of them is made does not change how many
        // random numbers are used here.
        if (kind == tkBird) thing = new AIBird(this);
        else if (kind == tkCrab) thing = new AICrab(this);
        else if (kind == tkHawk) thing = new AIHawk(this);
        else if (kind == tkGrazer) thing = new AIGrazer(this);
        else thing = new AITrex(this);
        thing->Kind = kind;
        float x = 10 * Random();
        float y = -10 * Random();
        thing->Position->SetLocation(x, y, 5);
        if (kind == tkBird || kind == tkCrab) thing->Position->SetShape(true, 1, 0.3f, 0.3f, 0.2f);
        else thing->Position->SetShape(true, 1, 0.75f, 0.75f, 0.4f);
        break;
    }
    case tkFlock: {
        thing = new AIFlock(this);
        thing->Kind = kind;
        float x = 10 * Random();
        float y = 10 * Random();
        thing->Position->SetLocation(x, y, 5);
        break;
    }
    case tkGlobalBot: {
        thing = new AIGlobalBot(this);
        thing->Kind = kind;
        float x = static_cast<float>(Random(5));
        float y = static_cast<float>(Random(5));
        thing->Position->SetLocation(x, y, 0);
        break;
    }
    case tkAppleTree: {
        thing = new AITree(this);
        thing->Kind = kind;
        float x = (8 * Random() - 4) * 4;
        float y = Random() * 6 * 3;
        thing->Position->SetLocation(x, y, 5);
        thing->Position->SetShape(true, 4, 0.5f, 0.5f, 1);
        break;
    }
    case tkBrick: {
        thing = new AIBrick(this);
        thing->Kind = kind;
        // Picks one of two columns, and yShift one of two rows. A first draw of 1 and a second of
        // 0.5 give x = 25 + 2 + 5 = 32; the same draws for y give 2 + 5 - 25 = -18. With first
        // draws of 0 both come to 7.
        float x = static_cast<float>(25 * Random(2));
        x = x + 4 * Random() + 5;
        float yShift = static_cast<float>(25 * Random(2));
        float y = 4 * Random() + 5 - yShift;
        thing->Position->SetLocation(x, y, 5);
        thing->Position->SetShape(true, 5, 2, 2, 2);
        // Taken after SetShape, so that the volume is that of the brick's own shape.
        thing->Position->Mass = thing->Position->Volume();
        // Must run before the brick joins Present and Solids. AnyOfKindWithin does not skip the
        // asker, so a listed brick would find itself at distance 0 and climb to the ceiling.
        ClimbClear(thing);
        break;
    }
    case tkExplosion: {
        auto* explosion = new AIExplosion(this);
        thing = explosion;
        thing->Kind = kind;
        explosion->Style = 0;
        explosion->Strength = 0.5f;
        explosion->Decay = 0.1f;
        explosion->Radius = 25;
        break;
    }
    case tkBomb: {
        auto* bomb = new AIBomb(this);
        thing = bomb;
        thing->Kind = kind;
        thing->Position->SetShape(false, 2, 0.25f, 0.25f, 0.3f);
        bomb->FuseTime = 128;
        bomb->Style = 0;
        bomb->Strength = 0.175f;
        bomb->Decay = 0.025f;
        bomb->Radius = 25;
        break;
    }
    case tkNet: {
        auto* net = new AINet(this);
        thing = net;
        thing->Kind = kind;
        // The count of nets before this one picks its side: the first stands at (50, 0).
        thing->Position->SetLocation(0, 0, 0);
        // With one net counted the angle is Pi, which puts the second opposite the first, near
        // (-50, 0). With two it is a full turn, back on the first side.
        thing->Position->MoveInDirection(static_cast<float>(Counts[tkNet] * Pi), 50);
        thing->Position->SetShape(true, 100, 3, 3, 3);
        net->CatchRadius = 3.0f;
        break;
    }
    case tkVibe: {
        thing = new AIVibe(this);
        thing->Kind = kind;
        thing->Position->SetLocation(0, 0, 0);
        thing->Position->SetShape(false, 100000, 0, 0, 0);
        break;
    }
    case tkWeapon: {
        thing = new AIWeapon(this);
        thing->Kind = kind;
        float x = static_cast<float>(Random(20) - 10);
        float y = static_cast<float>(Random(20) - 10);
        float h = static_cast<float>(Random(5) + 3);
        thing->Position->SetLocation(x, y, h);
        float fx = Random() - 0.5f;
        float fy = Random() - 0.5f;
        thing->Position->AppliedForce->SetComponents(fx, fy, 0);
        thing->Position->SetShape(false, 0.5f, 2, 2, 0.5f);
        break;
    }
    default:
        return nullptr;
    }
    // The owning list comes first, then the lists that only refer to the thing. By now its place
    // and shape are set, so the index files it where it really stands.
    Add(thing);
    Arrived->Add(thing);
    Present->Add(thing);
    if (kind == tkBrick) Solids->Add(thing);
    return thing;
}

// A new brick climbs by 2 while it overlaps a solid or has a brick near it, so that it is
// dropped onto what stands there. At the ceiling it can climb no more and stays.
void AIThingList::ClimbClear(AIThing* brick) {
    AIPosition& p = *brick->Position;
    for (;;) {
        // Sizes of 2 give a range of 2 * 6 = 12. Above a lone brick at height 5 with the same X
        // and Y, a new one is still blocked at 17, where the distance is exactly 12, and stops at
        // 19.
        bool blocked = p.OverlapsAnySolid() ||
                       Present->AnyOfKindWithin(tkBrick, p, 2 * (p.SizeX + p.SizeY + p.SizeH));
        // The height limit is what ends the loop when nothing gets clear. From 5 in steps of 2,
        // the last height reached is 1025.
        if (!blocked || p.H >= Ceiling) return;
        p.SetH(p.H + 2);
    }
}

void AIThingList::Tick() {
    // Finds positions whose fields were written directly since the last tick, by comparing them
    // with the index's snapshots.
    if (Index) Index->Resync();
    // Things made during the tick are appended past n and wait for the next one. Removal only
    // marks, so the first n stay in place, and a thing removed midway still gets its turn in both
    // passes.
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) Thing(i)->Act();
    // Starts only when everything has acted, so no behaviour sees a world in which ApplyMotion has
    // moved just some of the things.
    for (int32_t i = 0; i < n; ++i) {
        AIThing* t = Thing(i);
        // A held thing does not move itself; its carrier places it below, after the carrier's own
        // motion, whichever comes first in the list.
        if (!t->Position->Held) t->Position->ApplyMotion();
        AICreature* carrier = t->AsCreature();
        if (!carrier || !carrier->Holding || !carrier->Holding->IsLinked()) continue;
        AIThing* c = carrier->Holding->TargetThing();
        if (!c) continue;
        AIPosition& cp = *c->Position;
        const AIPosition& tp = *t->Position;
        cp.CopyFrom(tp);
        // The load rides above the carrier's place and in front of it: a carrier with SizeH 0.4
        // lifts it by 0.3, and a load of SizeX 2 with a carrier of SizeX 0.75 goes 1.75 forward.
        cp.SetH(tp.H + 0.75f * tp.SizeH);
        cp.MoveForward(cp.SizeX / 2 + tp.SizeX);
        // Cleared every tick, so that a load let go later does not fly off with motion gathered
        // while it was carried.
        cp.Velocity->Clear();
        cp.AppliedForce->Clear();
    }
}

void AIThingList::RemoveDeparted() {
    for (int32_t i = 0; i < Departed->Count(); ++i) {
        AIThing* d = Departed->Thing(i);
        // Already taken out by an earlier call that was not followed by PurgeDeparted.
        if (!Present->Contains(d)) continue;
        Counts.Set(d->Kind, Counts.Get(d->Kind) - 1);
        // Cut once more, since a link may have been made after Remove, or SetInWorld called
        // without it.
        if (TheEnvironment) TheEnvironment->RemoveLinksOf(d->Id);
        // Taken out of Solids whatever its flag says now: a solid whose flag was cleared
        // must not stay there once it is freed.
        Solids->Remove(d);
        Present->Remove(d);
        // A thing made and removed before ClearArrived thus leaves Arrived too, and no freed thing
        // stays listed there.
        Arrived->Remove(d);
    }
}

void AIThingList::PurgeDeparted() {
    if (Departed->Count() == 0) return;
    // Walked over a copy: a destructor may remove further things, which then join Departed
    // and wait for the next tick. Only things that RemoveDeparted has taken out of Present
    // are freed; one removed since the last tick waits in Departed until the next.
    std::vector<AIThing*> departed;
    departed.reserve(static_cast<size_t>(Departed->Count()));
    for (int32_t i = 0; i < Departed->Count(); ++i) departed.push_back(Departed->Thing(i));
    for (AIThing* d : departed) {
        if (Present->Contains(d)) continue;
        // Leaves Departed before it is freed, so that the list never holds a dangling pointer.
        Departed->Remove(d);
        Remove(d);
    }
}

void AIThingList::ClearArrived() { Arrived->Clear(); }

void AIThingList::AbandonSquadPlans() {
    for (int32_t i = 0; i < Count(); ++i) {
        AIThing* t = Thing(i);
        // The cheap kind test spares all other things the dynamic_cast.
        if (t->Kind != tkGlobalBot) continue;
        if (auto* squad = dynamic_cast<AIGlobalBot*>(t)) squad->AbandonPlans();
    }
}
