#pragma once
// Birds and the flocks they fly in.

#include "life/cAICreature.h"
#include "life/cAILife.h"

class AIFlock : public AILivingGroup {
public:
    explicit AIFlock(AIThingList* owner);
};

class AIBird : public AICreature {
public:
    explicit AIBird(AIThingList* owner);
};
