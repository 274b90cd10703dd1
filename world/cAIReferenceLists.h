#pragma once
// Non-owning lists of things with every search of the world: by kind, by distance,
// the area effects of blasts, and bulk removal.

#include "world/cAIThings.h"

/// Never frees its members. Every search walks the members once, in list order.
class AIThingReferenceList : public AIReferenceList {
public:
    explicit AIThingReferenceList(TActiveObject* owner);

    AIThing* Thing(int32_t index) const { return static_cast<AIThing*>(Item(index)); }

    bool HasKind(ThingKind kind) const;
    int32_t CountKind(ThingKind kind) const;
    AIThing* FirstOfKind(ThingKind kind) const;
    AIThing* LastOfKind(ThingKind kind) const;
    /// Draws with the thing list's count of the kind; null when none is found.
    AIThing* RandomOfKind(ThingKind kind) const;

    /// Some member of the kind at a distance of at most range (the asker is not skipped).
    bool AnyOfKindWithin(ThingKind kind, const AIPosition& position, float range) const;
    /// Nearest member within radius that is neither the excluded thing nor a vibe.
    AIThing* NearestThing(const AIThing* excluded, const AIPosition& position, float radius) const;
    /// Nearest member of the kind within radius whose position is not this very position.
    AIThing* NearestOfKind(ThingKind kind, const AIPosition& position, float radius) const;
    /// As NearestOfKind, also skipping held members.
    AIThing* NearestFreeOfKind(ThingKind kind, const AIPosition& position, float radius) const;
    /// The member of the kind farthest from the position; never one at distance 0.
    AIThing* FarthestOfKind(const AIPosition& position, ThingKind kind) const;

    /// Pushes every member strictly within radius away from a point one unit below the position.
    void BlastPush(const AIPosition& position, float radius) const;
    /// Hurts every member strictly within radius, explosions and the position's own thing aside.
    void HurtWithin(const AIPosition& position, int32_t amount, float radius) const;
    /// Remove of every member; they leave this list at the end of the tick.
    void RemoveAll() const;
    void RemoveKind(ThingKind kind) const;
};
