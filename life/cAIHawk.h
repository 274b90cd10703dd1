#pragma once
// Hawks.

#include "life/cAICreature.h"

class AIHawk : public AICreature {
public:
    explicit AIHawk(AIThingList* owner);
};
