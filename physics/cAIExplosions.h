#pragma once
// Bombs and the explosions they go off as.

#include <cstdint>

#include "world/cAIThings.h"

class AIExplosion : public AIThing {
public:
    explicit AIExplosion(AIThingList* owner);

    int32_t Style = 0;
    float Strength = 0.5f;
    float Decay = 0.1f;
    float Radius = 25.0f;

    void HashFields(AIWorldHasher& h) const override;
};

class AIBomb : public AIThing {
public:
    explicit AIBomb(AIThingList* owner);

    int32_t FuseTime = 128;
    int32_t Style = 0;
    float Strength = 0.175f;
    float Decay = 0.025f;
    float Radius = 25.0f;

    void HashFields(AIWorldHasher& h) const override;
};
