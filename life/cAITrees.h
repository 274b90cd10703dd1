#pragma once
// Plants: apple trees that grow and drop apples, and the apples, which rot.

#include <cstdint>

#include "life/cAILife.h"

/// A living thing that only lives; the base of trees and apples.
class AIPlant : public AILivingThing {
public:
    explicit AIPlant(AIThingList* owner);
};

/// An apple tree. Made only by the thing list's factory; owned by the thing list.
class AITree : public AIPlant {
public:
    /// Draws Growth (one Random(10000)); Health 512.
    explicit AITree(AIThingList* owner);

    int32_t Growth = 0;            ///< rises to 20000; sets the apples' height and Health
    int32_t FruitCountdown = 256;  ///< ticks until the next apple

    /// Any mode shakes an apple out of the tree.
    void Use(int32_t action) override;
    void Act() override;
    /// Makes an apple above the tree's foot (unless apples are full) and restarts the countdown.
    void DropFruit();
    void HashFields(AIWorldHasher& h) const override;
};

/// An apple: loses two points of Health a tick and leaves the world when they are gone.
class AIFruit : public AIPlant {
public:
    /// Health 512.
    explicit AIFruit(AIThingList* owner);

    void Act() override;
};
