#include "physics/cAIExplosions.h"

#include "world/cAIWorldCheck.h"

AIExplosion::AIExplosion(AIThingList* owner) : AIThing(owner) {}

void AIExplosion::HashFields(AIWorldHasher& h) const {
    AIThing::HashFields(h);
    h.Add(Style);
    h.Add(Strength);
    h.Add(Decay);
    h.Add(Radius);
}

AIBomb::AIBomb(AIThingList* owner) : AIThing(owner) {}

void AIBomb::HashFields(AIWorldHasher& h) const {
    AIThing::HashFields(h);
    h.Add(FuseTime);
    h.Add(Style);
    h.Add(Strength);
    h.Add(Decay);
    h.Add(Radius);
}
