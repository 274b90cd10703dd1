#include "life/cAIBird.h"

AIFlock::AIFlock(AIThingList* owner) : AILivingGroup(owner) {}

AIBird::AIBird(AIThingList* owner) : AICreature(owner) {}
