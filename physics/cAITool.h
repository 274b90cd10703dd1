#pragma once
// Tools that a creature can hold and use: the weapon and the ball.

#include "world/cAIThings.h"

class AITool : public AIThing {
public:
    explicit AITool(AIThingList* owner);
};

class AIWeapon : public AITool {
public:
    explicit AIWeapon(AIThingList* owner);
};

class AIBall : public AITool {
public:
    explicit AIBall(AIThingList* owner);
};
