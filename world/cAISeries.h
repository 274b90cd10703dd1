#pragma once
// The series recorder: the world's numbers over a run, for plots and CSV files.
//
// What it promises:
// - It only reads the world. It makes no draws from the random generator and writes nothing
//   into any thing or list, so a run with a recorder has the same digest as one without.
// - One sample holds the tick, the population of every named kind in kind order, the scores
//   of the first four nets in list order (a missing net scores 0), and how many things were
//   made and how many went in the 100 ticks up to and including the sample's tick.
// - Memory is bounded: once MaxSamples samples are held, every other one is dropped and the
//   period between kept samples doubles. The samples kept are always those whose tick is a
//   multiple of Period(), so two recorders that saw the same ticks hold the same samples,
//   however they were thinned on the way. The default bound keeps a run of any length in a few
//   megabytes.
//
// Use: Start once before the first tick (it takes the tick-0 sample), then Observe after every
// tick, after the tick has run and before PurgeDeparted frees the things that went (it counts
// them in Departed). Observe skips nothing itself: a tick that is not observed is not counted.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class AIThingList;

class AISeriesRecorder {
public:
    /// Columns after the tick: named kinds 0 .. 17 without kind 5, four net scores, made, gone.
    static constexpr int32_t NetColumns = 4;
    static constexpr int32_t DefaultMaxSamples = 1 << 15;

    /// Samples every `every` ticks (at least 1), keeping at most maxSamples (at least 2).
    explicit AISeriesRecorder(int32_t every = 1, int32_t maxSamples = DefaultMaxSamples);

    /// Forgets every sample and takes the world as it stands at the tick as sample 0.
    void Start(const AIThingList& list, int32_t tick);
    /// Counts what the tick made and took away and keeps a sample when the tick is due.
    void Observe(const AIThingList& list, int32_t tick);

    /// "tick", the kind names, "score0" .. "score3", "made100", "gone100".
    static const std::vector<std::string>& ColumnNames();
    /// Columns written to CSV files: "tick", the kind names, "score0" .. "score3".
    static int32_t CsvColumns();
    /// Index of the column named so, or -1.
    static int32_t ColumnOf(const std::string& name);

    int32_t Count() const { return static_cast<int32_t>(Values.size() / Width()); }
    /// The value of a kept sample; 0 outside the table.
    int32_t Value(int32_t sample, int32_t column) const;
    /// Ticks between kept samples: `every`, doubled at each thinning.
    int32_t Period() const { return SamplePeriod; }
    int32_t Every() const { return SampleEvery; }
    /// The tick last observed (or started at); -1 before Start.
    int32_t LastTick() const { return Last; }
    /// Bytes held by the recorder, its reserved room included.
    size_t MemoryBytes() const;

private:
    static int32_t Width();
    void Keep(const AIThingList& list, int32_t tick);
    void Thin();

    int32_t SampleEvery;
    int32_t SamplePeriod;
    int32_t MaxSamples;
    int32_t Last = -1;
    int64_t Population = 0;      ///< things in the world at the last observation
    int32_t Flow[100][2] = {};   ///< made and gone of each of the last 100 ticks, by tick % 100
    int32_t MadeSum = 0;
    int32_t GoneSum = 0;
    std::vector<int32_t> Values;  ///< Count() rows of Width() columns
};

/// The CSV text: a header line of the CSV columns, then one line per kept sample.
std::string SeriesCsv(const AISeriesRecorder& recorder);
/// Writes SeriesCsv to a temporary file beside the file and moves it into place. False, with
/// a reason naming the file, when it cannot; the old file is then left as it was.
bool SaveSeriesCsv(const AISeriesRecorder& recorder, const std::string& file, std::string& error);
