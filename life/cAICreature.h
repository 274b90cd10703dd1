#pragma once
// Creatures: living things with one hand and one focus, and the repertoire of actions
// that every bot and animal uses to touch the world.

#include <cstdint>

#include "life/cAILife.h"
#include "physics/cAILink.h"

/// Moods a species may set.
constexpr int32_t MoodContent = 1;
constexpr int32_t MoodHungry = 2;
constexpr int32_t MoodPlayful = 4;

/// A living thing that can hold one thing and attend to one other. Every operation here runs
/// inside a tick or between ticks, never throws and does nothing when it cannot act.
class AICreature : public AILivingThing {
public:
    /// Makes Holding in the environment's attachment container and Focus in its link container.
    explicit AICreature(AIThingList* owner);
    /// Releases what it holds, then takes both links out of their containers (which frees them).
    ~AICreature() override;

    AICreature* AsCreature() override { return this; }

    AIAttachment* Holding = nullptr;  ///< the hand; owned by the attachment container
    AILink* Focus = nullptr;          ///< what it is after; owned by the link container
    int32_t NextKickAge = 0;          ///< the Age from which it may kick again
    int32_t Mood = 0;

    /// The thing in the hand, or null.
    AIThing* HeldThing() const;
    /// The thing of the focus, or null.
    AIThing* FocusThing() const;
    bool IsHolding() const { return Holding->IsLinked(); }
    /// True when the thing carries this creature, directly or through those that carry it.
    bool CarriedBy(const AIThing* thing) const;

    /// Takes the thing into the hand when the hand is empty, the thing is free, is neither this
    /// creature nor one that carries it, and lies within 1.5.
    void TryGrab(AIThing* thing);
    /// TryGrab of the nearest thing within 2.5.
    void Grab();
    /// Lets go of the held thing, passing on this creature's velocity and a small push.
    void Drop();
    /// Lets go of the held thing and lets the receiver take it if its hand is empty.
    void GiveTo(AICreature* receiver);
    /// GiveTo the nearest thing within 2.5 when that is a creature.
    void Give();
    /// Knocks loose what a creature within 1.5 holds, with a random push.
    void BonkThing(AIThing* thing);
    /// BonkThing of the nearest thing within 2.5.
    void Bonk();
    /// Moves Health from the held living thing to this creature; true when that ate it up
    /// (the eaten thing has then left the world and the hand is empty).
    bool Feed(int32_t amount);
    /// Use(mode) on the held thing.
    void UseHeld(int32_t mode);
    /// Pushes the thing along this creature's heading and up; starts the kick cooldown.
    void KickThing(AIThing* thing, float strength);
    /// Kicks the held thing (dropped first) or else the nearest thing within 2.0.
    void Kick(float strength);
    /// Throws the held thing forward and up; no cooldown.
    void Throw();
    /// What the creature does when its own holder uses it: 0 Grab, 1 UseHeld(0), 2 Kick(0.25),
    /// 3 Drop, 4 Give.
    void Use(int32_t mode) override;
    /// Goes after the nearest free apple within 200 at the speed, and takes it within 1.5.
    void SeekApple(float speed);
    /// Sets the thing's velocity so that it travels towards the target, at most largest.
    void KickTowards(AIThing* thing, AIThing* target, float largest);
    /// Kicks the nearest thing within 2.0 towards the nearest creature of its own kind within 200.
    void KickReturn();

    /// The links by target id, then NextKickAge and Mood.
    void HashFields(AIWorldHasher& h) const override;
};
