#include "life/cAIHawk.h"

AIHawk::AIHawk(AIThingList* owner) : AICreature(owner) {}
