// How long the world takes to tick, through its index and by the plain scans:
//   - the full world (every kind at its limit), one frame step per iteration;
//   - the full world thinned to a half, a quarter ... a 32nd of its things;
//   - the dynamic world after 20,000 ticks of topping up;
//   - the motion step alone, 256 bricks in stacks.
// Every repetition starts from a freshly built world and times the same ticks, so the two ways
// measure the same work. The lines to read are the medians; the summary at the end gives the
// full world's ratio and the memory the world library holds for it.
//
// Run: build/questrel_world_bench (no display needed); scripts/instructions counts the
// instructions of each timed loop instead.

#include "Instructions.h"
#include "world/cAIWorld.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint64_t Seed = 1;
constexpr int WarmUpTicks = 100;
constexpr int TimedTicks = 1000;
constexpr int Repetitions = 5;

size_t HeapInUse() { return mallinfo2().uordblks; }

void Frame(AIReality& reality)
{
    reality.Tick();
    reality.Environment->ThingList->EndFrame();
}

void FullWorldTick(benchmark::State& state)
{
    const bool linear = state.range(0) != 0;
    const size_t before = HeapInUse();
    auto reality = std::make_unique<AIReality>();
    reality->SetLinearScans(linear);
    BuildFullWorld(*reality, Seed);
    for (int i = 0; i < WarmUpTicks; ++i) Frame(*reality);
    const size_t held = HeapInUse() - before;
    {
        TCountedScope count(std::string("FullWorldTick/linear:") + (linear ? "1" : "0"), state.max_iterations);
        for (auto _ : state) Frame(*reality);
    }
    state.counters["things"] = static_cast<double>(reality->Environment->ThingList->Present->Count());
    state.counters["world_MB"] = static_cast<double>(held) / (1024.0 * 1024.0);
    state.SetLabel(linear ? "linear" : "indexed");
}

// The full world thinned to one thing in `one_in` of each kind (the first of each kind stays):
// one in 4 is the quarter-size world, of about 240 things; one in 32 has about 35, and one in
// 1000 one thing of each kind.
void ThinnedWorldTick(benchmark::State& state)
{
    const int64_t oneIn = state.range(0);
    const bool linear = state.range(1) != 0;
    auto reality = std::make_unique<AIReality>();
    reality->SetLinearScans(linear);
    BuildFullWorld(*reality, Seed);
    AIThingList& things = *reality->Environment->ThingList;
    std::map<int32_t, int64_t> seen;
    std::vector<AIThing*> leaving;
    for (int32_t i = 0; i < things.Present->Count(); ++i) {
        AIThing* t = things.Present->Thing(i);
        if (seen[t->Kind]++ % oneIn != 0) leaving.push_back(t);
    }
    for (AIThing* t : leaving) t->Remove();
    for (int i = 0; i < WarmUpTicks; ++i) Frame(*reality);
    {
        TCountedScope count("ThinnedWorldTick/one_in:" + std::to_string(oneIn) + "/linear:" + (linear ? "1" : "0"),
                            state.max_iterations);
        for (auto _ : state) Frame(*reality);
    }
    state.counters["things"] = static_cast<double>(things.Present->Count());
    state.SetLabel(linear ? "linear" : "indexed");
}

void DynamicWorldTick(benchmark::State& state)
{
    const bool linear = state.range(0) != 0;
    auto reality = std::make_unique<AIReality>();
    reality->SetLinearScans(linear);
    SeedRandom(Seed);
    AIThingList& things = *reality->Environment->ThingList;
    if (auto* bot = dynamic_cast<AIQuestrel*>(things.CreateThing(tkQuestrelBot))) bot->Controlled = true;
    things.CreateThing(tkBall);
    for (int i = 0; i < 20000; ++i) {
        RunDynamicWorld(*reality);
        Frame(*reality);
    }
    {
        TCountedScope count(std::string("DynamicWorldTick/linear:") + (linear ? "1" : "0"), state.max_iterations);
        for (auto _ : state) {
            RunDynamicWorld(*reality);
            Frame(*reality);
        }
    }
    state.counters["things"] = static_cast<double>(things.Present->Count());
    state.SetLabel(linear ? "linear" : "indexed");
}

// 16 stacks of 16 bricks, each brick dropped a little above the one below; the timed step is
// every free thing's motion step, as the tick runs it after the behaviour pass.
void MotionStepBrickStacks(benchmark::State& state)
{
    const bool linear = state.range(0) != 0;
    auto reality = std::make_unique<AIReality>();
    reality->SetLinearScans(linear);
    SeedRandom(Seed);
    AIThingList& things = *reality->Environment->ThingList;
    for (int stack = 0; stack < 16; ++stack)
        for (int level = 0; level < 16; ++level) {
            AIThing* brick = things.CreateThing(tkBrick);
            if (!brick) break;
            brick->Position->SetLocation(-60 + 8.0f * static_cast<float>(stack % 4)
                                             + 30 * static_cast<float>(stack / 4),
                                         -40 + 9.0f * static_cast<float>(stack / 4), 2.05f * static_cast<float>(level));
            brick->Position->Velocity->Clear();
        }
    auto step = [&things] {
        for (int32_t i = 0; i < things.Count(); ++i)
            if (!things.Thing(i)->Position->Held) things.Thing(i)->Position->ApplyMotion();
    };
    for (int i = 0; i < WarmUpTicks; ++i) step();
    {
        TCountedScope count(std::string("MotionStepBrickStacks/linear:") + (linear ? "1" : "0"), state.max_iterations);
        for (auto _ : state) step();
    }
    state.counters["bricks"] = static_cast<double>(things.Counts[tkBrick]);
    state.SetLabel(linear ? "linear" : "indexed");
}

BENCHMARK(FullWorldTick)
    ->ArgName("linear")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(TimedTicks)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ThinnedWorldTick)
    ->ArgNames({"one_in", "linear"})
    ->ArgsProduct({{1000, 32, 16, 8, 4, 2}, {0, 1}})
    ->Iterations(TimedTicks)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(DynamicWorldTick)
    ->ArgName("linear")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(TimedTicks)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(MotionStepBrickStacks)
    ->ArgName("linear")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(TimedTicks)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// Keeps the medians so that the summary can set the two ways side by side.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.aggregate_name == "median") {
                Medians[run.benchmark_name()] = run.GetAdjustedRealTime();
                auto mb = run.counters.find("world_MB");
                if (mb != run.counters.end()) WorldMB[run.benchmark_name()] = mb->second.value;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Medians; // microseconds
    std::map<std::string, double> WorldMB;
};

void Summary(const MedianReporter& r)
{
    auto find = [&r](const std::string& prefix) {
        for (const auto& [name, value] : r.Medians)
            if (name.rfind(prefix, 0) == 0) return value;
        return 0.0;
    };
    std::printf("\nmedians of %d repetitions, microseconds per tick:\n", Repetitions);
    for (const char* family : {"FullWorldTick", "DynamicWorldTick", "MotionStepBrickStacks"}) {
        const double indexed = find(std::string(family) + "/linear:0");
        const double linear = find(std::string(family) + "/linear:1");
        if (indexed <= 0 || linear <= 0) continue;
        std::printf("  %-22s indexed %9.1f  linear %9.1f  ratio %6.1fx\n", family, indexed, linear, linear / indexed);
    }
    for (const auto& [name, mb] : r.WorldMB)
        if (name.find("linear:0") != std::string::npos)
            std::printf("  full world held by the world library: %.2f MB\n", mb);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Summary(reporter);
    benchmark::Shutdown();
    return 0;
}
