#pragma once
// The world's spatial index: a uniform grid over X and Y that files every thing in the world
// (one grid per kind, plus each kind's things in list order) and every solid's box, kept up to
// date as things move, so that a search or a collision looks only at what stands near.
//
// The index only narrows the search. Every answer is still decided by the very tests the plain
// scans make, on the members the scan would have met, taken in list order:
//   - a member left out always lies provably beyond the radius or apart from the box (the grid
//     cells are a monotone function of X and Y, and the bounds carry a margin for rounding);
//   - the nearest searches keep the member with the least distance and, among equal distances,
//     the one earlier in the list (each member carries its place in the list as a number that
//     only grows as members are appended);
//   - solids are tested in list order against the mover's box as it is after each push-back;
//   - distances and boxes are computed by the same position operations as the scans.
// Whatever the index cannot answer that way (a member listed twice, a kind outside the table,
// a position or radius that is not finite, a callee that moves things in the middle of a walk)
// goes to the plain scan, which stays the reference.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/cAIReferenceLists.h"

class AIPosition;
class AIThing;

class AIWorldIndex {
public:
    /// Files the members of both lists and watches their positions. The lists are not owned and
    /// must outlive the index; the index tells them that it serves them.
    AIWorldIndex(AIThingReferenceList& present, AIThingReferenceList& solids);
    /// Stops watching every position and detaches from the lists, which then scan plainly.
    ~AIWorldIndex();

    AIWorldIndex(const AIWorldIndex&) = delete;
    AIWorldIndex& operator=(const AIWorldIndex&) = delete;

    // ---- told by the lists and the positions ----
    void Added(const AIThingReferenceList& list, AIThing* thing);
    /// The first occurrence of the thing has just left the list.
    void Removed(const AIThingReferenceList& list, AIThing* thing);
    void Cleared(const AIThingReferenceList& list);
    /// The position's place or box changed (its watcher flag is clear on entry).
    void Touched(AIPosition& position);
    /// A watched position is being freed while its thing is still listed.
    void Forgotten(AIPosition& position);
    /// Catches changes made behind the positions' backs (fields written directly) and refiles
    /// the index afresh when it had to give up. Called at the start of every tick.
    void Resync();

    // ---- the searches of Present ----
    /// True when the index answers the searches of the list: the list is Present, the index has
    /// not given up, and it serves this tick (see Serving). Asked before every search.
    bool Serves(const AIThingReferenceList& list) {
        if (&list != Present) return false;
        ScanWork += static_cast<uint64_t>(Present->Count());
        return !Off;
    }
    int32_t CountKind(int32_t kind) const;
    AIThing* FirstOfKind(int32_t kind) const;
    AIThing* LastOfKind(int32_t kind) const;
    /// The member of the kind at the place in its kind's order, or null.
    AIThing* NthOfKind(int32_t kind, int32_t n) const;
    bool AnyOfKindWithin(int32_t kind, const AIPosition& position, float range);
    AIThing* NearestThing(const AIThing* excluded, const AIPosition& position, float radius);
    AIThing* NearestOfKind(int32_t kind, const AIPosition& position, float radius, bool freeOnly);
    AIThing* FarthestOfKind(const AIPosition& position, int32_t kind) const;
    void BlastPush(const AIPosition& position, float radius);
    void HurtWithin(const AIPosition& position, int32_t amount, float radius);

    // ---- the motion step's box tests against Solids ----
    /// As Serves, for the box tests against Solids: asked once by each travel (which would test
    /// every solid at each of its sub-steps) and before each overlap test.
    bool ServesSolids(uint32_t tests = 1) {
        ScanWork += static_cast<uint64_t>(Solids->Count()) * tests;
        return !Off;
    }
    /// What a travel counts for in ServesSolids: the sub-steps of a usual one.
    static constexpr uint32_t TestsPerTravel = 8;

    /// Whether the index answers during a tick is decided as the tick starts (in Resync), and
    /// both ways give the same answers. By the work (the default) it serves while the searches and
    /// collision tests of the last few ticks, had they been plain scans, would have looked at
    /// more members than keeping the index filed costs: a world of a few things, or of many that
    /// move and seldom look around, is left to the scans. Meanwhile the index files and watches
    /// nothing, as when it has given up, and it files the world afresh when it starts serving
    /// again. Tests choose Always or Never.
    enum class Policy : uint8_t { ByWork, Always, Never };
    /// Between ticks: Always serves from now on, Never stops serving now.
    void SetPolicy(Policy policy);
    void Collide(AIPosition& mover, float dX, float dY, float dH);
    bool OverlapsAnySolid(const AIPosition& position);
    /// True when no solid other than the mover stands anywhere its box can reach while it
    /// travels by (dX, dY) in sub-steps, so that none of its collision tests can find anything.
    bool NoSolidsAlong(const AIPosition& mover, float dX, float dY);

    /// False while the index has given up (until the next Resync refiles it); true while it
    /// serves and while it leaves a tick to the scans on purpose.
    bool Usable() const { return !Off || Asleep; }
    /// How many moves the index has been told of and not yet filed.
    size_t MovesPending() const { return Dirty.size() + DirtySolids.size(); }

private:
    struct Record {
        AIThing* Thing = nullptr;
        AIPosition* Position = nullptr;
        int32_t Kind = -1;
        int64_t PresentSeq = -1;  ///< place in Present, -1 when not in it
        int64_t SolidSeq = -1;    ///< place in Solids, -1 when not in it
        int32_t Cell = -1;        ///< Present grid cell, Outlier or -1
        int32_t Box[4] = {0, 0, -1, -1};  ///< solid cells: x0, y0, x1, y1 (x1 < x0: not filed)
        uint8_t BoxPlace = 0;     ///< NoBox, InCells or InBig
        bool Free = true;
    };
    // What Resync reads of every record every tick, kept apart and small.
    struct Snapshot {
        AIPosition* Position = nullptr;
        AIThing* Thing = nullptr;  ///< null for a free record
        uint32_t Bits[5] = {};     ///< X, Y, SizeX, SizeY and whether H is finite
        int32_t Kind = -1;
    };
    struct Entry {
        int64_t Seq;
        int32_t Rec;
        AIPosition* Position;
    };
    struct Region {
        int32_t X0, Y0, X1, Y1;
    };

    static constexpr int32_t Side = 32;       ///< the grid of Present: cells of 250/32 across
    static constexpr int32_t SolidSide = 128; ///< the finer grid of Solids
    static constexpr int32_t Outlier = -2;
    static constexpr uint8_t NoBox = 0, InCells = 1, InBig = 2;

    /// Whether the work the scans would do is worth the upkeep, with the counts of the last tick.
    bool WorthServing();
    /// Stops serving on purpose: files and watches nothing until the next Rebuild.
    void Sleep();
    /// Whether the lists ask the index (and tell it of their changes) or scan plainly.
    void Listen(bool on);
    static constexpr uint64_t SampleEvery = 8;
    uint64_t Ticks = 0;
    /// Served ticks between two returns of the empty cells' room.
    static constexpr uint64_t ReleaseEvery = 4096;
    uint64_t ServedTicks = 0;
    void ReleaseEmptyCells();
    int32_t RecordOf(AIThing* thing);
    void Release(int32_t rec);
    /// Files afresh the things told of a move: every one, or only the solids (all but one).
    void Flush();
    void FlushSolids(const AIPosition* except);
    void FlushList(std::vector<int32_t>& dirty, const AIPosition* except);
    /// True when no solid is filed in any cell of the region nor kept aside.
    bool NoSolidIn(double x0, double y0, double x1, double y1) const;
    struct Placement {
        int32_t Cell = -1;
        int32_t Box[4] = {0, 0, -1, -1};
        uint8_t BoxPlace = 0;
    };
    Placement PlaceOf(const Record& r) const;
    void File(int32_t rec);
    void Unfile(int32_t rec);
    void TakeSnap(int32_t rec);
    bool SnapDiffers(int32_t rec) const;
    /// Brings the record's entry in Filing up to date.
    void Mark(int32_t rec);
    static constexpr uint8_t IsSolid = 4;  ///< in Filing beside the box's place
    void Rebuild();
    void GiveUp();
    void Detach();
    Region PointRegion(const AIPosition& p, float radius) const;
    void GatherPresent(int32_t kind, const Region& region, std::vector<int32_t>& out) const;
    /// Every record filed in the region's cells, kind by kind and cell by cell, all but the kind
    /// left out, then the outliers.
    template <typename Visit>
    void VisitRegion(const Region& g, int32_t leftOut, Visit visit) const {
        for (int32_t kind = 0; kind < KindSlots; ++kind) {
            if (kind == leftOut || KindList(kind).empty()) continue;
            const size_t base = static_cast<size_t>(kind) * Side * Side;
            for (int32_t y = g.Y0; y <= g.Y1; ++y)
                for (int32_t x = g.X0; x <= g.X1; ++x)
                    for (int32_t rec : PresentCells[base + static_cast<size_t>(x + Side * y)]) visit(rec);
        }
        for (int32_t rec : Outliers) visit(rec);
    }
    void GatherSolids(double x0, double y0, double x1, double y1, std::vector<Entry>& out);
    void SortBySeq(std::vector<int32_t>& recs, bool solids) const;
    std::vector<Entry>& KindList(int32_t kind) { return Kinds[static_cast<size_t>(kind)]; }
    const std::vector<Entry>& KindList(int32_t kind) const { return Kinds[static_cast<size_t>(kind)]; }
    std::vector<int32_t>& PresentCell(int32_t kind, int32_t cell) {
        return PresentCells[static_cast<size_t>(kind) * Side * Side + static_cast<size_t>(cell)];
    }
    std::vector<Entry>& SolidCell(int32_t cell) { return SolidCells[static_cast<size_t>(cell)]; }
    // The solids near a mover, gathered when it last needed them and kept while no solid has
    // been filed anew in their cells and the mover stays within the region.
    struct Neighbourhood {
        double Box[4] = {0, 0, 0, 0};
        int16_t Blocks[4] = {0, 0, -1, -1};  ///< the blocks of stamps over its cells
        uint32_t Others = 0;                  ///< the solids in it other than the mover
        uint64_t Stamp = 0;  ///< the clock when it was last known to be current; 0: never
        const AIPosition* Mover = nullptr;  ///< whose neighbourhood it is
        std::vector<AIPosition*> Solids;    ///< in list order
    };
    Neighbourhood& NeighbourhoodOf(const AIPosition& mover);
    bool Current(Neighbourhood& n, const float box[4]);
    /// No solid near has been filed anew since the neighbourhood was last known to be current.
    bool Unchanged(Neighbourhood& n);
    void Gather(Neighbourhood& n, const AIPosition& mover, const double region[4]);
    void Stamp(const Record& r);

    AIThingReferenceList* Present;
    AIThingReferenceList* Solids;
    std::vector<Record> Records;
    std::vector<Snapshot> Snaps;   ///< by record
    std::vector<uint8_t> Filing;   ///< by record: the box's place, and IsSolid while in Solids
    std::vector<int32_t> FreeRecords;
    // Things told of a move since they were last filed: solids (whose boxes the collisions
    // read) apart from the rest (read only by the searches of Present).
    std::vector<int32_t> DirtySolids;
    std::vector<int32_t> Dirty;
    std::vector<std::vector<Entry>> Kinds;
    std::vector<std::vector<int32_t>> PresentCells;
    std::vector<int32_t> Outliers;
    std::vector<std::vector<Entry>> SolidCells;  ///< each in list order
    std::vector<Entry> BigSolids;                ///< in list order
    std::vector<uint16_t> SolidsInCell;          ///< how many solids each cell files
    std::vector<uint64_t> SolidBits;             ///< a bit per cell: some solid is filed there
    /// The cells in areas of AreaSide x AreaSide: by area, how often solids are filed in its
    /// cells and in those of the eight areas around it.
    static constexpr int32_t AreaSide = 4;
    static constexpr int32_t Areas = SolidSide / AreaSide;
    std::vector<int32_t> SolidsAround;
    void CountAround(int32_t cell, int32_t delta);
    int64_t NextPresentSeq = 0;
    int64_t NextSolidSeq = 0;
    uint64_t Changes = 0;       ///< grows with every change of a list or a place
    /// Nothing is filed: the index has given up, or sleeps (Asleep). Every notice is ignored and
    /// every search and test goes to the plain scans until the next Rebuild.
    bool Off = false;
    bool Asleep = false;
    Policy Serve = Policy::ByWork;
    uint64_t ScanWork = 0;    ///< members the plain scans asked for since the tick started would meet
    uint64_t RecentWork = 0;  ///< the same, per tick, over the last few ticks (a running average)

    uint64_t Clock = 1;                 ///< ticks on whenever a solid is filed or unfiled
    /// The clock when the solids of a block of cells last changed (a block is BlockSide cells
    /// across, so that a neighbourhood is checked against a few of them).
    static constexpr int32_t BlockSide = 4;
    static constexpr int32_t Blocks = SolidSide / BlockSide;
    std::vector<uint64_t> BlockStamps;
    uint64_t BigStamp = 0;              ///< the same for the solids kept aside
    std::vector<Neighbourhood> Neighbourhoods;  ///< by record
    Neighbourhood Spare;                ///< for a mover the index does not file
    std::vector<Entry> Scratch;
};
