// The weapon's four firing modes and the ball's uses.
#include "physics/cAITool.h"

#include <numbers>

#include "physics/cAIExplosions.h"
#include "physics/cAIVibes.h"
#include "world/cAIEnvironment.h"
#include "world/cAIRandom.h"
#include "world/cAIWorldCheck.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

AIThingList& Things() { return *TheEnvironment->ThingList; }

float GravityDH() { return Gravity != nullptr ? Gravity->DH : 0.0f; }

void SetCharge(AIBomb& bomb, int32_t fuse, int32_t style, float strength, float decay, float radius)
{
    bomb.FuseTime = fuse;
    bomb.Style = style;
    bomb.Strength = strength;
    bomb.Decay = decay;
    bomb.Radius = radius;
}

// A style-10 bomb vanishes at its fuse without exploding: the bullet does its work by hitting
// solids on its way.
void FireBullet(AIThing& weapon)
{
    auto* bullet = static_cast<AIBomb*>(Things().CreateThing(tkBomb));
    if (bullet == nullptr) return;
    weapon.EmitVibe(sndShot, 1);
    const AIPosition& w = *weapon.Position;
    AIPosition& p = *bullet->Position;
    p.CopyFrom(w);
    p.SetShape(false, 2.0f, 0.075f, 0.075f, 0.075f);
    p.SetH(p.H + w.SizeH / 2);
    p.Velocity->Assign(*w.Velocity);
    const float yaw = w.Direction - 0.025f + 0.05f * Random();
    // The stronger the gravity, the higher the bullet is aimed.
    const float pitch = -5 * GravityDH();
    const float magnitude = 1.5f + 0.1f * Random();
    p.Velocity->AddPolar(yaw, pitch, magnitude);
    SetCharge(*bullet, 24, 10, 0.0005f, 0.0005f, 2);
}

// The casing pops out to the right (higher headings), within an eighth turn either way; style 9
// vanishes without exploding.
void EjectCasing(AIThing& weapon)
{
    auto* casing = static_cast<AIBomb*>(Things().CreateThing(tkBomb));
    if (casing == nullptr) return;
    const AIPosition& w = *weapon.Position;
    AIPosition& p = *casing->Position;
    p.CopyFrom(w);
    p.SetShape(false, 0.25f, 0.1f, 0.1f, 0.1f);
    p.SetH(p.H + w.SizeH / 2);
    p.Velocity->Assign(*w.Velocity);
    const float yaw = w.Direction + Pi / 2 + (Random() - 0.5f) * (Pi / 4);
    const float pitch = 0.5f + 0.05f * Random();
    const float magnitude = 0.02f + 0.1f * Random();
    p.Velocity->AddPolar(yaw, pitch, magnitude);
    p.Velocity->DH += 0.15f;
    SetCharge(*casing, 128, 9, 0.0005f, 0.0001f, 0);
}

// A small explosion that travels: it pushes, hurts and sets off bombs within 1 as it goes.
void FireBolt(AIThing& weapon)
{
    auto* bolt = static_cast<AIExplosion*>(Things().CreateThing(tkExplosion));
    if (bolt == nullptr) return;
    const AIPosition& w = *weapon.Position;
    AIPosition& p = *bolt->Position;
    p.CopyFrom(w);
    bolt->Strength = 0.01f;
    bolt->Style = 8;
    bolt->Decay = 0.0001f;
    bolt->Radius = 1;
    p.SetShape(false, 1, 1, 1, 1);
    p.Velocity->AddHorizontal(w.Direction, 1.5f);
}

// The grenade and the heavy bomb are lobbed by a force, which their mass divides at their
// first motion step.
void Lob(AIThing& weapon, bool heavy)
{
    auto* bomb = static_cast<AIBomb*>(Things().CreateThing(tkBomb));
    if (bomb == nullptr) return;
    const AIPosition& w = *weapon.Position;
    AIPosition& p = *bomb->Position;
    p.CopyFrom(w);
    if (heavy) p.SetShape(false, 10, 1.5f, 1.5f, 1.5f);
    p.SetH(p.H + w.SizeH / 2);
    p.Velocity->Assign(*w.Velocity);
    const float yaw = w.Direction - 0.125f + 0.25f * Random();
    p.AppliedForce->SetPolar(yaw, 0.3f, heavy ? 5.0f : 1.0f);
    if (heavy)
        SetCharge(*bomb, 256, 0, 100000, 500, 100);
    else
        SetCharge(*bomb, 160, 0, 0.15f, 0.025f, 25);
}

} // namespace

AITool::AITool(AIThingList* owner) : AIThing(owner) {}

void AITool::HashFields(AIWorldHasher& h) const
{
    AIThing::HashFields(h);
    h.Add(ReadyAt);
}

AIWeapon::AIWeapon(AIThingList* owner) : AITool(owner) {}

void AIWeapon::Use(int32_t mode)
{
    if (ReadyAt > Age) return;
    // The cooldown starts even when the world had no room for the projectile.
    switch (mode) {
    case 0:
        FireBullet(*this);
        EjectCasing(*this);
        ReadyAt = Age + 6;
        break;
    case 1:
        FireBolt(*this);
        ReadyAt = Age + 16;
        break;
    case 2:
        Lob(*this, false);
        ReadyAt = Age + 16;
        break;
    case 3:
        Lob(*this, true);
        ReadyAt = Age + 32;
        break;
    default: break;
    }
}

AIBall::AIBall(AIThingList* owner) : AITool(owner) {}

void AIBall::Use(int32_t mode)
{
    switch (mode) {
    case 0: Position->Grow(0.01f); break;
    case 1:
        if (Position->SizeX > 0.25f) Position->Shrink(0.05f);
        break;
    case 2: Remove(); break;
    default: break;
    }
}
