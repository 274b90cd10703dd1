#pragma once
// Plants: apple trees and their fruit.

#include "life/cAILife.h"

class AIPlant : public AILivingThing {
public:
    explicit AIPlant(AIThingList* owner);
};

class AITree : public AIPlant {
public:
    explicit AITree(AIThingList* owner);
};

class AIFruit : public AIPlant {
public:
    explicit AIFruit(AIThingList* owner);
};
