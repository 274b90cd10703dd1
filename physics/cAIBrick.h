#pragma once
// Bricks, the two goal nets and the life of a net's score.

#include <cstdint>

#include "world/cAIThings.h"

class AIGlobalBot;

class AIBrick : public AIThing {
public:
    explicit AIBrick(AIThingList* owner);
};

class AINet : public AIThing {
public:
    explicit AINet(AIThingList* owner);

    int32_t Score = 0;
    float CatchRadius = 3.0f;
    AIGlobalBot* Squad = nullptr;  ///< the squad defending this net, not owned

    void HashFields(AIWorldHasher& h) const override;
};
