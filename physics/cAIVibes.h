#pragma once
// Vibes: one-tick things that carry a sound number to a place.

#include <cstdint>

#include "world/cAIThings.h"

/// The sound numbers a vibe carries; the window's sound file table is indexed by them. Named
/// for what the world makes them for, else for their file.
enum AISound : int32_t {
    sndPing = 0,
    sndFire = 1,
    sndQuake = 2,
    sndRain = 3,
    sndNightingale = 4, ///< a bird now and then
    sndWaterDrop = 5,   ///< a tree lets an apple fall
    sndAccessDenied = 6,
    sndShutdown = 7,
    sndCricket = 8,
    sndCrunch = 9,   ///< something is eaten
    sndExplode = 10, ///< played by the window when it mirrors an explosion
    sndForest = 11,  ///< a tree now and then
    sndHawk = 12,    ///< a hawk's cry
    sndLion = 13,    ///< a tyrannosaur's roar
    sndNightingale2 = 14,
    sndOhhh = 15,
    sndPigeon = 16,  ///< a bird is hurt or starving
    sndSparrow = 17, ///< a bird takes off
    sndKick = 18,    ///< a creature kicks
    sndHand = 19,    ///< a creature picks up or drops
    sndShot = 20,    ///< a weapon is fired
    sndWhoDaMan = 21,
    sndSuperior = 22,
    sndGoal = 23, ///< a net scores
    SoundCount = 24
};

/// Made only by AIThing::EmitVibe; the front end plays SoundIndex where the vibe stands when it
/// mirrors the new vibe. Freed only by PurgeDeparted.
class AIVibe : public AIThing {
public:
    explicit AIVibe(AIThingList* owner);

    int32_t SoundIndex = 0; ///< index into the sound list
    int32_t Lifetime = 0;   ///< the Age at which the vibe takes itself out of the world
    int32_t Style = 0;

    /// Age + 1; Remove once Age has reached Lifetime.
    void Act() override;

    void HashFields(AIWorldHasher& h) const override;
};
