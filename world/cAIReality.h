#pragma once
// The root of the world: the tick count, the clock settings and the one environment.

#include <cstdint>
#include <memory>

#include "world/cAIBaseObject.h"
#include "world/cAIEnvironment.h"

constexpr int32_t Flowing = 0;
constexpr int32_t Ticking = 1;

class AIReality : public AIBaseObject {
public:
    /// Sets TheReality, makes the environment, seeds the random generator from the clock and
    /// starts the id counter afresh. One reality at a time.
    AIReality();
    /// Frees the environment (and the whole world); resets TheReality to null.
    ~AIReality() override;

    int32_t Mode = Flowing;
    int32_t TickCount = 0;
    int32_t Interval = 16;  ///< milliseconds
    std::unique_ptr<AIEnvironment> Environment;

    /// TickCount + 1, then the environment's tick.
    void Tick();
    bool IsTicking() const { return Mode == Ticking; }
    bool IsFlowing() const { return Mode == Flowing; }
    void SetTicking() { Mode = Ticking; }
    void SetFlowing() { Mode = Flowing; }
    /// True while the world answers its searches and collisions by walking its lists in full
    /// (the plain scans) rather than through its index; both give the same world tick for tick.
    bool LinearScans() const;
    void SetLinearScans(bool on);
};

/// The one reality, or null when none exists.
extern AIReality* TheReality;
