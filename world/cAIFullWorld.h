#pragma once
// The full world: every kind the world lets the user or the world itself place, each up to its
// limit, spread over the field from one seed. The heaviest world a run can hold; the simulator,
// the benchmarks and the tests all build it here so that they measure and compare the same one.

#include <cstdint>

class AIReality;

/// Seeds the random generator with the seed and fills the reality's world: the Questrel bots in
/// their two squads, the nets, trees, apples, birds (with their flock), crabs, hawks, grazers,
/// tyrannosaurs, bricks in castles and heaps, balls, bombs whose fuses outlast any run, and
/// weapons. Every thing is made by CreateThing; a kind already at its limit gets no more. Call
/// it between ticks, best on an empty world. Explosions and vibes are left to the world.
void BuildFullWorld(AIReality& reality, uint64_t seed);

/// The fuse of the full world's bombs: none goes off by itself within 2^31 ticks.
constexpr int32_t FullWorldFuse = INT32_MAX;
