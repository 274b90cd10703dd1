#include "world/cAIFullWorld.h"

#include "world/cAIWorld.h"

namespace {

// A spot anywhere on the land, a little inside the walls. X is drawn before Y.
void Scatter(AIThing& thing, float margin, float h) {
    const float span = 250 - 2 * margin;
    const float x = -125 + margin + span * Random();
    const float y = -125 + margin + span * Random();
    thing.Position->SetLocation(x, y, h);
}

void Fill(AIThingList& list, ThingKind kind, float margin, bool keepHeight) {
    while (AIThing* t = list.CreateThing(kind)) Scatter(*t, margin, keepHeight ? t->Position->H : 0);
}

}  // namespace

void BuildFullWorld(AIReality& reality, uint64_t seed) {
    SeedRandom(seed);
    AIEnvironment& env = *reality.Environment;
    AIThingList& list = *env.ThingList;

    // The bots stay where their factory puts them, by the middle of the pitch, between the nets
    // their squads made: they play ball from the first tick.
    while (list.CreateThing(tkQuestrelBot)) {
    }
    while (list.CreateThing(tkNet)) {
    }

    // Castles in three corners of the field, then heaps dropped by the brick factory, then as
    // many single bricks as the limit still allows.
    env.BuildCastle(4, -90, 60, 2);
    env.BuildCastle(4, 70, -100, 2);
    env.BuildCastle(4, -100, -90, 2);
    PlaceBrickHeap(list);
    while (AIThing* brick = list.CreateThing(tkBrick)) {
        Scatter(*brick, 10, 0);
        brick->Position->SetH(brick->Position->H + 20);
    }

    Fill(list, tkAppleTree, 5, true);
    Fill(list, tkApple, 5, true);
    Fill(list, tkBird, 5, true);
    Fill(list, tkCrab, 5, false);
    Fill(list, tkHawk, 5, true);
    Fill(list, tkGrazer, 5, false);
    Fill(list, tkTrex, 5, false);
    Fill(list, tkBall, 5, true);
    Fill(list, tkWeapon, 5, false);
    while (auto* bomb = dynamic_cast<AIBomb*>(list.CreateThing(tkBomb))) {
        Scatter(*bomb, 5, 0);
        bomb->FuseTime = FullWorldFuse;
    }
}
