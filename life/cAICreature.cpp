// Creatures: the hand, the focus and the shared repertoire.
//
//   1. construction and destruction
//   2. the hand: TryGrab, Grab, Drop, GiveTo, Give, BonkThing, Bonk, Feed, UseHeld, Use
//   3. kicks (one cooldown for all four): KickThing, Kick, KickTowards, KickReturn; Throw
//   4. SeekApple
#include "life/cAICreature.h"

#include <algorithm>

#include "physics/cAIVibes.h"
#include "world/cAIEnvironment.h"
#include "world/cAIRandom.h"
#include "world/cAIReferenceLists.h"
#include "world/cAIWorldCheck.h"

namespace {

constexpr int32_t KickCooldown = 8;

const AIThingReferenceList& PresentThings() { return *TheEnvironment->ThingList->Present; }

} // namespace

// 1. construction and destruction ------------------------------------------------------

AICreature::AICreature(AIThingList* owner) : AILivingThing(owner)
{
    Holding = TheEnvironment->Attachments->NewAttachment(this);
    Focus = TheEnvironment->Links->NewLinkFrom(this);
}

AICreature::~AICreature()
{
    // The environment frees its things before its link containers, so both are still there.
    if (TheEnvironment != nullptr) {
        Holding->Release();
        TheEnvironment->Attachments->Remove(Holding);
        TheEnvironment->Links->Remove(Focus);
    }
    Holding = nullptr;
    Focus = nullptr;
}

AIThing* AICreature::HeldThing() const { return Holding->TargetThing(); }

AIThing* AICreature::FocusThing() const { return Focus->TargetThing(); }

// 2. the hand ----------------------------------------------------------------------------

bool AICreature::CarriedBy(const AIThing* thing) const
{
    // Each creature holds one thing, so the line up from here is a chain; the bound only guards
    // against a ring that some other path might have closed.
    const AIBaseObject* holder = Position->Holder;
    for (int32_t steps = 0; holder != nullptr && steps < 1100; ++steps) {
        if (holder == thing) return true;
        const auto* carrier = dynamic_cast<const AIThing*>(holder);
        holder = carrier != nullptr ? carrier->Position->Holder : nullptr;
    }
    return false;
}

void AICreature::TryGrab(AIThing* thing)
{
    if (thing == nullptr || Holding->IsLinked()) return;
    // Nobody takes up its own holder, nor itself, nor anyone further up the line of those that
    // carry it: a ring of carriers would be carried in front of one another and climb away for
    // ever.
    if (thing == this || CarriedBy(thing)) return;
    if (thing->Position->Held) return;
    if (Position->Distance(*thing->Position) >= 1.5f) return;
    Holding->Hold(thing);
    EmitVibe(sndHand, 1);
}

void AICreature::Grab()
{
    if (Holding->IsLinked()) return;
    // The search reaches farther than the grasp: a thing between the two is chosen and refused.
    if (AIThing* nearest = PresentThings().NearestThing(this, *Position, 2.5f)) TryGrab(nearest);
}

void AICreature::Drop()
{
    AIThing* held = HeldThing();
    if (held == nullptr) return;
    held->Position->Velocity->Assign(*Position->Velocity);
    held->Position->AppliedForce->AddHorizontal(Position->Direction, 0.05f);
    Holding->Release();
    EmitVibe(sndHand, 1);
}

void AICreature::GiveTo(AICreature* receiver)
{
    AIThing* held = HeldThing();
    if (held == nullptr) return;
    Holding->Release();
    EmitVibe(sndHand, 1);
    if (receiver != nullptr && !receiver->Holding->IsLinked()) receiver->TryGrab(held);
}

void AICreature::Give()
{
    AIThing* nearest = PresentThings().NearestThing(this, *Position, 2.5f);
    if (auto* receiver = dynamic_cast<AICreature*>(nearest)) GiveTo(receiver);
}

void AICreature::BonkThing(AIThing* thing)
{
    if (thing == nullptr || Position->Distance(*thing->Position) >= 1.5f) return;
    auto* other = dynamic_cast<AICreature*>(thing);
    if (other == nullptr) return;
    AIThing* loose = other->HeldThing();
    if (loose == nullptr) return;
    other->Holding->Release();
    const float dX = Random() * 0.2f - 0.1f;
    const float dY = Random() * 0.2f - 0.1f;
    const float dH = Random() * 0.2f;
    loose->Position->AppliedForce->AddComponents(dX, dY, dH);
}

void AICreature::Bonk()
{
    if (AIThing* nearest = PresentThings().NearestThing(this, *Position, 2.5f)) BonkThing(nearest);
}

bool AICreature::Feed(int32_t amount)
{
    auto* food = dynamic_cast<AILivingThing*>(HeldThing());
    if (food == nullptr) return false;
    Health += amount;
    food->Health -= amount;
    if (food->Health > 0) return false;
    // Removal cuts the holding link, so the hand is empty at once.
    food->Remove();
    return true;
}

void AICreature::UseHeld(int32_t mode)
{
    if (AIThing* held = HeldThing()) held->Use(mode);
}

void AICreature::Use(int32_t mode)
{
    switch (mode) {
    case 0: Grab(); break;
    case 1: UseHeld(0); break;
    case 2: Kick(0.25f); break;
    case 3: Drop(); break;
    case 4: Give(); break;
    default: break;
    }
}

// 3. kicks and the throw -----------------------------------------------------------------

void AICreature::KickThing(AIThing* thing, float strength)
{
    if (thing == nullptr || Age < NextKickAge) return;
    thing->Position->AppliedForce->AddPolar(Position->Direction, 0.5f, strength);
    thing->EmitVibe(sndKick, 1);
    NextKickAge = Age + KickCooldown;
}

void AICreature::Kick(float strength)
{
    if (Age < NextKickAge) return;
    AIThing* target = HeldThing();
    if (target != nullptr)
        Drop();
    else
        target = PresentThings().NearestThing(this, *Position, 2.0f);
    if (target != nullptr) KickThing(target, strength);
}

void AICreature::Throw()
{
    AIThing* held = HeldThing();
    if (held == nullptr) return;
    held->Position->AppliedForce->AddPolar(Position->Direction, 0.5f, 0.5f);
    Drop();
}

void AICreature::KickTowards(AIThing* thing, AIThing* target, float largest)
{
    if (thing == nullptr || target == nullptr || Age < NextKickAge) return;
    AIPosition& kicked = *thing->Position;
    kicked.FaceTowards(*target->Position);
    const float d = kicked.DistanceXY(*target->Position);
    // Far targets get a long, high lob; near ones a short, flat pass.
    const float divisor = d >= 5.0f ? 64.0f : 16.0f;
    float s = d / divisor;
    s = s + 0.01f * s * (0.75f * divisor);
    s = std::min(s, largest);
    const float gravityDH = Gravity != nullptr ? Gravity->DH : 0.0f;
    kicked.Velocity->DH = kicked.Velocity->DH + (divisor / -2.0f) * gravityDH;
    kicked.Velocity->AddHorizontal(kicked.Direction, s);
    thing->EmitVibe(sndKick, 1);
    NextKickAge = Age + KickCooldown;
}

void AICreature::KickReturn()
{
    if (Age < NextKickAge) return;
    AIThing* target = PresentThings().NearestOfKind(Kind, *Position, 200.0f);
    AIThing* thing = PresentThings().NearestThing(this, *Position, 2.0f);
    if (target == nullptr || thing == nullptr) return;
    if (Holding->IsLinked()) Drop();
    KickTowards(thing, target, 0.4f);
}

// 4. apples ------------------------------------------------------------------------------

void AICreature::SeekApple(float speed)
{
    if (Holding->IsLinked()) return;
    AIThing* apple = FocusThing();
    if (apple != nullptr && (apple->Position->Held || apple->Kind != tkApple)) {
        Focus->ClearTarget();
        apple = nullptr;
    }
    if (apple != nullptr) {
        Position->FaceTowards(*apple->Position);
        if (Position->Velocity->HorizontalMagnitude() < speed)
            Position->AppliedForce->AddHorizontal(Position->Direction, speed);
        if (Position->Distance(*apple->Position) < 1.5f) TryGrab(apple);
        return;
    }
    Focus->LinkTo(PresentThings().NearestFreeOfKind(tkApple, *Position, 200.0f));
}

void AICreature::HashFields(AIWorldHasher& h) const
{
    AILivingThing::HashFields(h);
    h.Add(Holding->TargetId);
    h.Add(Focus->TargetId);
    h.Add(NextKickAge);
    h.Add(Mood);
}
