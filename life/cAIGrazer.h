#pragma once
// Grazers.

#include "life/cAICreature.h"

class AIGrazer : public AICreature {
public:
    explicit AIGrazer(AIThingList* owner);
};
