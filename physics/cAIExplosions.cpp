/*
 * A bomb ages until its fuse is reached, leaves the world and passes its place and settings to a
 * new explosion. The explosion then acts on its surroundings each tick until its Strength is
 * spent. Blasts chain through FuseTime: an explosion only shortens the fuse, and the bomb goes off
 * in its own Act.
 */
#include "physics/cAIExplosions.h"

#include <ostream>

#include "world/cAIEnvironment.h"
#include "world/cAIReferenceLists.h"
#include "world/cAIWorldCheck.h"

namespace {
// Passed to HurtWithin on every tick of the blast, whatever its Strength.
constexpr int32_t BlastDamage = 32;
}

AIExplosion::AIExplosion(AIThingList* owner) : AIThing(owner) {}

void AIExplosion::Act() {
    AIThing::Act();
    const AIThingReferenceList& present = *TheEnvironment->ThingList->Present;
    TriggerNearestBomb();
    // The push does not depend on Strength; Strength only decides how long the blast lasts.
    present.BlastPush(*Position, Radius);
    present.HurtWithin(*Position, BlastDamage, Radius);
    Strength = Strength - Decay;
    // Strength 0.5 with Decay 0.25 lasts two ticks. The negated test also removes a blast whose
    // Strength is not a number.
    if (!(Strength > 0)) Remove();
}

void AIExplosion::TriggerNearestBomb() {
    AIThing* nearest = TheEnvironment->ThingList->Present->NearestOfKind(tkBomb, *Position, Radius);
    if (auto* bomb = dynamic_cast<AIBomb*>(nearest)) bomb->FuseTime = 0;
}

void AIExplosion::WriteToText(std::ostream& out) const {
    AIThing::WriteToText(out);
    out << Style << '\n';
    WriteTextReal(out, Strength);
    WriteTextReal(out, Decay);
}

bool AIExplosion::ReadFromText(std::istream& in) {
    if (!AIThing::ReadFromText(in)) return false;
    int32_t style = 0;
    float strength = 0;
    float decay = 0;
    // Read into locals first, so a failure here leaves all three fields as they were.
    if (!ReadTextInteger(in, style) || !ReadTextReal(in, strength) || !ReadTextReal(in, decay)) return false;
    Style = style;
    Strength = strength;
    Decay = decay;
    return true;
}

void AIExplosion::HashFields(AIWorldHasher& h) const {
    AIThing::HashFields(h);
    h.Add(Style);
    h.Add(Strength);
    h.Add(Decay);
    h.Add(Radius);
}

AIBomb::AIBomb(AIThingList* owner) : AIThing(owner) {}

void AIBomb::Act() {
    AIThing::Act();
    // Not an equality test, because a fuse can be cut below the current Age: at Age 41 a FuseTime
    // of 0 still fires.
    if (Age >= FuseTime) Detonate();
}

void AIBomb::Detonate() {
    // A bomb cleared away, or one already gone off but not yet freed, must not go off (again).
    if (!InWorld) return;
    Remove();
    // Tested after Remove, so these styles still leave the world.
    if (Style == 9 || Style == 10) return;
    auto* blast = static_cast<AIExplosion*>(TheEnvironment->ThingList->CreateThing(tkExplosion));
    if (blast == nullptr) return;
    blast->Position->CopyFrom(*Position);
    blast->Strength = Strength;
    blast->Style = Style;
    blast->Decay = Decay;
    blast->Radius = Radius;
}

void AIBomb::HashFields(AIWorldHasher& h) const {
    AIThing::HashFields(h);
    h.Add(FuseTime);
    h.Add(Style);
    h.Add(Strength);
    h.Add(Decay);
    h.Add(Radius);
}
