// Journals from untrusted text. A refused journal must leave the running world as it was; one
// that reads writes the text that reads back to the same journal, and plays (a few hundred
// ticks at most) with the whole-world check holding after every frame.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "world/cAIJournal.h"
#include "world/cAIWorld.h"

namespace {

void Fault(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_journal: %s: %s\n", what, detail.c_str());
    std::abort();
}

AIReality& Running() {
    static std::unique_ptr<AIReality> running = [] {
        auto reality = std::make_unique<AIReality>();
        SeedRandom(7);
        reality->Environment->ThingList->CreateThing(tkQuestrelBot);
        return reality;
    }();
    return *running;
}

// Enough to reach the actions of a small journal; a fuzzed frame count does not run for ever.
constexpr int32_t MostFrames = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AIReality& running = Running();
    const uint64_t hash = WorldHash();
    const uint64_t random = RandomState();
    const int32_t lastId = LastId();

    AIJournal journal;
    std::string reason;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!ReadJournal(text, journal, reason)) {
        if (reason.rfind("line ", 0) != 0) Fault("a refusal without its line", reason);
        if (TheReality != &running || WorldHash() != hash || RandomState() != random || LastId() != lastId)
            Fault("a refused journal changed the running world", reason);
        return 0;
    }
    const std::string written = JournalText(journal);
    AIJournal again;
    if (!ReadJournal(written, again, reason)) Fault("the written journal does not read", reason);
    if (JournalText(again) != written) Fault("the written journal writes another text", "");

    {
        auto world = std::make_unique<AIReality>();
        AIJournalPlayer player;
        if (player.Begin(journal, *world, reason)) {
            for (int32_t frames = 0; frames < MostFrames && player.Step(); ++frames) {
                const std::string broken = ValidateWorld();
                if (!broken.empty()) Fault("a played journal broke the world", broken);
            }
        }
    }
    TheReality = &running;
    TheEnvironment = running.Environment.get();
    Gravity = running.Environment->Gravity();
    SetRandomState(random);
    SetLastId(lastId);
    return 0;
}
