#include "world/cAIRandom.h"

// A 32-bit permuted congruential generator (PCG XSH RR) on a 64-bit state: small,
// fast and the same on every compiler and library.
namespace {
constexpr uint64_t Multiplier = 6364136223846793005ull;
constexpr uint64_t Increment = 1442695040888963407ull;
uint64_t State = 0x853c49e6748fea9bull;

uint32_t Next32() {
    uint64_t old = State;
    State = old * Multiplier + Increment;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}
}  // namespace

void SeedRandom(uint64_t seed) {
    State = 0;
    Next32();
    State += seed;
    Next32();
}

int32_t Random(int32_t n) {
    // Every call is one draw, also one that can only answer 0, so that a search of a kind with
    // no member moves the sequence on as one with members does.
    const uint32_t drawn = Next32();
    if (n <= 0) return 0;
    return static_cast<int32_t>((static_cast<uint64_t>(drawn) * static_cast<uint64_t>(n)) >> 32);
}

float Random() { return static_cast<float>(Next32() >> 8) * (1.0f / 16777216.0f); }

uint64_t RandomState() { return State; }

void SetRandomState(uint64_t state) { State = state; }
