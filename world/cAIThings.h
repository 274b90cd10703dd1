#pragma once
// Things and the one thing list that creates, ticks, removes and frees them. The kinds, their
// names and limits and the factory that makes each live in the kind table (cAIKinds.h/.cpp).

#include <cstdint>
#include <memory>
#include <vector>

#include "physics/cAIPosition.h"
#include "world/cAIBaseObject.h"
#include "world/cAIKinds.h"

class AICreature;
class AIThingList;
class AIThingReferenceList;
class AIWorldHasher;
class AIWorldIndex;

/// Resizable array of 32-bit signed integers, zero-filled when sized.
class AIIntegerList {
public:
    /// Resizes to count entries, all 0.
    void SetCount(int32_t count);
    /// Number of entries.
    int32_t Count() const { return static_cast<int32_t>(Values.size()); }
    /// Out-of-range indices read as 0.
    int32_t Get(int32_t index) const;
    /// Out-of-range indices are ignored.
    void Set(int32_t index, int32_t value);
    int32_t& operator[](int32_t index) { return Values[static_cast<size_t>(index)]; }
    int32_t operator[](int32_t index) const { return Values[static_cast<size_t>(index)]; }

private:
    std::vector<int32_t> Values;
};

/// The base of every thing. Made only by AIThingList::CreateThing; owned by the thing list and
/// freed only by its PurgeDeparted (or with the list).
class AIThing : public AIBaseObject {
public:
    /// Takes a fresh id; the owner is the thing list (not owned).
    explicit AIThing(AIThingList* owner);
    /// Cuts its links when still in the world, then frees Position.
    ~AIThing() override;

    ThingKind Kind = -1;
    std::unique_ptr<AIPosition> Position;
    int32_t Age = 0;
    bool InWorld = true;

    /// The position's describing string.
    std::string Describe() const override;
    /// Takes damage; things that do not live ignore it.
    virtual void Hurt(int32_t amount);
    /// Operated by a creature that holds the thing; ignored here.
    virtual void Use(int32_t action);
    /// One tick of behaviour; the base adds one to Age.
    virtual void Act();
    AIThing* AsThing() override { return this; }
    /// The thing as a creature (one with a hand), or null.
    virtual AICreature* AsCreature() { return nullptr; }

    /// Takes the thing out of the world: cuts its links, clears InWorld, joins Departed.
    /// Safe during a tick and a query; a second call while out of the world does nothing.
    void Remove();
    /// Sets InWorld; false also appends the thing to Departed.
    void SetInWorld(bool value);
    /// Makes a vibe at the thing's place carrying the sound number, unless vibes are full.
    void EmitVibe(int32_t sound, int32_t lifetime);

    /// Feeds Kind, Id, Age, InWorld and the position into the digest. Overriders call the
    /// parent first, then add their own fields in declaration order (links by target id).
    virtual void HashFields(AIWorldHasher& h) const;
};

/// The owner of all things, in creation order, with the sub-lists and per-kind counts.
class AIThingList : public AIBaseContainer {
public:
    /// The empty list with its sub-lists and the limits of every kind; owned by the environment.
    explicit AIThingList(AIEnvironment* environment);
    /// Frees the sub-lists (never their members), then every remaining thing.
    ~AIThingList() override;

    // A frame is a tick followed by its end (EndFrame, or the window's mirror steps around
    // PurgeDeparted). Arrived and Departed hold the frame's transient news:
    //  - Arrived: every thing made since the last frame's end, in the order made, still
    //    present (one that left in the same tick is taken out by the tick). Valid until
    //    ClearArrived; whoever mirrors the world reads it before that.
    //  - Departed: every thing taken out of the world since the last PurgeDeparted, each
    //    once. Its members stay allocated, links cut, until PurgeDeparted frees those the
    //    tick has taken out of Present; one removed between ticks waits for the next tick.
    std::unique_ptr<AIThingReferenceList> Present;  ///< every thing in the world
    std::unique_ptr<AIThingReferenceList> Arrived;  ///< made since the last frame's end
    std::unique_ptr<AIThingReferenceList> Departed; ///< out of the world, not yet freed
    AIIntegerList Limits;
    AIIntegerList Counts;
    std::unique_ptr<AIThingReferenceList> Solids; ///< what moving things collide with

    /// True while the world's index answers the searches of Present and the collisions with
    /// Solids (the start); false while the plain scans do, which give the same results.
    bool Indexed() const { return Index != nullptr; }
    /// Builds the index from the lists as they stand, or drops it. Between ticks or queries.
    void SetIndexed(bool on);
    /// The index while there is one, else null.
    const AIWorldIndex* WorldIndex() const { return Index.get(); }
    AIWorldIndex* WorldIndex() { return Index.get(); }

    /// The member at the index, owned by this list.
    AIThing* Thing(int32_t index) const { return static_cast<AIThing*>(Item(index)); }

    /// Counts[kind] < Limits[kind]; false for kinds outside the table.
    bool CanCreate(ThingKind kind) const;
    /// The new thing (owned by this list), or null when the kind is full or has no factory.
    AIThing* CreateThing(ThingKind kind);
    /// Takes a new thing made for this list into the world as the factory does: the list owns
    /// it from now on, it joins Arrived and Present (and Solids when it is a brick) and its
    /// kind's count goes up by one. Limits are not checked. Between ticks or from a factory.
    void Enter(AIThing* thing);
    /// One tick: the behaviour pass, then the motion pass, over the things that existed at its start.
    void Tick();
    /// Takes the departed things out of Present, Arrived and Solids and lowers their counts.
    void RemoveDeparted();
    /// Frees the departed things and empties Departed. Call only between ticks.
    void PurgeDeparted();
    /// Empties Arrived once the front end has mirrored the new things.
    void ClearArrived();
    /// The end of a frame after its tick: PurgeDeparted, then ClearArrived. Headless runs call
    /// it after every tick; the window calls the two halves around its mirror steps.
    void EndFrame();
    /// AbandonPlans of every squad, in list order.
    void AbandonSquadPlans();
    /// Counts[k] := things of kind k in Present.
    void Recount();

private:
    std::unique_ptr<AIWorldIndex> Index;

    // The factory, the clearance climb and the squads' plans know every kind: cAIKinds.cpp.
    AIThing* Construct(ThingKind kind);
    void ClimbClear(AIThing* brick);
};
