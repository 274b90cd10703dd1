#pragma once
// Goals and the ordered lists of goals that make a plan.

#include "world/cAIBaseObject.h"

class AIGoal : public AIBaseObject {
public:
    explicit AIGoal(TActiveObject* owner);
};

class AIGoalList : public TActiveList {
public:
    /// Owns its goals.
    AIGoalList();
};
