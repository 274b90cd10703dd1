// Index: kind names and limits - the blank objects - the factory - the clearance climb - the
// squads' plans.
// Everything that knows every kind of thing lives here; adding a kind is its class and one
// row in each table and switch below.

#include "world/cAIKinds.h"

#include <cmath>

#include "life/cAIBird.h"
#include "life/cAIBot.h"
#include "life/cAICrab.h"
#include "life/cAICreature.h"
#include "life/cAIGrazer.h"
#include "life/cAIHawk.h"
#include "life/cAIQuestrel.h"
#include "life/cAITrees.h"
#include "life/cAITrex.h"
#include "physics/cAIBrick.h"
#include "physics/cAIExplosions.h"
#include "physics/cAITool.h"
#include "physics/cAIVibes.h"
#include "world/cAIRandom.h"
#include "world/cAIReferenceLists.h"

namespace {
constexpr double Pi = 3.141592653589793;
// ClimbClear tests against this before each step, so a brick can end slightly above it: from 5 in
// steps of 2 it passes 1023 and stops at 1025.
constexpr float Ceiling = 1024.0f;

// Indexed by kind code, so the entry at place 5 keeps the later names on their codes. The size
// follows the entries while the lookups check against tkLastKind, so a new last kind needs its row
// here and in KindLimits, or a lookup would read past the end.
const char* const KindNames[]
    = {"ball",      "questrelbot", "apple", "bird", "flock", "",       "globalbot", "appletree", "brick",
       "explosion", "bomb",        "net",   "crab", "hawk",  "grazer", "trex",      "vibe",      "weapon"};

const int32_t KindLimits[] = {32, 16, 64, 256, 12, 0, 4, 128, 256, 32, 64, 4, 32, 8, 64, 8, 64, 16};
} // namespace

// --- names and limits

bool HasFactory(ThingKind kind) { return kind >= 0 && kind <= tkLastKind && kind != 5; }

const char* KindName(ThingKind kind) { return HasFactory(kind) ? KindNames[kind] : ""; }

int32_t KindLimit(ThingKind kind) { return kind >= 0 && kind <= tkLastKind ? KindLimits[kind] : 0; }

// --- the blank objects

AIThing* MakeBlankThing(ThingKind kind, AIThingList* list)
{
    AIThing* thing = nullptr;
    // The cases have to cover the same kinds as HasFactory and the switch in Construct. Unlike
    // Construct, this function sets no place or shape and does not call Enter.
    switch (kind) {
    case tkBall: thing = new AIBall(list); break;
    case tkQuestrelBot: thing = new AIQuestrel(list); break;
    case tkApple: thing = new AIFruit(list); break;
    case tkBird: thing = new AIBird(list); break;
    case tkFlock: thing = new AIFlock(list); break;
    case tkGlobalBot: thing = new AIGlobalBot(list); break;
    case tkAppleTree: thing = new AITree(list); break;
    case tkBrick: thing = new AIBrick(list); break;
    case tkExplosion: thing = new AIExplosion(list); break;
    case tkBomb: thing = new AIBomb(list); break;
    case tkNet: thing = new AINet(list); break;
    case tkCrab: thing = new AICrab(list); break;
    case tkHawk: thing = new AIHawk(list); break;
    case tkGrazer: thing = new AIGrazer(list); break;
    case tkTrex: thing = new AITrex(list); break;
    case tkVibe: thing = new AIVibe(list); break;
    case tkWeapon: thing = new AIWeapon(list); break;
    // Leaves before Kind is written below, which would otherwise go through a null pointer.
    default: return nullptr;
    }
    thing->Kind = kind;
    return thing;
}

// --- the factory

// Each factory draws its random start values in the order written: X before Y before H.
AIThing* AIThingList::Construct(ThingKind kind)
{
    AIThing* thing = nullptr;
    switch (kind) {
    case tkBall: {
        thing = new AIBall(this);
        thing->Kind = kind;
        // Whole numbers: x and y fall in -10 .. 9 and h in 3 .. 7. The draws stay in statements of
        // their own because C++ leaves the evaluation order of call arguments open; inside the
        // SetLocation call they could give a seeded run different places on different compilers.
        float x = static_cast<float>(Random(20) - 10);
        float y = static_cast<float>(Random(20) - 10);
        float h = static_cast<float>(Random(5) + 3);
        thing->Position->SetLocation(x, y, h);
        float fx = 0.1f * Random() - 0.05f;
        float fy = 0.1f * Random() - 0.05f;
        thing->Position->AppliedForce->AddComponents(fx, fy, 0.15f);
        thing->Position->SetShape(false, 0.5f, 0.5f, 0.5f, 0.5f);
        break;
    }
    case tkQuestrelBot: {
        thing = new AIQuestrel(this);
        thing->Kind = kind;
        float x = static_cast<float>(Random(5));
        float y = static_cast<float>(Random(5));
        thing->Position->SetLocation(x, y, 0);
        thing->Position->SetShape(false, 2, 0.4f, 0.4f, 1);
        break;
    }
    case tkApple: {
        auto* apple = new AIFruit(this);
        thing = apple;
        thing->Kind = kind;
        float x = 10 * Random();
        float y = 10 * Random();
        thing->Position->SetLocation(x, y, 5);
        thing->Position->SetShape(true, 0.5f, 0.1f, 0.1f, 0.1f);
        apple->Health = 512;
        break;
    }
    case tkBird:
    case tkCrab:
    case tkHawk:
    case tkGrazer:
    case tkTrex: {
        if (kind == tkBird)
            thing = new AIBird(this);
        else if (kind == tkCrab)
            thing = new AICrab(this);
        else if (kind == tkHawk)
            thing = new AIHawk(this);
        else if (kind == tkGrazer)
            thing = new AIGrazer(this);
        else
            thing = new AITrex(this);
        thing->Kind = kind;
        float x = 10 * Random();
        // The minus sign puts these creatures between y = -10 and 0, across the x axis from the
        // apples, whose y runs from 0 to 10.
        float y = -10 * Random();
        thing->Position->SetLocation(x, y, 5);
        if (kind == tkBird || kind == tkCrab)
            thing->Position->SetShape(true, 1, 0.3f, 0.3f, 0.2f);
        else
            thing->Position->SetShape(true, 1, 0.75f, 0.75f, 0.4f);
        break;
    }
    case tkFlock: {
        thing = new AIFlock(this);
        thing->Kind = kind;
        float x = 10 * Random();
        float y = 10 * Random();
        thing->Position->SetLocation(x, y, 5);
        break;
    }
    case tkGlobalBot: {
        thing = new AIGlobalBot(this);
        thing->Kind = kind;
        float x = static_cast<float>(Random(5));
        float y = static_cast<float>(Random(5));
        thing->Position->SetLocation(x, y, 0);
        break;
    }
    case tkAppleTree: {
        thing = new AITree(this);
        thing->Kind = kind;
        // Spreads trees over x from -16 to 16 and y from 0 to 18: draws of 0.25 and 0.5 give (2 -
        // 4) * 4 = -8 and 0.5 * 6 * 3 = 9.
        float x = (8 * Random() - 4) * 4;
        float y = Random() * 6 * 3;
        thing->Position->SetLocation(x, y, 5);
        thing->Position->SetShape(true, 4, 0.5f, 0.5f, 1);
        break;
    }
    case tkBrick: {
        thing = new AIBrick(this);
        thing->Kind = kind;
        // Random(2) answers 0 or 1, so x lands between 5 and 9 or 30 and 34, and y between 5 and 9
        // or -20 and -16: four separate patches. Draws of 1, 0.5, 0 and 0.25 give x = 25 + 2 + 5 =
        // 32 and y = 1 + 5 - 0 = 6.
        float x = static_cast<float>(25 * Random(2));
        x = x + 4 * Random() + 5;
        float yShift = static_cast<float>(25 * Random(2));
        float y = 4 * Random() + 5 - yShift;
        thing->Position->SetLocation(x, y, 5);
        thing->Position->SetShape(true, 5, 2, 2, 2);
        // Has to follow SetShape, so that the volume is that of the sizes just given.
        thing->Position->Mass = thing->Position->Volume();
        // Has to come before the brick is listed in Present: AnyOfKindWithin does not skip the
        // asker, so a listed brick would find itself at distance 0 and climb to the ceiling.
        ClimbClear(thing);
        break;
    }
    case tkExplosion: {
        auto* explosion = new AIExplosion(this);
        thing = explosion;
        thing->Kind = kind;
        explosion->Style = 0;
        explosion->Strength = 0.5f;
        explosion->Decay = 0.1f;
        explosion->Radius = 25;
        break;
    }
    case tkBomb: {
        auto* bomb = new AIBomb(this);
        thing = bomb;
        thing->Kind = kind;
        thing->Position->SetShape(false, 2, 0.25f, 0.25f, 0.3f);
        bomb->FuseTime = 128;
        bomb->Style = 0;
        bomb->Strength = 0.175f;
        bomb->Decay = 0.025f;
        bomb->Radius = 25;
        break;
    }
    case tkNet: {
        auto* net = new AINet(this);
        thing = net;
        thing->Kind = kind;
        // The count of nets before this one picks its side: the first stands at (50, 0).
        thing->Position->SetLocation(0, 0, 0);
        // Each net already counted turns the direction by half a circle: the second goes to about
        // (-50, 0), the third back to the first one's side.
        thing->Position->MoveInDirection(static_cast<float>(Counts[tkNet] * Pi), 50);
        thing->Position->SetShape(true, 100, 3, 3, 3);
        net->CatchRadius = 3.0f;
        break;
    }
    case tkVibe: {
        thing = new AIVibe(this);
        thing->Kind = kind;
        thing->Position->SetLocation(0, 0, 0);
        thing->Position->SetShape(false, 100000, 0, 0, 0);
        break;
    }
    case tkWeapon: {
        thing = new AIWeapon(this);
        thing->Kind = kind;
        float x = static_cast<float>(Random(20) - 10);
        float y = static_cast<float>(Random(20) - 10);
        float h = static_cast<float>(Random(5) + 3);
        thing->Position->SetLocation(x, y, h);
        float fx = Random() - 0.5f;
        float fy = Random() - 0.5f;
        thing->Position->AppliedForce->SetComponents(fx, fy, 0);
        thing->Position->SetShape(false, 0.5f, 2, 2, 0.5f);
        break;
    }
    default: return nullptr;
    }
    // Comes last, so that Enter receives a thing whose Kind and start values are already set.
    Enter(thing);
    return thing;
}

// --- the clearance climb

// A new brick climbs by 2 while it overlaps a solid or has a brick near it, so that it is
// dropped onto what stands there. At the ceiling it can climb no more and stays.
void AIThingList::ClimbClear(AIThing* brick)
{
    AIPosition& p = *brick->Position;
    for (;;) {
        // The reach for a 2 by 2 by 2 brick is 2 * (2 + 2 + 2) = 12, and 12 itself still counts as
        // near. With a lone brick straight below at height 1, a start at 5 gives distances 4, 6,
        // 8, 10 and 12, so the climb ends at 15. The test is repeated after each step because p
        // refers to the brick's own position.
        bool blocked = p.OverlapsAnySolid() || Present->AnyOfKindWithin(tkBrick, p, 2 * (p.SizeX + p.SizeY + p.SizeH));
        if (!blocked || p.H >= Ceiling) return;
        p.SetH(p.H + 2);
    }
}

// --- the squads' plans

void AIThingList::AbandonSquadPlans()
{
    for (int32_t i = 0; i < Count(); ++i) {
        AIThing* t = Thing(i);
        // The comparison comes first so that the cast runs only for this kind. The cast gives null
        // for an object that carries the kind without being an AIGlobalBot, and that one is passed
        // over.
        if (t->Kind != tkGlobalBot) continue;
        if (auto* squad = dynamic_cast<AIGlobalBot*>(t)) squad->AbandonPlans();
    }
}
