#include "physics/cAIBrick.h"

#include "life/cAIQuestrel.h"
#include "world/cAIWorldCheck.h"

AIBrick::AIBrick(AIThingList* owner) : AIThing(owner) {}

AINet::AINet(AIThingList* owner) : AIThing(owner) {}

void AINet::HashFields(AIWorldHasher& h) const {
    AIThing::HashFields(h);
    h.Add(Score);
    h.Add(CatchRadius);
    h.Add(Squad ? Squad->Id : int32_t{-1});
}
