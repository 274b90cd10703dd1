#include "life/cAITrex.h"

AITrex::AITrex(AIThingList* owner) : AICreature(owner) {}
