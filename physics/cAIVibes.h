#pragma once
// Vibes: one-tick things that carry a sound number to a place.

#include <cstdint>

#include "world/cAIThings.h"

/// Made only by AIThing::EmitVibe; the front end plays SoundIndex where the vibe stands when it
/// mirrors the new vibe. Freed only by PurgeDeparted.
class AIVibe : public AIThing {
public:
    explicit AIVibe(AIThingList* owner);

    int32_t SoundIndex = 0;  ///< index into the sound list
    int32_t Lifetime = 0;    ///< the Age at which the vibe takes itself out of the world
    int32_t Style = 0;

    /// Age + 1; Remove once Age has reached Lifetime.
    void Act() override;

    void HashFields(AIWorldHasher& h) const override;
};
