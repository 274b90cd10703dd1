#pragma once
// The clock's pace: which frame steps a timer event owes. The timer of the window wakes about
// once per interval, but a repaint can hold the thread for longer than that; each event runs
// every step that fell due since the last one, as read on a steady clock, so that the world keeps
// the pace the speed bar sets. The steps run one after another, whole and in order, exactly as
// one step per event would run them. An event runs steps for at most MaxBusyNs, so that the
// window keeps answering: a world that cannot keep the pace then runs as fast as it can, the
// steps still owed are let go, and Behind says so for a second.
//
// The clock is given as a function, so that tests drive the pace with a clock of their own.

#include <cstdint>
#include <functional>

class TClockPace {
public:
    /// Nanoseconds of a steady clock.
    using TNow = std::function<int64_t()>;

    explicit TClockPace(TNow now);

    /// Time starts, or the interval changes: the next step falls due one interval from now.
    void Start(int64_t intervalMs);
    /// Runs every step due by now, each by calling step, for at most MaxBusyNs. Returns how
    /// many ran.
    int RunDue(const std::function<void()>& step);
    /// True when an event has had to let owed steps go within the last second.
    bool Behind() const;

    static constexpr int64_t MaxBusyNs = 50'000'000;
    /// A step due this little after now runs now: a timer that wakes a little early must not
    /// leave its step to the next event.
    static constexpr int64_t EarlyNs = 500'000;

private:
    TNow Now;
    int64_t IntervalNs = 16'000'000;
    int64_t DueNs = 0;
    int64_t BehindSinceNs = -1;  ///< when owed steps were last let go; -1: never
};
