#pragma once
// Crabs.

#include "life/cAICreature.h"

class AICrab : public AICreature {
public:
    explicit AICrab(AIThingList* owner);
};
