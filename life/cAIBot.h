#pragma once
// The bot that carries out command words.

#include "life/cAICreature.h"

class AIBot : public AICreature {
public:
    explicit AIBot(AIThingList* owner);
};
