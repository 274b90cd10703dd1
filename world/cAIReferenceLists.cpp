/*
 * Holds things in list order and answers searches by kind and distance, pushes and hurts things
 * around a point, and asks things to leave the world. Changes go to the base list first and then
 * to the attached index, so the index can answer in place of a scan. Where several things qualify
 * equally, the scans settle on the earliest in the list, which makes list order part of the
 * result.
 */
#include "world/cAIReferenceLists.h"

#include "world/cAIEnvironment.h"
#include "world/cAIRandom.h"
#include "world/cAIWorldIndex.h"

// Every search first asks the world's index, when it serves this list; the scan below it is the
// reference that the index must match result for result.

AIThingReferenceList::AIThingReferenceList(TActiveObject* owner) : AIReferenceList(owner) {}

AIThingReferenceList::~AIThingReferenceList() {
    // Emptied without telling the index: the index is gone or is letting go of this list.
    Index = nullptr;
}

void AIThingReferenceList::Add(TActiveObject* item) {
    AIReferenceList::Add(item);
    // The index is told whenever it is attached, without asking whether it serves this list as the
    // searches do. The cast requires that every item added is an AIThing.
    if (Index) Index->Added(*this, static_cast<AIThing*>(item));
}

TActiveObject* AIThingReferenceList::Extract(TActiveObject* item) {
    TActiveObject* taken = AIReferenceList::Extract(item);
    // The index hears only of an item that was really taken out; a null result changes nothing
    // there.
    if (taken && Index) Index->Removed(*this, static_cast<AIThing*>(taken));
    return taken;
}

void AIThingReferenceList::Clear() {
    AIReferenceList::Clear();
    if (Index) Index->Cleared(*this);
}

bool AIThingReferenceList::HasKind(ThingKind kind) const { return FirstOfKind(kind) != nullptr; }

int32_t AIThingReferenceList::CountKind(ThingKind kind) const {
    if (Index && Index->Serves(*this)) return Index->CountKind(kind);
    int32_t n = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (Thing(i)->Kind == kind) ++n;
    return n;
}

AIThing* AIThingReferenceList::FirstOfKind(ThingKind kind) const {
    if (Index && Index->Serves(*this)) return Index->FirstOfKind(kind);
    for (int32_t i = 0; i < Count(); ++i)
        if (Thing(i)->Kind == kind) return Thing(i);
    return nullptr;
}

AIThing* AIThingReferenceList::LastOfKind(ThingKind kind) const {
    if (Index && Index->Serves(*this)) return Index->LastOfKind(kind);
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (Thing(i)->Kind == kind) return Thing(i);
    return nullptr;
}

AIThing* AIThingReferenceList::RandomOfKind(ThingKind kind) const {
    // The count comes from the environment's thing list, not from this list. If it exceeds the
    // members found here, the drawn number can run past the last one and the result is null, so
    // callers must check even after HasKind.
    int32_t c = TheEnvironment ? TheEnvironment->ThingList->Counts.Get(kind) : 0;
    int32_t r = Random(c);  // 0 when the kind has no member; the draw is made all the same
    // The draw is made before this branch so that indexed and plain runs use up the same random
    // sequence.
    if (Index && Index->Serves(*this)) return Index->NthOfKind(kind, r);
    for (int32_t i = 0; i < Count(); ++i) {
        if (Thing(i)->Kind != kind) continue;
        // With r = 1 the first member is passed over, r drops to 0 and the second is returned.
        if (r == 0) return Thing(i);
        --r;
    }
    return nullptr;
}

bool AIThingReferenceList::AnyOfKindWithin(ThingKind kind, const AIPosition& position, float range) const {
    if (Index && Index->Serves(*this)) return Index->AnyOfKindWithin(kind, position, range);
    for (int32_t i = 0; i < Count(); ++i) {
        const AIThing* m = Thing(i);
        // The range is inclusive, and a thing whose own position is passed in is not left out,
        // unlike in NearestOfKind.
        if (m->Kind == kind && position.Distance(*m->Position) <= range) return true;
    }
    return false;
}

namespace {
template <typename Skip>
AIThing* Nearest(const AIThingReferenceList& list, const AIPosition& position, float radius, Skip skip) {
    // Starting above the radius lets a thing at exactly the radius pass the strict comparison
    // below. With radius 10 and distances 10, 7 and 7, best goes from 11 to 10 to 7 and the first
    // thing at 7 wins.
    float best = radius + 1;
    AIThing* result = nullptr;
    for (int32_t i = 0; i < list.Count(); ++i) {
        AIThing* m = list.Thing(i);
        if (skip(m)) continue;
        float d = position.Distance(*m->Position);
        if (d <= radius && d < best) {
            best = d;
            result = m;
        }
    }
    return result;
}
}  // namespace

AIThing* AIThingReferenceList::NearestThing(const AIThing* excluded, const AIPosition& position,
                                            float radius) const {
    if (Index && Index->Serves(*this)) return Index->NearestThing(excluded, position, radius);
    // A null excluded leaves out only the vibes.
    return Nearest(*this, position, radius, [&](const AIThing* m) { return m == excluded || m->Kind == tkVibe; });
}

AIThing* AIThingReferenceList::NearestOfKind(ThingKind kind, const AIPosition& position, float radius) const {
    if (Index && Index->Serves(*this)) return Index->NearestOfKind(kind, position, radius, false);
    return Nearest(*this, position, radius,
                   [&](const AIThing* m) { return m->Kind != kind || m->Position.get() == &position; });
}

AIThing* AIThingReferenceList::NearestFreeOfKind(ThingKind kind, const AIPosition& position, float radius) const {
    if (Index && Index->Serves(*this)) return Index->NearestOfKind(kind, position, radius, true);
    return Nearest(*this, position, radius, [&](const AIThing* m) {
        return m->Kind != kind || m->Position.get() == &position || m->Position->Held;
    });
}

AIThing* AIThingReferenceList::FarthestOfKind(const AIPosition& position, ThingKind kind) const {
    if (Index && Index->Serves(*this)) return Index->FarthestOfKind(position, kind);
    // A thing must be farther than 0 to be chosen, so the result can be null although the kind has
    // members.
    float best = 0;
    AIThing* result = nullptr;
    for (int32_t i = 0; i < Count(); ++i) {
        AIThing* m = Thing(i);
        if (m->Kind != kind) continue;
        float d = position.Distance(*m->Position);
        if (d > best) {
            best = d;
            result = m;
        }
    }
    return result;
}

void AIThingReferenceList::BlastPush(const AIPosition& p, float radius) const {
    if (Index && Index->Serves(*this)) return Index->BlastPush(p, radius);
    BlastPushPlain(p, radius, 0);
}

// Entries before from are left untouched; a full pass starts at 0.
void AIThingReferenceList::BlastPushPlain(const AIPosition& p, float radius, int32_t from) const {
    for (int32_t i = from; i < Count(); ++i) {
        AIThing* m = Thing(i);
        if (m->Position.get() == &p || m->Kind == tkExplosion) continue;
        float d = p.Distance(*m->Position);
        if (d >= radius) continue;
        // Below distance 1 the offset is divided by 1, which avoids a division by zero and keeps
        // the push small close to the centre.
        float b = d >= 1 ? d : 1;
        const AIPosition& mp = *m->Position;
        // The push is measured from a point 1 below the centre, so things level with the blast are
        // also lifted. A thing 4 away along X at the same height gets (1, 0, 0.25); one exactly at
        // the centre gets (0, 0, 1).
        m->Position->AppliedForce->AddComponents((mp.X - p.X) / b, (mp.Y - p.Y) / b, (mp.H - (p.H - 1)) / b);
    }
}

void AIThingReferenceList::HurtWithin(const AIPosition& p, int32_t amount, float radius) const {
    if (Index && Index->Serves(*this)) return Index->HurtWithin(p, amount, radius);
    HurtWithinPlain(p, amount, radius, 0);
}

void AIThingReferenceList::HurtWithinPlain(const AIPosition& p, int32_t amount, float radius, int32_t from) const {
    for (int32_t i = from; i < Count(); ++i) {
        AIThing* m = Thing(i);
        if (m->Position.get() == &p || m->Kind == tkExplosion) continue;
        // The full amount applies at any distance inside the radius; a thing exactly on the edge
        // is spared, as in the push.
        if (p.Distance(*m->Position) < radius) m->Hurt(amount);
    }
}

void AIThingReferenceList::RemoveAll() const {
    // The index moves on after each Remove, so the walk relies on things staying in the list until
    // the removal step that follows the tick.
    for (int32_t i = 0; i < Count(); ++i) Thing(i)->Remove();
}

void AIThingReferenceList::RemoveKind(ThingKind kind) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Thing(i)->Kind == kind) Thing(i)->Remove();
}
