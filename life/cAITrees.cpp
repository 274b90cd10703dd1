#include "life/cAITrees.h"

AIPlant::AIPlant(AIThingList* owner) : AILivingThing(owner) {}

AITree::AITree(AIThingList* owner) : AIPlant(owner) {}

AIFruit::AIFruit(AIThingList* owner) : AIPlant(owner) {}
