#include "frontend/fClockPace.h"

#include <algorithm>
#include <utility>

TClockPace::TClockPace(TNow now) : Now(std::move(now)) {}

void TClockPace::Start(int64_t intervalMs)
{
    IntervalNs = std::max<int64_t>(1, intervalMs) * 1'000'000;
    DueNs = Now() + IntervalNs;
    BehindSinceNs = -1;
}

int TClockPace::RunDue(const std::function<void()>& step)
{
    const int64_t start = Now();
    int64_t now = start;
    int ran = 0;
    while (DueNs <= now + std::min(EarlyNs, IntervalNs / 2)) {
        if (now - start >= MaxBusyNs) {
            // More is owed than an event may run: the world cannot keep up. The debt is let go,
            // and the next step falls due at once, so that it runs as fast as it can.
            DueNs = now;
            BehindSinceNs = now;
            break;
        }
        step();
        ++ran;
        DueNs += IntervalNs;
        now = Now();
    }
    return ran;
}

bool TClockPace::Behind() const { return BehindSinceNs >= 0 && Now() - BehindSinceNs < 1'000'000'000; }
