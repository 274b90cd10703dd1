#include "world/cAIReality.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "world/cAIRandom.h"
#include "world/cAIWorldCheck.h"

AIReality* TheReality = nullptr;

AIReality::AIReality() : AIBaseObject(nullptr) {
    // One reality per run: its things are numbered from 1.
    ResetIdCounter();
    TheReality = this;
    Environment = std::make_unique<AIEnvironment>(this);
    Interval = 16;
    Mode = Flowing;
    SeedRandom(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

AIReality::~AIReality() {
    Environment.reset();
    if (TheReality == this) TheReality = nullptr;
}

bool AIReality::LinearScans() const { return !Environment->ThingList->Indexed(); }

void AIReality::SetLinearScans(bool on) { Environment->ThingList->SetIndexed(!on); }

void AIReality::Tick() {
    TickCount += 1;
    Environment->Tick();
#ifdef QUESTREL_CHECK_EVERY_TICK
    // A debug build stops at the first tick that leaves the world broken.
    const std::string broken = ValidateWorld();
    if (!broken.empty()) {
        std::fprintf(stderr, "invariant broken at tick %d: %s\n", static_cast<int>(TickCount), broken.c_str());
        std::abort();
    }
#endif
}
