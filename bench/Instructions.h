#pragma once
// Instructions counted instead of time. Under callgrind (scripts/instructions runs a benchmark so)
// a counted scope zeroes the count where it starts and writes it out under its name where it
// ends, with the number of repeats it spans; elsewhere it does nothing. The count is the same on
// a busy machine as on a quiet one, which a wall time is not.

#include <cstdint>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define QUESTREL_COUNTS_INSTRUCTIONS 1
#endif

class TCountedScope {
public:
    TCountedScope(std::string name, int64_t repeats) : Name(std::move(name)), Repeats(repeats)
    {
#ifdef QUESTREL_COUNTS_INSTRUCTIONS
        CALLGRIND_ZERO_STATS;
#endif
    }
    ~TCountedScope()
    {
#ifdef QUESTREL_COUNTS_INSTRUCTIONS
        // The name is read by scripts/instructions: "counted NAME per REPEATS".
        const std::string label = "counted " + Name + " per " + std::to_string(Repeats);
        CALLGRIND_DUMP_STATS_AT(label.c_str());
#endif
    }
    TCountedScope(const TCountedScope&) = delete;
    TCountedScope& operator=(const TCountedScope&) = delete;

private:
    std::string Name;
    int64_t Repeats;
};
