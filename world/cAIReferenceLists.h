#pragma once
// Non-owning lists of things with every search of the world: by kind, by distance,
// the area effects of blasts, and bulk removal.

#include "world/cAIThings.h"

class AIWorldIndex;

/// Never frees its members. Every search walks the members once, in list order.
class AIThingReferenceList : public AIReferenceList {
public:
    explicit AIThingReferenceList(TActiveObject* owner);
    /// Detaches from the index that serves it, if any.
    ~AIThingReferenceList() override;

    /// The world's index when it files this list (Present and Solids of the thing list), which
    /// then answers the searches; null for every other list, which scans. Set by the index.
    AIWorldIndex* Index = nullptr;

    void Add(TActiveObject* item) override;
    TActiveObject* Extract(TActiveObject* item) override;
    void Clear() override;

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

    /// The plain scans of BlastPush and HurtWithin from the member at the index on.
    void BlastPushPlain(const AIPosition& position, float radius, int32_t from) const;
    void HurtWithinPlain(const AIPosition& position, int32_t amount, float radius, int32_t from) const;
};
