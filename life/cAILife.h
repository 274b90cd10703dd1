#pragma once
// Living things with health, death and decay, and groups of things.

#include <cstdint>
#include <memory>

#include "world/cAIReferenceLists.h"
#include "world/cAIThings.h"

class AILivingThing : public AIThing {
public:
    explicit AILivingThing(AIThingList* owner);

    int32_t Timer = 0;
    int32_t DeathTicks = 0;
    int32_t Health = 1024;

    /// Health := 0, then the death advances.
    virtual void Kill();

    void HashFields(AIWorldHasher& h) const override;
};

class AILivingGroup : public AIThing {
public:
    explicit AILivingGroup(AIThingList* owner);

    /// The group's members, not owned; members add and remove themselves.
    std::unique_ptr<AIThingReferenceList> Members;

    void HashFields(AIWorldHasher& h) const override;
};
