#pragma once
// Tools that a creature can hold and use: the weapon and the ball.

#include <cstdint>

#include "world/cAIThings.h"

/// A thing made to be held and used. Made by the thing list's factories; freed only by
/// PurgeDeparted.
class AITool : public AIThing {
public:
    explicit AITool(AIThingList* owner);

    int32_t ReadyAt = 0;  ///< the Age from which the tool may be used again

    void HashFields(AIWorldHasher& h) const override;
};

/// A gun with four firing modes; it fires by making bombs or a travelling explosion.
class AIWeapon : public AITool {
public:
    explicit AIWeapon(AIThingList* owner);

    /// 0 bullet and casing, 1 bolt, 2 grenade, 3 heavy bomb; nothing before ReadyAt or for
    /// other modes. Safe during a tick: what it fires acts from the next tick.
    void Use(int32_t mode) override;
};

/// The ball that creatures kick, throw and carry, and that nets count.
class AIBall : public AITool {
public:
    explicit AIBall(AIThingList* owner);

    /// 0 grows it, 1 shrinks it down to a least size, 2 takes it out of the world.
    void Use(int32_t mode) override;
};
