#pragma once
// Goal-driven bots and the squads that pair them with the nets.

#include "life/cAIBot.h"
#include "life/cAILife.h"

class AIQuestrel : public AIBot {
public:
    explicit AIQuestrel(AIThingList* owner);
};

class AIGlobalBot : public AILivingGroup {
public:
    explicit AIGlobalBot(AIThingList* owner);
    /// Drops the plan of every member. Called when a goal has been scored.
    virtual void AbandonPlans();
};
