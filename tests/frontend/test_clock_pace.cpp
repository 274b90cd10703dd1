// The clock's pace, driven by a clock of the test's own: every step owed runs, in order, and an
// event that cannot catch up lets the rest go and says the world is behind.

#include "frontend/fClockPace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int64_t Ms = 1'000'000;

struct FakeClock {
    int64_t Now = 1000 * Ms;
    TClockPace Pace{[this] { return Now; }};
};

// Timer events at the given times (ms after the start), each running what it owes; the steps
// cost nothing. A repaint between events holds the thread for longer than an interval.
TEST(ClockPace, EachEventRunsTheStepsOwedSinceTheLast)
{
    struct Case {
        const char* name;
        int64_t intervalMs;
        std::vector<int64_t> eventsMs;
        std::vector<int> stepsPerEvent;
    };
    const Case cases[] = {
        {"on time", 16, {16, 32, 48}, {1, 1, 1}},
        {"a repaint of 40 ms", 16, {16, 56, 64}, {1, 2, 1}},
        {"woken a millisecond early", 16, {15, 31}, {0, 1}},
        {"at 1 ms behind a repaint of 25 ms", 1, {1, 26, 27}, {1, 25, 1}},
        {"an event before anything is due", 16, {5, 10}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        const int64_t start = clock.Now;
        clock.Pace.Start(c.intervalMs);
        for (size_t i = 0; i < c.eventsMs.size(); ++i) {
            clock.Now = start + c.eventsMs[i] * Ms;
            EXPECT_EQ(clock.Pace.RunDue([] {}), c.stepsPerEvent[i]) << "event " << i;
        }
        EXPECT_FALSE(clock.Pace.Behind());
    }
}

TEST(ClockPace, AStepDueWithinHalfAMillisecondRunsNow)
{
    FakeClock clock;
    clock.Pace.Start(16);
    clock.Now += 16 * Ms - Ms / 4;
    EXPECT_EQ(clock.Pace.RunDue([] {}), 1);
    clock.Now += 16 * Ms;  // the next is due a quarter of a millisecond after this
    EXPECT_EQ(clock.Pace.RunDue([] {}), 1);
}

// Steps of 2 ms at an interval of 1 ms: an event runs 50 ms of them and lets the rest go, the
// next event runs at once, and the world is behind until it has kept up for a second.
TEST(ClockPace, AWorldThatCannotKeepUpRunsAsFastAsItCanAndIsBehind)
{
    FakeClock clock;
    int64_t stepCost = 2 * Ms;
    auto step = [&] { clock.Now += stepCost; };
    clock.Pace.Start(1);
    clock.Now += Ms;
    EXPECT_EQ(clock.Pace.RunDue(step), 25);
    EXPECT_TRUE(clock.Pace.Behind());
    EXPECT_EQ(clock.Pace.RunDue(step), 25);  // owed at once, not after what was let go

    stepCost = Ms / 10;  // the world becomes quick: one step per interval again
    clock.Now += Ms;
    int ran = 0;
    for (int i = 0; i < 1200; ++i) {
        ran += clock.Pace.RunDue(step);
        clock.Now += Ms - stepCost;
    }
    EXPECT_NEAR(ran, 1200, 3);
    EXPECT_FALSE(clock.Pace.Behind());
}

TEST(ClockPace, TimeStoppedIsOwedNothing)
{
    FakeClock clock;
    clock.Pace.Start(16);
    clock.Now += 10'000 * Ms;  // stopped for ten seconds
    clock.Pace.Start(16);      // GO
    EXPECT_EQ(clock.Pace.RunDue([] {}), 0);
    clock.Now += 16 * Ms;
    EXPECT_EQ(clock.Pace.RunDue([] {}), 1);
}

}  // namespace
