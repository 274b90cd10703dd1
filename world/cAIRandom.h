#pragma once
// The world's one random generator. Every draw of the world goes through it, so a
// seeded run repeats exactly on every machine.
//
// The window's mirror draws from it too: a new ball's material, a new brick's colour and the
// turns of a new apple, tree and bomb are picked from it when the thing is first mirrored,
// between ticks, so that a seeded window session looks the same every time it is run. A window session therefore draws more than a headless run of the same seed; anything
// that must replay a window session without a window makes those same draws in the same
// place. Nothing else outside the world (views, files, sound) may draw from it.

#include <cstdint>

/// Restarts the generator from the seed. The reality seeds it from the clock when it is made.
void SeedRandom(uint64_t seed);
/// A uniform integer in 0 .. n - 1; 0 when n <= 0. Every call is one draw, whatever n is.
int32_t Random(int32_t n);
/// A uniform real in [0, 1), a multiple of 2^-24 so that it is exact in a float.
float Random();
/// The generator's whole state, so that a saved world draws on exactly where it stopped.
uint64_t RandomState();
/// Puts back a state that RandomState gave.
void SetRandomState(uint64_t state);
