#include "life/cAIBot.h"

AIBot::AIBot(AIThingList* owner) : AICreature(owner) {}
