#pragma once
// Tyrannosaurs.

#include "life/cAICreature.h"

class AITrex : public AICreature {
public:
    explicit AITrex(AIThingList* owner);
};
