#include "life/cAIQuestrel.h"

AIQuestrel::AIQuestrel(AIThingList* owner) : AIBot(owner) {}

AIGlobalBot::AIGlobalBot(AIThingList* owner) : AILivingGroup(owner) {}

void AIGlobalBot::AbandonPlans() {}
