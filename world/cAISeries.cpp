/*
 * Samples the world's counts into one flat integer table, a fixed-width row per kept tick, and
 * turns it into CSV text. Start sets the baseline and the first row; Observe then updates a ring
 * of per-tick flows with its running sums and hands due ticks to Keep, which calls Thin before
 * adding to a full table. ColumnNames fixes the layout, and Keep has to push its values in that
 * same order, because Value finds a cell by arithmetic alone.
 */
#include "world/cAISeries.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "physics/cAIBrick.h"
#include "world/cAIReferenceLists.h"
#include "world/cAIThings.h"

namespace {

// Has to equal the first bound of Flow in the header, which is written there as a plain 100.
constexpr int32_t FlowTicks = 100;

std::vector<ThingKind> NamedKinds()
{
    std::vector<ThingKind> kinds;
    for (ThingKind k = 0; k <= tkLastKind; ++k)
        if (*KindName(k) != '\0')
            kinds.push_back(k);
    return kinds;
}

const std::vector<ThingKind>& Kinds()
{
    static const std::vector<ThingKind> kinds = NamedKinds();
    return kinds;
}

int64_t PopulationOf(const AIThingList& list)
{
    int64_t total = 0;
    for (ThingKind k = 0; k <= tkLastKind; ++k)
        total += list.Counts.Get(k);
    return total;
}

} // namespace

AISeriesRecorder::AISeriesRecorder(int32_t every, int32_t maxSamples)
    : SampleEvery(std::max(every, 1)), SamplePeriod(SampleEvery), MaxSamples(std::max(maxSamples, 2))
{
}

const std::vector<std::string>& AISeriesRecorder::ColumnNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n{"tick"};
        for (ThingKind k : Kinds())
            n.emplace_back(KindName(k));
        for (int32_t i = 0; i < NetColumns; ++i)
            n.push_back("score" + std::to_string(i));
        n.emplace_back("made100");
        n.emplace_back("gone100");
        return n;
    }();
    return names;
}

int32_t AISeriesRecorder::Width()
{
    return static_cast<int32_t>(ColumnNames().size());
}

int32_t AISeriesRecorder::CsvColumns()
{
    // Leaves off made100 and gone100, which therefore have to stay the last two names.
    return Width() - 2;
}

int32_t AISeriesRecorder::ColumnOf(const std::string& name)
{
    const auto& names = ColumnNames();
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int32_t>(found - names.begin());
}

int32_t AISeriesRecorder::Value(int32_t sample, int32_t column) const
{
    if (sample < 0 || sample >= Count() || column < 0 || column >= Width())
        return 0;
    return Values[static_cast<size_t>(sample) * static_cast<size_t>(Width()) + static_cast<size_t>(column)];
}

size_t AISeriesRecorder::MemoryBytes() const
{
    return sizeof(*this) + Values.capacity() * sizeof(int32_t);
}

void AISeriesRecorder::Start(const AIThingList& list, int32_t tick)
{
    Values.clear();
    // Room for the whole bound at once, so that the vector never holds twice its need while it grows.
    Values.reserve(static_cast<size_t>(MaxSamples) * static_cast<size_t>(Width()));
    SamplePeriod = SampleEvery;
    // The things already here become the baseline, so that the next Observe does not count them as
    // made.
    Population = PopulationOf(list);
    std::fill(&Flow[0][0], &Flow[0][0] + FlowTicks * 2, 0);
    MadeSum = GoneSum = 0;
    Last = tick;
    Keep(list, tick);
}

void AISeriesRecorder::Observe(const AIThingList& list, int32_t tick)
{
    if (Last < 0 || tick <= Last) {
        // Observed without a start, or the clock went back: begin again from here.
        Start(list, tick);
        return;
    }
    // Ticks nobody observed made and took nothing that we know of.
    for (int32_t t = Last + 1; t < tick && t <= Last + FlowTicks; ++t) {
        // The slot still holds the tick 100 earlier, which has left the window. After 250, an
        // Observe at 253 empties slots 51 and 52; a gap of more than 100 ticks empties each slot
        // just once.
        int32_t* slot = Flow[t % FlowTicks];
        MadeSum -= slot[0];
        GoneSum -= slot[1];
        slot[0] = slot[1] = 0;
    }
    // The things that went since the last purge are still in Departed, the ones made are in the
    // counts: what the population gained, plus what went, was made.
    const int64_t population = PopulationOf(list);
    const int32_t gone = list.Departed->Count();
    // Going from 10 things to 12 with 3 gone means 12 - 10 + 3 = 5 were made.
    const int32_t made = static_cast<int32_t>(std::max<int64_t>(0, population - Population + gone));
    Population = population;
    int32_t* slot = Flow[tick % FlowTicks];
    MadeSum += made - slot[0];
    GoneSum += gone - slot[1];
    slot[0] = made;
    slot[1] = gone;
    Last = tick;
    if (tick % SamplePeriod == 0)
        Keep(list, tick);
}

void AISeriesRecorder::Keep(const AIThingList& list, int32_t tick)
{
    if (Count() >= MaxSamples)
        Thin();
    // Thin may just have doubled the period, so a tick that was due in Observe can drop out here.
    // The very first row is kept whatever its tick.
    if (tick % SamplePeriod != 0 && Count() > 0)
        return;
    Values.push_back(tick);
    for (ThingKind k : Kinds())
        Values.push_back(list.Counts.Get(k));
    int32_t nets = 0;
    for (int32_t i = 0; i < list.Present->Count() && nets < NetColumns; ++i)
        if (list.Present->Thing(i)->Kind == tkNet) {
            Values.push_back(static_cast<const AINet*>(list.Present->Thing(i))->Score);
            ++nets;
        }
    // Pads the row to its full width; a short row would shift the cells of every later one.
    for (; nets < NetColumns; ++nets)
        Values.push_back(0);
    Values.push_back(MadeSum);
    Values.push_back(GoneSum);
}

void AISeriesRecorder::Thin()
{
    // The first sample (the start) stays; of the rest, those on the doubled period.
    SamplePeriod *= 2;
    const size_t width = static_cast<size_t>(Width());
    size_t kept = width;
    for (size_t row = 1; row < static_cast<size_t>(Count()); ++row) {
        if (Values[row * width] % SamplePeriod != 0)
            continue;
        // The write position never runs ahead of the row being read, so rows move down within the
        // vector without overwriting one still to be read. Ticks 0, 1, 2, 3 at period 1 become 0
        // and 2.
        std::copy_n(Values.begin() + static_cast<std::ptrdiff_t>(row * width), width,
                    Values.begin() + static_cast<std::ptrdiff_t>(kept));
        kept += width;
    }
    Values.resize(kept);
}

std::string SeriesCsv(const AISeriesRecorder& recorder)
{
    const auto& names = AISeriesRecorder::ColumnNames();
    const int32_t columns = AISeriesRecorder::CsvColumns();
    std::string text;
    for (int32_t c = 0; c < columns; ++c) {
        if (c > 0)
            text += ',';
        text += names[static_cast<size_t>(c)];
    }
    text += '\n';
    for (int32_t s = 0; s < recorder.Count(); ++s) {
        for (int32_t c = 0; c < columns; ++c) {
            if (c > 0)
                text += ',';
            text += std::to_string(recorder.Value(s, c));
        }
        text += '\n';
    }
    return text;
}

bool SaveSeriesCsv(const AISeriesRecorder& recorder, const std::string& file, std::string& error)
{
    const std::string temporary = file + ".part";
    {
        // The enclosing block closes the stream before the rename below, which some platforms
        // refuse for an open file. Binary mode keeps the line ends just as SeriesCsv writes them.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = file + ": cannot be written";
            return false;
        }
        out << SeriesCsv(recorder);
        // Pushes out the buffered text so that a full disk shows in the test below, before the old
        // file is replaced.
        out.flush();
        if (!out) {
            out.close();
            std::remove(temporary.c_str());
            error = file + ": writing failed";
            return false;
        }
    }
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::remove(temporary.c_str());
        error = file + ": cannot be put in place";
        return false;
    }
    return true;
}
