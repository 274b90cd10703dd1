#pragma once
// The world's one random generator. Every draw of the world goes through it, so a
// seeded run repeats exactly on every machine.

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
