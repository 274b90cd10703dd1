#include "life/cAIGrazer.h"

AIGrazer::AIGrazer(AIThingList* owner) : AICreature(owner) {}
