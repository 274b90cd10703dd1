#pragma once
// The kind table: the kind codes, their names and limits. What knows every kind lives in
// cAIKinds.cpp beside these tables: the thing list's factory (AIThingList::Construct), the
// clearance climb of a new brick and the squads' plans. Adding a kind is its class, its code
// here and one row in each table and switch of cAIKinds.cpp (and the window's rows for its
// model and sound).

#include <cstdint>

class AIThing;
class AIThingList;

using ThingKind = int32_t;

constexpr ThingKind tkBall = 0;
constexpr ThingKind tkQuestrelBot = 1;
constexpr ThingKind tkApple = 2;
constexpr ThingKind tkBird = 3;
constexpr ThingKind tkFlock = 4;
// Kind 5 has no name and no factory; it is never created.
constexpr ThingKind tkGlobalBot = 6;
constexpr ThingKind tkAppleTree = 7;
constexpr ThingKind tkBrick = 8;
constexpr ThingKind tkExplosion = 9;
constexpr ThingKind tkBomb = 10;
constexpr ThingKind tkNet = 11;
constexpr ThingKind tkCrab = 12;
constexpr ThingKind tkHawk = 13;
constexpr ThingKind tkGrazer = 14;
constexpr ThingKind tkTrex = 15;
constexpr ThingKind tkVibe = 16;
constexpr ThingKind tkWeapon = 17;
constexpr ThingKind tkLastKind = tkWeapon;
constexpr int32_t KindSlots = 32;

/// The kind's name without the tk prefix, in small letters ("ball", "brick", "appletree"...); "" for kind 5
/// and kinds outside 0 .. 17.
const char* KindName(ThingKind kind);
/// How many things of the kind a new world allows at once; 0 for kind 5 and kinds outside 0 .. 17.
int32_t KindLimit(ThingKind kind);
/// True for the kinds AIThingList::CreateThing can make: 0 .. 17 but 5.
bool HasFactory(ThingKind kind);
/// The kind's object just as its constructor leaves it (Kind set), in no list and owned by the
/// caller; null for kinds without a factory. For a reader that sets every field itself. The
/// constructors that join or found a squad or a flock still look for one in Present and may
/// make one, which the caller prevents (an empty Present and every limit at 0 do).
AIThing* MakeBlankThing(ThingKind kind, AIThingList* list);
