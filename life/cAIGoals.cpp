#include "life/cAIGoals.h"

AIGoal::AIGoal(TActiveObject* owner) : AIBaseObject(owner) {}

AIGoalList::AIGoalList() : TActiveList(true) {}
