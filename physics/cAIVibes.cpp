/*
 * Ages vibes out of the world and feeds their fields into its hash.
 */
#include "physics/cAIVibes.h"

#include "world/cAIWorldCheck.h"

AIVibe::AIVibe(AIThingList* owner) : AIThing(owner) {}

void AIVibe::Act() {
    AIThing::Act();
    // With >=, a Lifetime left at 0 still expires.
    if (Age >= Lifetime) Remove();
}

void AIVibe::HashFields(AIWorldHasher& h) const {
    AIThing::HashFields(h);
    h.Add(SoundIndex);
    h.Add(Lifetime);
    h.Add(Style);
}
