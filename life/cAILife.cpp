#include "life/cAILife.h"

#include "world/cAIWorldCheck.h"

AILivingThing::AILivingThing(AIThingList* owner) : AIThing(owner) {}

void AILivingThing::Kill() { Health = 0; }

void AILivingThing::HashFields(AIWorldHasher& h) const {
    AIThing::HashFields(h);
    h.Add(Timer);
    h.Add(DeathTicks);
    h.Add(Health);
}

AILivingGroup::AILivingGroup(AIThingList* owner)
    : AIThing(owner), Members(std::make_unique<AIThingReferenceList>(this)) {}

void AILivingGroup::HashFields(AIWorldHasher& h) const {
    AIThing::HashFields(h);
    h.Add(Members->Count());
    for (int32_t i = 0; i < Members->Count(); ++i) h.Add(Members->Thing(i)->Id);
}
