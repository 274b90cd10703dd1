#include "life/cAICrab.h"

AICrab::AICrab(AIThingList* owner) : AICreature(owner) {}
