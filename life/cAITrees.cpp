#include "life/cAITrees.h"

#include <numbers>

#include "physics/cAIVibes.h"
#include "world/cAIEnvironment.h"
#include "world/cAIRandom.h"
#include "world/cAIWorldCheck.h"

AIPlant::AIPlant(AIThingList* owner) : AILivingThing(owner) {}

AITree::AITree(AIThingList* owner) : AIPlant(owner)
{
    Growth = Random(10000);
    FruitCountdown = 256;
    Health = 512;
}

void AITree::Use(int32_t /*action*/) { DropFruit(); }

void AITree::Act()
{
    AIPlant::Act();
    if (IsDead()) return;
    if (Growth < 20000 && Age % 8 == 0) Growth += 1;
    FruitCountdown -= 1;
    if (FruitCountdown <= 0) DropFruit();
    // A living tree never starves; only blasts take its Health.
    Health += 1;
}

void AITree::DropFruit()
{
    if (Random(64) == 0) EmitVibe(sndForest, 1);
    AIThing* made = TheEnvironment->ThingList->CreateThing(tkApple);
    if (auto* apple = dynamic_cast<AIFruit*>(made)) {
        EmitVibe(sndWaterDrop, 1);
        AIPosition& at = *apple->Position;
        at.CopyFrom(*Position);
        // An older tree hangs its apples higher: up to 7.5 above its foot.
        at.SetH(static_cast<float>(Growth * 0.0005 * 0.75 + Position->H));
        const float yaw = Random() * static_cast<float>(2 * std::numbers::pi);
        const float pitch = Random() * 0.2f + 0.1f;
        const float magnitude = Random() * 0.1f + 0.01f;
        at.AppliedForce->SetPolar(yaw, pitch, magnitude);
        const int32_t q = Growth / 4;
        apple->Health = q + Random(q);
        apple->Timer = 128;
    }
    FruitCountdown = Random(128) + 64;
}

void AITree::HashFields(AIWorldHasher& h) const
{
    AIPlant::HashFields(h);
    h.Add(Growth);
    h.Add(FruitCountdown);
}

AIFruit::AIFruit(AIThingList* owner) : AIPlant(owner) { Health = 512; }

void AIFruit::Act()
{
    AIPlant::Act();
    // Rotting: a second point a tick, and an apple never lies dead.
    Health -= 1;
    if (Health <= 0) Remove();
}
