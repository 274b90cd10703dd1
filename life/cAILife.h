#pragma once
// Living things (health, death and decay) and groups of things (a member list that
// keeps the group in the world).

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "world/cAIReferenceLists.h"
#include "world/cAIThings.h"

/// A thing with Health that runs down by one a tick, a death and a decay that ends in
/// removal. Made by the thing list's factories; freed only by PurgeDeparted.
class AILivingThing : public AIThing {
public:
    explicit AILivingThing(AIThingList* owner);

    int32_t Timer = 0;       ///< kept for the text form only; no behaviour reads it
    int32_t DeathTicks = 0;  ///< 0 while alive, then the ticks since death
    int32_t Health = 1024;   ///< may become negative

    /// DeathTicks is not 0.
    bool IsDead() const { return DeathTicks != 0; }
    /// DeathTicks is at least 512.
    bool IsDecayed() const { return DeathTicks >= 512; }
    /// DeathTicks + 1; removes the thing from the world once it has decayed. Safe during a tick.
    void AdvanceDeath();

    /// The inherited lines, then Timer.
    void WriteToText(std::ostream& out) const override;
    /// Reads what WriteToText wrote; false (and Timer untouched) on malformed text.
    bool ReadFromText(std::istream& in) override;
    /// Health - amount.
    void Hurt(int32_t amount) override;
    /// The living step: Age + 1, death when Health has run out, Health - 1, the cap at 10000.
    void Act() override;
    /// Health := 0, then AdvanceDeath. Safe during a tick.
    virtual void Kill();

    void HashFields(AIWorldHasher& h) const override;
};

/// A thing that stands for a group of others (a flock, a squad). Leaves the world on its
/// first step without members.
class AILivingGroup : public AIThing {
public:
    explicit AILivingGroup(AIThingList* owner);

    /// Owned by the group; never owns its members. Members add and remove themselves, and a
    /// member must take itself out before it is freed.
    std::unique_ptr<AIThingReferenceList> Members;

    /// Age + 1; Remove when Members is empty.
    void Act() override;

    /// Adds the member ids in list order.
    void HashFields(AIWorldHasher& h) const override;
};
