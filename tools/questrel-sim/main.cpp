// questrel-sim: runs the world without a window and prints one JSON line about the run.
//
// Index: options (the table, parsers) - scenario setup - the run - main.
// To add an option: add its field to Options, a row to OptionTable, and, when it places
// something, a step to SetUpScenario.

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "world/cAIDynamicWorld.h"
#include "world/cAIWorld.h"

namespace {

// -------------------------------------------------------------------- options

struct Shape {
    int32_t Levels = 0;
    float Size = 0;
    bool Given = false;
};

struct Options {
    uint64_t Seed = 0;
    bool SeedGiven = false;
    int64_t Ticks = 1000;
    int32_t Bricks = 0;
    int32_t Balls = 0;
    int32_t Trees = 0;
    int32_t Birds = 0;
    int32_t Crabs = 0;
    int32_t Hawks = 0;
    int32_t Grazers = 0;
    int32_t Trexes = 0;
    int32_t Questrels = 0;
    Shape Castle;
    Shape Structure;
    bool Check = false;
    bool Dynamic = false;
};

bool ParseUnsigned(const char* text, uint64_t max, uint64_t& out) {
    if (!text || !*text || *text == '-' || *text == '+') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (*end || errno == ERANGE || value > max) return false;
    out = value;
    return true;
}

bool ParseCount(const char* text, int32_t& out) {
    uint64_t value;
    if (!ParseUnsigned(text, 100000, value)) return false;
    out = static_cast<int32_t>(value);
    return true;
}

// LEVELS,SIZE: a whole number of levels and a positive brick size.
bool ParseShape(const char* text, Shape& out) {
    const char* comma = text ? std::strchr(text, ',') : nullptr;
    if (!comma) return false;
    uint64_t levels;
    if (!ParseUnsigned(std::string(text, comma).c_str(), 1000, levels)) return false;
    const char* sizeText = comma + 1;
    if (!*sizeText) return false;
    char* end = nullptr;
    double size = std::strtod(sizeText, &end);
    if (*end || !std::isfinite(size) || size <= 0 || size > 1000) return false;
    out.Levels = static_cast<int32_t>(levels);
    out.Size = static_cast<float>(size);
    out.Given = true;
    return true;
}

struct OptionSpec {
    const char* Name;
    const char* Value;  // shown in the usage line; null for a switch
    bool (*Parse)(const char* value, Options& options);
};

const OptionSpec OptionTable[] = {
    {"--seed", "N",
     [](const char* v, Options& o) { return o.SeedGiven = ParseUnsigned(v, UINT64_MAX, o.Seed); }},
    {"--ticks", "N",
     [](const char* v, Options& o) {
         uint64_t n;
         if (!ParseUnsigned(v, 100000000, n)) return false;
         o.Ticks = static_cast<int64_t>(n);
         return true;
     }},
    {"--bricks", "N", [](const char* v, Options& o) { return ParseCount(v, o.Bricks); }},
    {"--balls", "N", [](const char* v, Options& o) { return ParseCount(v, o.Balls); }},
    {"--trees", "N", [](const char* v, Options& o) { return ParseCount(v, o.Trees); }},
    {"--birds", "N", [](const char* v, Options& o) { return ParseCount(v, o.Birds); }},
    {"--crabs", "N", [](const char* v, Options& o) { return ParseCount(v, o.Crabs); }},
    {"--hawks", "N", [](const char* v, Options& o) { return ParseCount(v, o.Hawks); }},
    {"--grazers", "N", [](const char* v, Options& o) { return ParseCount(v, o.Grazers); }},
    {"--trexes", "N", [](const char* v, Options& o) { return ParseCount(v, o.Trexes); }},
    {"--questrels", "N", [](const char* v, Options& o) { return ParseCount(v, o.Questrels); }},
    {"--castle", "LEVELS,SIZE", [](const char* v, Options& o) { return ParseShape(v, o.Castle); }},
    {"--structure", "LEVELS,SIZE", [](const char* v, Options& o) { return ParseShape(v, o.Structure); }},
    {"--check", nullptr, [](const char*, Options& o) { return o.Check = true; }},
    {"--dynamic", nullptr, [](const char*, Options& o) { return o.Dynamic = true; }},
};

std::string UsageLine() {
    std::string line = "usage: questrel-sim";
    for (const OptionSpec& spec : OptionTable) {
        line += std::string(" [") + spec.Name;
        if (spec.Value) line += std::string(" ") + spec.Value;
        line += "]";
    }
    return line;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const OptionSpec* found = nullptr;
        for (const OptionSpec& spec : OptionTable)
            if (std::strcmp(argv[i], spec.Name) == 0) found = &spec;
        if (!found) return false;
        const char* value = nullptr;
        if (found->Value) {
            if (i + 1 >= argc) return false;
            value = argv[++i];
        }
        if (!found->Parse(value, options)) return false;
    }
    return true;
}

// ------------------------------------------------------------- scenario setup

// Builders are dropped at this spot, as the window does when there is no bot to follow.
constexpr float OriginX = -20;
constexpr float OriginY = 50;

void PlaceKind(AIThingList& list, ThingKind kind, int32_t count) {
    for (int32_t i = 0; i < count; ++i) list.CreateThing(kind);
}

void SetUpScenario(AIEnvironment& env, const Options& o) {
    PlaceKind(*env.ThingList, tkBrick, o.Bricks);
    PlaceKind(*env.ThingList, tkBall, o.Balls);
    PlaceKind(*env.ThingList, tkAppleTree, o.Trees);
    PlaceKind(*env.ThingList, tkBird, o.Birds);
    PlaceKind(*env.ThingList, tkCrab, o.Crabs);
    PlaceKind(*env.ThingList, tkHawk, o.Hawks);
    PlaceKind(*env.ThingList, tkGrazer, o.Grazers);
    PlaceKind(*env.ThingList, tkTrex, o.Trexes);
    PlaceKind(*env.ThingList, tkQuestrelBot, o.Questrels);
    if (o.Castle.Given) env.BuildCastle(o.Castle.Levels, OriginX, OriginY, o.Castle.Size);
    if (o.Structure.Given) env.BuildStructure(o.Structure.Levels, OriginX, OriginY, o.Structure.Size);
}

// -------------------------------------------------------------------- the run

// One frame as the window runs it, without the mirror.
void Frame(AIReality& reality) {
    reality.Tick();
    reality.Environment->ThingList->PurgeDeparted();
    reality.Environment->ThingList->ClearArrived();
}

std::string CountsJson(const AIThingList& list) {
    std::string json = "{";
    bool first = true;
    for (ThingKind k = 0; k <= tkLastKind; ++k) {
        if (*KindName(k) == '\0' || list.Counts[k] == 0) continue;
        if (!first) json += ",";
        json += "\"" + std::string(KindName(k)) + "\":" + std::to_string(list.Counts[k]);
        first = false;
    }
    return json + "}";
}

// Each net's score, in the order the nets stand in the world.
std::string ScoresJson(const AIThingList& list) {
    std::string json = "[";
    for (int32_t i = 0; i < list.Present->Count(); ++i) {
        const auto* net = dynamic_cast<const AINet*>(list.Present->Thing(i));
        if (!net) continue;
        if (json.size() > 1) json += ",";
        json += std::to_string(net->Score);
    }
    return json + "]";
}

int Run(const Options& o) {
    auto reality = std::make_unique<AIReality>();
    uint64_t seed = o.SeedGiven ? o.Seed
                                : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    SeedRandom(seed);
    SetUpScenario(*reality->Environment, o);

    if (o.Check) {
        std::string broken = ValidateWorld();
        if (!broken.empty()) {
            std::fprintf(stderr, "invariant broken at tick 0: %s\n", broken.c_str());
            return 1;
        }
    }
    auto start = std::chrono::steady_clock::now();
    for (int64_t t = 1; t <= o.Ticks; ++t) {
        // The window's "Dynamic World" button: the populations are topped up before each tick.
        if (o.Dynamic) RunDynamicWorld(*reality);
        Frame(*reality);
        if (!o.Check) continue;
        std::string broken = ValidateWorld();
        if (!broken.empty()) {
            std::fprintf(stderr, "invariant broken at tick %" PRId64 ": %s\n", t, broken.c_str());
            return 1;
        }
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    std::printf("{\"seed\":%" PRIu64 ",\"ticks\":%" PRId64 ",\"tick_count\":%" PRId32 ",\"counts\":%s,\"scores\":%s,\"hash\":\"%016" PRIx64
                "\",\"ms_per_tick\":%.4f}\n",
                seed, o.Ticks, reality->TickCount, CountsJson(*reality->Environment->ThingList).c_str(),
                ScoresJson(*reality->Environment->ThingList).c_str(), WorldHash(),
                o.Ticks > 0 ? ms / static_cast<double>(o.Ticks) : 0.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "%s\n", UsageLine().c_str());
        return 2;
    }
    return Run(options);
}
