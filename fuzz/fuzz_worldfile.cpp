// World files from untrusted text. Whatever reads must hold together, write the text that reads
// back to the same world and the same text, and run 100 ticks with the whole-world check holding
// after each. A refused file must leave the running world as it was.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "world/cAIWorld.h"
#include "world/cAIWorldFile.h"

namespace {

void Fault(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_worldfile: %s: %s\n", what, detail.c_str());
    std::abort();
}

// One small world runs beside every input, to show that a refused file leaves it alone.
AIReality& Running() {
    static std::unique_ptr<AIReality> running = [] {
        auto reality = std::make_unique<AIReality>();
        SeedRandom(7);
        reality->Environment->ThingList->CreateThing(tkQuestrelBot);
        reality->Environment->ThingList->CreateThing(tkBird);
        return reality;
    }();
    return *running;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AIReality& running = Running();
    const uint64_t hash = WorldHash();
    const uint64_t random = RandomState();
    const int32_t lastId = LastId();

    AIWorldRead read;
    std::string reason;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!ReadWorld(text, read, reason)) {
        if (reason.rfind("line ", 0) != 0) Fault("a refusal without its line", reason);
        if (TheReality != &running || WorldHash() != hash || RandomState() != random || LastId() != lastId)
            Fault("a refused file changed the running world", reason);
        return 0;
    }
    if (TheReality != &running || WorldHash() != hash || RandomState() != random || LastId() != lastId)
        Fault("a read world changed the running world before it took its place", "");

    // The read world runs in a reality of its own; the small one waits.
    auto world = std::make_unique<AIReality>();
    ReplaceWorld(*world, read);
    const std::string broken = ValidateWorld();
    if (!broken.empty()) Fault("a read world that does not hold together", broken);
    const uint64_t readHash = WorldHash();
    const std::string saved = WorldText(*world, read.Side) + read.Rest;

    // The written text reads back to the same world and writes itself again.
    AIWorldRead again;
    if (!ReadWorld(saved, again, reason)) Fault("the written text does not read", reason);
    ReplaceWorld(*world, again);
    if (WorldHash() != readHash) Fault("the written text reads to another world", "");
    if (WorldText(*world, again.Side) + again.Rest != saved) Fault("the written text writes another text", "");

    for (int32_t i = 0; i < 100; ++i) {
        world->Tick();
        world->Environment->ThingList->EndFrame();
        const std::string after = ValidateWorld();
        if (!after.empty()) Fault("a read world broke while running", after);
    }

    // The running world comes back as it was, for the next input.
    world.reset();
    TheReality = &running;
    TheEnvironment = running.Environment.get();
    Gravity = running.Environment->Gravity();
    SetRandomState(random);
    SetLastId(lastId);
    return 0;
}
