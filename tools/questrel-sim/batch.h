#pragma once
// Batch runs of questrel-sim: many seeds and settings, one world per process.
//
// What a batch promises:
// - Every run is questrel-sim itself, started again with the single-run options as given plus
//   "--seed S" and "--NAME V" for each swept setting. The world keeps process-wide state (the
//   reality, the environment, the random generator), so a run never shares a process with
//   another, and its line is byte for byte the line the same command prints alone; only the
//   run's own timing, "ms_per_tick", differs from one time to the next.
// - The lines come out in seed order, then in the order of the settings (the first --sweep
//   varies slowest), each as soon as it and every run before it have finished.
// - Everything that can be refused is refused before the first run starts: a bad seed list or
//   sweep, too many runs without --yes, a series folder or summary that cannot be written. The
//   message is one line on stderr and the exit status 2.
// - A run that fails stops the batch: the other workers are stopped, what had finished is
//   printed and the exit status is 1. SIGINT, SIGTERM and SIGHUP stop it the same way, with the
//   exit status 130. No worker outlives the batch: each is reaped, and one whose batch dies
//   unexpectedly is killed by the system.
// - --summary is written through a temporary file beside it and moved into place at the end,
//   with a row for every run that finished.

#include <cstdint>
#include <string>
#include <vector>

struct BatchRequest {
    std::string Seeds; ///< "A-B" or "S1,S2,..." (ranges and single seeds may be mixed)
    bool SeedsGiven = false;
    std::vector<std::string> Sweeps; ///< each "NAME=V1,V2,..."
    int32_t Jobs = 0;                ///< 0: as many as the cores this process may use
    std::string SeriesDir;
    std::string SummaryFile;
    bool Yes = false; ///< allows more than MaxRunsUnasked runs
    // Filled in by main from the command line.
    std::vector<std::string> RunArgs; ///< the single-run options, as given
    std::string Program;              ///< argv[0], which every run is given as its own
    uint64_t Seed = 0;                ///< the one seed when --seeds is not given
    bool Loaded = false;              ///< --load: the runs are given no seed at all
};

constexpr uint64_t MaxRunsUnasked = 100000;

/// Says whether NAME can be swept and VALUE is one of its values, giving the value back as
/// the run's line writes it; otherwise false, with the reason.
using SweepCheck
    = bool (*)(const std::string& name, const std::string& value, std::string& canonical, std::string& error);

/// Runs the batch and returns the process's exit status.
int RunBatch(const BatchRequest& request, SweepCheck check);
