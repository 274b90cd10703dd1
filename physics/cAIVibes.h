#pragma once
// Vibes: one-tick things that carry a sound number to a place.

#include <cstdint>

#include "world/cAIThings.h"

class AIVibe : public AIThing {
public:
    explicit AIVibe(AIThingList* owner);

    int32_t SoundIndex = 0;
    int32_t Lifetime = 0;
    int32_t Style = 0;

    void HashFields(AIWorldHasher& h) const override;
};
