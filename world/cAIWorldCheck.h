#pragma once
// Whole-world checks and the world's digest, for tests, debug builds and questrel-sim.

#include <cstdint>
#include <string>

/// Accumulates a 64-bit digest of values fed in order. Floats go in by bit pattern.
class AIWorldHasher {
public:
    void Add(int32_t value);
    void Add(int64_t value);
    void Add(uint64_t value);
    void Add(float value);
    void Add(bool value);
    void Add(const std::string& value);
    uint64_t Value() const;

private:
    void AddBytes(const void* data, size_t size);
    uint64_t State = 0xcbf29ce484222325ull;
};

/// Empty when the between-tick invariants hold, else a description of the first broken one:
/// sub-lists hold only members of the thing list, every member is in Present or Departed,
/// Departed holds only things out of the world, Counts match Present and stay within the
/// limits, and no link, attachment or holder names a thing that is not in the thing list.
/// Needs TheEnvironment; an absent environment is reported, not crashed on.
std::string ValidateWorld();
/// Digest of every thing in thing-list order (kind, id, age, InWorld, position, own fields),
/// the tick count and the gravity. 0 when there is no environment.
uint64_t WorldHash();
