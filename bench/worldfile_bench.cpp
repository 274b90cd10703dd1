// How long saving and opening the full world take, files included:
//   - save: the world's text written beside the file and renamed into place;
//   - open: the file read, the world built from it and put in place of the running one (whose
//     freeing is part of the cost a user waits for).
// The world is the full world after 1,000 ticks, so plans, holds and the dead are in it.
//
// Run: build/questrel_worldfile_bench (no display needed).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <string>

#include "world/cAIWorld.h"
#include "world/cAIWorldFile.h"

namespace {

std::unique_ptr<AIReality> FullWorldAfterAWhile() {
    auto reality = std::make_unique<AIReality>();
    BuildFullWorld(*reality, 1);
    for (int i = 0; i < 1000; ++i) {
        reality->Tick();
        reality->Environment->ThingList->PurgeDeparted();
        reality->Environment->ThingList->ClearArrived();
    }
    return reality;
}

std::string BenchFile() {
    return (std::filesystem::temp_directory_path() / ("questrel-bench-" + std::to_string(::getpid()) + ".qworld")).string();
}

void SaveFullWorld(benchmark::State& state) {
    auto reality = FullWorldAfterAWhile();
    const std::string path = BenchFile();
    std::string reason;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = WorldText(*reality, {});
        bytes = text.size();
        if (!WriteTextFile(path, text, reason)) state.SkipWithError(reason.c_str());
    }
    state.counters["things"] = reality->Environment->ThingList->Count();
    state.counters["kB"] = static_cast<double>(bytes) / 1024.0;
    std::filesystem::remove(path);
}

void OpenFullWorld(benchmark::State& state) {
    auto running = FullWorldAfterAWhile();
    const std::string path = BenchFile();
    std::string reason;
    if (!WriteTextFile(path, WorldText(*running, {}), reason)) state.SkipWithError(reason.c_str());
    for (auto _ : state) {
        std::string text;
        AIWorldRead read;
        if (!ReadTextFile(path, text, reason) || !ReadWorld(text, read, reason)) {
            state.SkipWithError(reason.c_str());
            break;
        }
        ReplaceWorld(*running, read);
    }
    state.counters["things"] = running->Environment->ThingList->Count();
    std::filesystem::remove(path);
}

BENCHMARK(SaveFullWorld)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenFullWorld)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
