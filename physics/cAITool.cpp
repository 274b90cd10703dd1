#include "physics/cAITool.h"

AITool::AITool(AIThingList* owner) : AIThing(owner) {}

AIWeapon::AIWeapon(AIThingList* owner) : AITool(owner) {}

AIBall::AIBall(AIThingList* owner) : AITool(owner) {}
