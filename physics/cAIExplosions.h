#pragma once
// Bombs and the explosions they go off as.

#include <cstdint>
#include <iosfwd>

#include "world/cAIThings.h"

/// A thing whose strength falls by Decay every tick; while it lasts it sets off the nearest
/// bomb, pushes and hurts everything within Radius. Freed only by PurgeDeparted.
class AIExplosion : public AIThing {
public:
    explicit AIExplosion(AIThingList* owner);

    int32_t Style = 0;  ///< how the front end shows it: 0 a blast, 8 a bolt
    float Strength = 0.5f;
    float Decay = 0.1f;
    float Radius = 25.0f;

    /// Age + 1, set off the nearest bomb, push, hurt, lose Decay, leave when spent.
    void Act() override;
    /// The nearest bomb within Radius gets FuseTime 0; it goes off at its own next Act.
    void TriggerNearestBomb();

    /// The inherited lines, then Style, Strength and Decay (Radius is not written).
    void WriteToText(std::ostream& out) const override;
    /// Reads what WriteToText wrote; false on malformed or truncated text.
    bool ReadFromText(std::istream& in) override;

    void HashFields(AIWorldHasher& h) const override;
};

/// A thing with a fuse: at the Age FuseTime it leaves the world and, unless its Style is 9 or
/// 10, leaves an explosion with its settings in its place. Freed only by PurgeDeparted.
class AIBomb : public AIThing {
public:
    explicit AIBomb(AIThingList* owner);

    int32_t FuseTime = 128;
    int32_t Style = 0;  ///< handed to the explosion; 9 and 10 vanish without one
    float Strength = 0.175f;
    float Decay = 0.025f;
    float Radius = 25.0f;

    /// Age + 1; Detonate once Age has reached FuseTime.
    void Act() override;
    /// Leaves the world and makes the explosion (when the explosion limit allows). A bomb that
    /// has already left the world does nothing.
    void Detonate();

    void HashFields(AIWorldHasher& h) const override;
};
