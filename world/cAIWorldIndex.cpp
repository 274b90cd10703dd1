// Index: filing and unfiling - the lists' and positions' notices - Resync and rebuilding -
// the searches of Present - the box tests against Solids.

#include "world/cAIWorldIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "physics/cAIPosition.h"
#include "world/cAIReferenceLists.h"
#include "world/cAIThings.h"

namespace {

constexpr double GridLow = -125.0;
constexpr double GridSpan = 250.0;
// A solid spanning more cells than this is kept aside and tested by every mover.
constexpr int32_t MostCellsPerSolid = 64;

bool Finite(float v) { return std::isfinite(v); }

// The column (or row) of a grid of side cells across the land. Monotone in v, so a range of
// values maps onto a range of cells; beyond the walls the cells at the edge take everything.
// v must not be NaN.
int32_t CellOf(double v, int32_t side) {
    const double c = (v - GridLow) * (side / GridSpan);
    if (!(c >= 0)) return 0;
    if (c >= side) return side - 1;
    return static_cast<int32_t>(c);  // truncation is the floor here, c being >= 0
}

uint32_t Bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The extent of a box along one axis as the box test reads it: its two ends, whichever lies lower.
void Extent(float low, float high, float& from, float& to) {
    from = std::min(low, high);
    to = std::max(low, high);
}

[[gnu::always_inline]] inline bool FiniteBox(const AIPosition& p, float box[4]) {
    const float minX = p.MinX(), maxX = p.MaxX(), minY = p.MinY(), maxY = p.MaxY();
    // A box with a NaN end meets nothing; one with an infinite end is left to the plain scan.
    // (The lower and higher of two finite ends are finite: the four ends decide.)
    if (!(Finite(minX) && Finite(maxX) && Finite(minY) && Finite(maxY))) return false;
    Extent(minX, maxX, box[0], box[2]);
    Extent(minY, maxY, box[1], box[3]);
    return true;
}

void TakeOut(std::vector<int32_t>& v, int32_t rec) {
    auto it = std::find(v.begin(), v.end(), rec);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
}

template <typename E>
void InsertInOrder(std::vector<E>& v, E e) {
    auto it = std::lower_bound(v.begin(), v.end(), e, [](const E& a, const E& b) { return a.Seq < b.Seq; });
    v.insert(it, e);
}

template <typename E>
void TakeOutInOrder(std::vector<E>& v, int64_t seq) {
    auto it = std::lower_bound(v.begin(), v.end(), seq, [](const E& a, int64_t s) { return a.Seq < s; });
    if (it != v.end() && it->Seq == seq) v.erase(it);
}

bool Listable(int32_t kind) { return kind >= 0 && kind < KindSlots; }

}  // namespace

// --- set-up and filing

AIWorldIndex::AIWorldIndex(AIThingReferenceList& present, AIThingReferenceList& solids)
    : Present(&present), Solids(&solids) {
    Kinds.resize(KindSlots);
    PresentCells.resize(static_cast<size_t>(KindSlots) * Side * Side);
    SolidCells.resize(static_cast<size_t>(SolidSide) * SolidSide);
    BlockStamps.assign(static_cast<size_t>(Blocks) * Blocks, 0);
    SolidsInCell.assign(static_cast<size_t>(SolidSide) * SolidSide, 0);
    SolidBits.assign(static_cast<size_t>(SolidSide) * SolidSide / 64, 0);
    SolidsAround.assign(static_cast<size_t>(Areas) * Areas, 0);
    Present->Index = this;
    Solids->Index = this;
    Rebuild();
}

AIWorldIndex::~AIWorldIndex() { Detach(); }

void AIWorldIndex::Detach() {
    for (Record& r : Records)
        if (!r.Free && r.Position) {
            r.Position->Watcher = nullptr;
            r.Position->WatchDirty = false;
        }
    if (Present && Present->Index == this) Present->Index = nullptr;
    if (Solids && Solids->Index == this) Solids->Index = nullptr;
}

int32_t AIWorldIndex::RecordOf(AIThing* thing) {
    AIPosition& p = *thing->Position;
    if (p.Watcher == this) return p.WatchSlot;
    if (p.Watcher != nullptr) return -1;  // watched by another world: not ours to file
    int32_t rec;
    if (!FreeRecords.empty()) {
        rec = FreeRecords.back();
        FreeRecords.pop_back();
    } else {
        rec = static_cast<int32_t>(Records.size());
        Records.emplace_back();
        Snaps.emplace_back();
        Filing.push_back(0);
    }
    Record& r = Records[static_cast<size_t>(rec)];
    r = Record{};
    r.Free = false;
    r.Thing = thing;
    r.Position = &p;
    r.Kind = thing->Kind;
    Snaps[static_cast<size_t>(rec)] = Snapshot{&p, thing, {}, thing->Kind};
    Filing[static_cast<size_t>(rec)] = 0;
    p.Watcher = this;
    p.WatchSlot = rec;
    p.WatchDirty = false;
    return rec;
}

void AIWorldIndex::Release(int32_t rec) {
    Record& r = Records[static_cast<size_t>(rec)];
    if (r.Position && r.Position->Watcher == this) {
        r.Position->Watcher = nullptr;
        r.Position->WatchSlot = -1;
        r.Position->WatchDirty = false;
    }
    r = Record{};
    Snaps[static_cast<size_t>(rec)] = Snapshot{};
    Filing[static_cast<size_t>(rec)] = 0;
    FreeRecords.push_back(rec);
}

void AIWorldIndex::Mark(int32_t rec) {
    const Record& r = Records[static_cast<size_t>(rec)];
    Filing[static_cast<size_t>(rec)] = static_cast<uint8_t>(r.BoxPlace | (r.SolidSeq >= 0 ? IsSolid : 0));
}

void AIWorldIndex::TakeSnap(int32_t rec) {
    Snapshot& s = Snaps[static_cast<size_t>(rec)];
    const AIPosition& p = *s.Position;
    s.Bits[0] = Bits(p.X);
    s.Bits[1] = Bits(p.Y);
    s.Bits[2] = Bits(p.SizeX);
    s.Bits[3] = Bits(p.SizeY);
    s.Bits[4] = Finite(p.H) ? 0 : 1;
}

[[gnu::always_inline]] inline bool AIWorldIndex::SnapDiffers(int32_t rec) const {
    const Snapshot& s = Snaps[static_cast<size_t>(rec)];
    const AIPosition& p = *s.Position;
    // Asked of every filed thing every tick: all five compared at once, without branches.
    const uint32_t differs = (s.Bits[0] ^ Bits(p.X)) | (s.Bits[1] ^ Bits(p.Y)) | (s.Bits[2] ^ Bits(p.SizeX)) |
                             (s.Bits[3] ^ Bits(p.SizeY)) | (s.Bits[4] ^ (Finite(p.H) ? 0u : 1u));
    return differs != 0;
}

AIWorldIndex::Placement AIWorldIndex::PlaceOf(const Record& r) const {
    const AIPosition& p = *r.Position;
    Placement place;
    if (r.PresentSeq >= 0)
        place.Cell = Finite(p.X) && Finite(p.Y) && Finite(p.H) ? CellOf(p.X, Side) + Side * CellOf(p.Y, Side)
                                                               : Outlier;
    if (r.SolidSeq >= 0) {
        float box[4];
        if (FiniteBox(p, box)) {
            place.Box[0] = CellOf(box[0], SolidSide);
            place.Box[1] = CellOf(box[1], SolidSide);
            place.Box[2] = CellOf(box[2], SolidSide);
            place.Box[3] = CellOf(box[3], SolidSide);
            const int32_t cells = (place.Box[2] - place.Box[0] + 1) * (place.Box[3] - place.Box[1] + 1);
            place.BoxPlace = cells > MostCellsPerSolid ? InBig : InCells;
        } else {
            // A box with a NaN end meets nothing; one with an infinite end is tested by every mover.
            const bool nanEnd =
                std::isnan(p.MinX()) || std::isnan(p.MaxX()) || std::isnan(p.MinY()) || std::isnan(p.MaxY());
            place.BoxPlace = nanEnd ? NoBox : InBig;
        }
    }
    return place;
}

void AIWorldIndex::File(int32_t rec) {
    Record& r = Records[static_cast<size_t>(rec)];
    TakeSnap(rec);
    const Placement place = PlaceOf(r);
    r.Cell = place.Cell;
    if (r.Cell == Outlier) Outliers.push_back(rec);
    else if (r.Cell >= 0) PresentCell(r.Kind, r.Cell).push_back(rec);
    std::copy(place.Box, place.Box + 4, r.Box);
    r.BoxPlace = place.BoxPlace;
    const Entry solid{r.SolidSeq, rec, r.Position};
    if (r.BoxPlace == InBig) {
        InsertInOrder(BigSolids, solid);
    } else if (r.BoxPlace == InCells) {
        for (int32_t y = r.Box[1]; y <= r.Box[3]; ++y)
            for (int32_t x = r.Box[0]; x <= r.Box[2]; ++x) {
                const int32_t cell = x + SolidSide * y;
                InsertInOrder(SolidCell(cell), solid);
                if (SolidsInCell[static_cast<size_t>(cell)]++ == 0)
                    SolidBits[static_cast<size_t>(cell) / 64] |= uint64_t{1} << (cell % 64);
                CountAround(cell, 1);
            }
    }
    Mark(rec);
    Stamp(r);
}

void AIWorldIndex::CountAround(int32_t cell, int32_t delta) {
    const int32_t ax = cell % SolidSide / AreaSide, ay = cell / SolidSide / AreaSide;
    for (int32_t y = std::max(ay - 1, 0); y <= std::min(ay + 1, Areas - 1); ++y)
        for (int32_t x = std::max(ax - 1, 0); x <= std::min(ax + 1, Areas - 1); ++x)
            SolidsAround[static_cast<size_t>(x + Areas * y)] += delta;
}

// The cells the solid is filed in (or the solids kept aside) have changed.
void AIWorldIndex::Stamp(const Record& r) {
    if (r.BoxPlace == NoBox) return;
    ++Clock;
    if (r.BoxPlace == InBig) {
        BigStamp = Clock;
        return;
    }
    for (int32_t y = r.Box[1] / BlockSide; y <= r.Box[3] / BlockSide; ++y)
        for (int32_t x = r.Box[0] / BlockSide; x <= r.Box[2] / BlockSide; ++x)
            BlockStamps[static_cast<size_t>(x + Blocks * y)] = Clock;
}

void AIWorldIndex::Unfile(int32_t rec) {
    Record& r = Records[static_cast<size_t>(rec)];
    if (r.Cell == Outlier) TakeOut(Outliers, rec);
    else if (r.Cell >= 0) TakeOut(PresentCell(r.Kind, r.Cell), rec);
    r.Cell = -1;
    if (r.BoxPlace == InBig) {
        TakeOutInOrder(BigSolids, r.SolidSeq);
    } else if (r.BoxPlace == InCells) {
        for (int32_t y = r.Box[1]; y <= r.Box[3]; ++y)
            for (int32_t x = r.Box[0]; x <= r.Box[2]; ++x) {
                const int32_t cell = x + SolidSide * y;
                TakeOutInOrder(SolidCell(cell), r.SolidSeq);
                if (--SolidsInCell[static_cast<size_t>(cell)] == 0)
                    SolidBits[static_cast<size_t>(cell) / 64] &= ~(uint64_t{1} << (cell % 64));
                CountAround(cell, -1);
            }
    }
    Stamp(r);
    r.BoxPlace = NoBox;
    Mark(rec);
}

// --- notices from lists and positions

void AIWorldIndex::Added(const AIThingReferenceList& list, AIThing* thing) {
    if (Off) return;
    ++Changes;
    if (!thing || !thing->Position || !Listable(thing->Kind)) return GiveUp();
    const int32_t rec = RecordOf(thing);
    if (rec < 0) return GiveUp();
    Record& r = Records[static_cast<size_t>(rec)];
    // A member listed twice would be met twice by a scan; the index files each thing once.
    if (r.Kind != thing->Kind) return GiveUp();
    if (&list == Present) {
        if (r.PresentSeq >= 0) return GiveUp();
        Unfile(rec);
        r.PresentSeq = NextPresentSeq++;
        KindList(r.Kind).push_back(Entry{r.PresentSeq, rec, r.Position});
    } else {
        if (r.SolidSeq >= 0) return GiveUp();
        Unfile(rec);
        r.SolidSeq = NextSolidSeq++;
        // Told of a move while it was no solid: the collisions must see it filed afresh.
        if (r.Position->WatchDirty) DirtySolids.push_back(rec);
    }
    File(rec);
}

void AIWorldIndex::Removed(const AIThingReferenceList& list, AIThing* thing) {
    if (Off) return;
    ++Changes;
    if (!thing || !thing->Position || thing->Position->Watcher != this) return GiveUp();
    const int32_t rec = thing->Position->WatchSlot;
    Record& r = Records[static_cast<size_t>(rec)];
    Unfile(rec);
    if (&list == Present) {
        if (r.PresentSeq < 0) return GiveUp();
        std::vector<Entry>& kind = KindList(r.Kind);
        auto it = std::lower_bound(kind.begin(), kind.end(), r.PresentSeq,
                                   [](const Entry& e, int64_t seq) { return e.Seq < seq; });
        if (it == kind.end() || it->Rec != rec) return GiveUp();
        kind.erase(it);
        r.PresentSeq = -1;
    } else {
        if (r.SolidSeq < 0) return GiveUp();
        r.SolidSeq = -1;
        Mark(rec);
    }
    if (r.PresentSeq < 0 && r.SolidSeq < 0) Release(rec);
    else File(rec);
}

void AIWorldIndex::Cleared(const AIThingReferenceList&) {
    if (Off) return;
    Rebuild();
}

void AIWorldIndex::Touched(AIPosition& position) {
    position.WatchDirty = true;
    const int32_t rec = position.WatchSlot;
    (Filing[static_cast<size_t>(rec)] & IsSolid ? DirtySolids : Dirty).push_back(rec);
    ++Changes;
}

void AIWorldIndex::Forgotten(AIPosition& position) {
    // The thing is freed while a list still names it: nothing the index could answer for.
    position.Watcher = nullptr;
    const int32_t rec = position.WatchSlot;
    if (rec >= 0 && rec < static_cast<int32_t>(Records.size())) {
        Records[static_cast<size_t>(rec)].Position = nullptr;
        Snaps[static_cast<size_t>(rec)].Position = nullptr;
    }
    GiveUp();
}

void AIWorldIndex::Flush() {
    if (!DirtySolids.empty()) FlushList(DirtySolids, nullptr);
    if (!Dirty.empty()) FlushList(Dirty, nullptr);
}

// Only the mover moves while it travels, so the other solids are filed where they stand.
[[gnu::always_inline]] inline void AIWorldIndex::FlushSolids(const AIPosition* except) {
    if (!DirtySolids.empty() &&
        !(DirtySolids.size() == 1 && except->Watcher == this && DirtySolids[0] == except->WatchSlot))
        FlushList(DirtySolids, except);
}

void AIWorldIndex::FlushList(std::vector<int32_t>& dirty, const AIPosition* except) {
    size_t kept = 0;
    for (size_t i = 0; i < dirty.size(); ++i) {
        const int32_t rec = dirty[i];
        Record& r = Records[static_cast<size_t>(rec)];
        if (r.Free || !r.Position) continue;
        if (r.Position == except) {
            dirty[kept++] = rec;
            continue;
        }
        r.Position->WatchDirty = false;
        if (!SnapDiffers(rec)) continue;
        // Most moves stay within their cells: only the snapshot is new then.
        const Placement place = PlaceOf(r);
        if (place.Cell == r.Cell && place.BoxPlace == r.BoxPlace &&
            (place.BoxPlace != InCells || std::equal(place.Box, place.Box + 4, r.Box))) {
            TakeSnap(rec);
            continue;
        }
        Unfile(rec);
        File(rec);
    }
    dirty.resize(kept);
}

void AIWorldIndex::Resync() {
    if (!WorthServing()) {
        if (!Off) Sleep();
        // Asleep, the lists scan with nothing asked of the index, as if it were not there, but
        // for one tick in SampleEvery, when they tell it what the scans cost.
        Listen(++Ticks % SampleEvery == 0);
        return;
    }
    Listen(true);
    // Every record is read every tick, free or not: once most have been freed (a world that has
    // shrunk), filing the world afresh packs them.
    if (Off || (FreeRecords.size() > 64 && FreeRecords.size() > 2 * (Records.size() - FreeRecords.size()))) {
        Rebuild();
        return;
    }
    for (size_t i = 0; i < Snaps.size(); ++i) {
        const Snapshot& r = Snaps[i];
        if (!r.Thing) continue;
        if (r.Thing->Kind != r.Kind) {
            GiveUp();
            Rebuild();
            return;
        }
        if (!r.Position->WatchDirty && SnapDiffers(static_cast<int32_t>(i))) Touched(*r.Position);
    }
    Flush();
    if (++ServedTicks % ReleaseEvery == 0) ReleaseEmptyCells();
}

// Things wander over more and more cells as a run goes on; each cell's list keeps the room it
// once needed. Now and then the empty ones give it back, so the index holds room for what is
// filed now, not for every cell ever visited. No answer changes: an empty list stays empty.
void AIWorldIndex::ReleaseEmptyCells() {
    for (auto& c : PresentCells)
        if (c.empty() && c.capacity() > 0) std::vector<int32_t>().swap(c);
    for (auto& c : SolidCells)
        if (c.empty() && c.capacity() > 0) std::vector<Entry>().swap(c);
}

// A filed thing costs about as much to keep filed each tick, refiling it when it moves, as a scan
// spends on ten members; a tick's searches and tests weigh more or less than the next one's, so
// the index starts serving at twice the work at which it stops.
bool AIWorldIndex::WorthServing() {
    if (Present->Index == this) RecentWork = (RecentWork * 3 + ScanWork) / 4;
    ScanWork = 0;
    if (Serve != Policy::ByWork) return Serve == Policy::Always;
    const bool serving = !Off;
    return RecentWork > (serving ? 10u : 20u) * static_cast<uint64_t>(Present->Count());
}

void AIWorldIndex::SetPolicy(Policy policy) {
    Serve = policy;
    if (policy == Policy::Always && Off) Rebuild();
    if (policy == Policy::Never && !Off) Sleep();
    Listen(policy != Policy::Never);
}

void AIWorldIndex::Listen(bool on) {
    Present->Index = on ? this : nullptr;
    Solids->Index = on ? this : nullptr;
}

void AIWorldIndex::Sleep() {
    GiveUp();
    Asleep = true;
}

void AIWorldIndex::GiveUp() {
    for (size_t i = 0; i < Records.size(); ++i)
        if (!Records[i].Free) Release(static_cast<int32_t>(i));
    Records.clear();
    Snaps.clear();
    Filing.clear();
    FreeRecords.clear();
    Dirty.clear();
    DirtySolids.clear();
    std::fill(SolidsInCell.begin(), SolidsInCell.end(), 0);
    std::fill(SolidBits.begin(), SolidBits.end(), 0);
    std::fill(SolidsAround.begin(), SolidsAround.end(), 0);
    for (auto& k : Kinds) k.clear();
    // Cleared cells give their room back: a world that sleeps and wakes would otherwise keep the
    // room of every cell it ever filed.
    for (auto& c : PresentCells) std::vector<int32_t>().swap(c);
    for (auto& c : SolidCells) std::vector<Entry>().swap(c);
    Outliers.clear();
    BigSolids.clear();
    Neighbourhoods.clear();
    Spare.Stamp = 0;
    ++Clock;
    ++Changes;
    Off = true;
    Asleep = false;
}

void AIWorldIndex::Rebuild() {
    GiveUp();
    Off = false;
    Asleep = false;
    NextPresentSeq = 0;
    NextSolidSeq = 0;
    for (int32_t i = 0; i < Present->Count() && !Off; ++i) Added(*Present, Present->Thing(i));
    for (int32_t i = 0; i < Solids->Count() && !Off; ++i) Added(*Solids, Solids->Thing(i));
}

// --- searches of Present

int32_t AIWorldIndex::CountKind(int32_t kind) const {
    return Listable(kind) ? static_cast<int32_t>(KindList(kind).size()) : 0;
}

AIThing* AIWorldIndex::FirstOfKind(int32_t kind) const {
    if (!Listable(kind) || KindList(kind).empty()) return nullptr;
    return Records[static_cast<size_t>(KindList(kind).front().Rec)].Thing;
}

AIThing* AIWorldIndex::LastOfKind(int32_t kind) const {
    if (!Listable(kind) || KindList(kind).empty()) return nullptr;
    return Records[static_cast<size_t>(KindList(kind).back().Rec)].Thing;
}

AIThing* AIWorldIndex::NthOfKind(int32_t kind, int32_t n) const {
    if (!Listable(kind) || n < 0 || n >= static_cast<int32_t>(KindList(kind).size())) return nullptr;
    return Records[static_cast<size_t>(KindList(kind)[static_cast<size_t>(n)].Rec)].Thing;
}

// The cells holding every member whose distance from the position can be at most the radius.
// A member's distance is at least the rounded difference of the X (and of the Y), which lies
// within a relative 2^-24 of the true one, so the margin below keeps every such member in.
AIWorldIndex::Region AIWorldIndex::PointRegion(const AIPosition& p, float radius) const {
    const double r = std::max(0.0, static_cast<double>(radius));
    const double wx = r * (1 + 1e-6) + 1e-6 + std::fabs(static_cast<double>(p.X)) * 1e-12;
    const double wy = r * (1 + 1e-6) + 1e-6 + std::fabs(static_cast<double>(p.Y)) * 1e-12;
    return Region{CellOf(p.X - wx, Side), CellOf(p.Y - wy, Side), CellOf(p.X + wx, Side), CellOf(p.Y + wy, Side)};
}

void AIWorldIndex::GatherPresent(int32_t kind, const Region& g, std::vector<int32_t>& out) const {
    const size_t base = static_cast<size_t>(kind) * Side * Side;
    for (int32_t y = g.Y0; y <= g.Y1; ++y)
        for (int32_t x = g.X0; x <= g.X1; ++x) {
            const std::vector<int32_t>& cell = PresentCells[base + static_cast<size_t>(x + Side * y)];
            out.insert(out.end(), cell.begin(), cell.end());
        }
}

void AIWorldIndex::SortBySeq(std::vector<int32_t>& recs, bool solids) const {
    std::sort(recs.begin(), recs.end(), [this, solids](int32_t a, int32_t b) {
        const Record& ra = Records[static_cast<size_t>(a)];
        const Record& rb = Records[static_cast<size_t>(b)];
        return solids ? ra.SolidSeq < rb.SolidSeq : ra.PresentSeq < rb.PresentSeq;
    });
}

namespace {
bool FinitePlace(const AIPosition& p) { return Finite(p.X) && Finite(p.Y) && Finite(p.H); }

int32_t Cells(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return (x1 - x0 + 1) * (y1 - y0 + 1); }

// The nearest searches' choice: the least distance within the radius, the earlier member on a
// tie, exactly as a scan that starts from radius + 1 and keeps only strictly nearer members.
struct NearestChoice {
    float Radius;
    float Start;
    float Best;
    int64_t BestSeq = std::numeric_limits<int64_t>::max();
    AIThing* Result = nullptr;

    explicit NearestChoice(float radius) : Radius(radius), Start(radius + 1), Best(radius + 1) {}

    void Offer(AIThing* m, float d, int64_t seq) {
        if (!(d <= Radius)) return;
        if (Result == nullptr ? d < Start : (d < Best || (d == Best && seq < BestSeq))) {
            Best = d;
            BestSeq = seq;
            Result = m;
        }
    }
};
}  // namespace

bool AIWorldIndex::AnyOfKindWithin(int32_t kind, const AIPosition& position, float range) {
    if (!Listable(kind)) return false;
    const std::vector<Entry>& members = KindList(kind);
    if (members.empty()) return false;
    Flush();
    const bool finite = FinitePlace(position) && Finite(range);
    const Region g = finite ? PointRegion(position, range) : Region{0, 0, Side - 1, Side - 1};
    if (!finite || Cells(g.X0, g.Y0, g.X1, g.Y1) >= static_cast<int32_t>(members.size())) {
        for (const Entry& e : members)
            if (position.Distance(*Records[static_cast<size_t>(e.Rec)].Position) <= range) return true;
        return false;
    }
    const size_t base = static_cast<size_t>(kind) * Side * Side;
    for (int32_t y = g.Y0; y <= g.Y1; ++y)
        for (int32_t x = g.X0; x <= g.X1; ++x)
            for (int32_t rec : PresentCells[base + static_cast<size_t>(x + Side * y)])
                if (position.Distance(*Records[static_cast<size_t>(rec)].Position) <= range) return true;
    for (int32_t rec : Outliers) {
        const Record& r = Records[static_cast<size_t>(rec)];
        if (r.Kind == kind && position.Distance(*r.Position) <= range) return true;
    }
    return false;
}

AIThing* AIWorldIndex::NearestOfKind(int32_t kind, const AIPosition& position, float radius, bool freeOnly) {
    if (!Listable(kind)) return nullptr;
    const std::vector<Entry>& members = KindList(kind);
    if (members.empty()) return nullptr;
    Flush();
    auto skip = [&](const Record& r) { return r.Position == &position || (freeOnly && r.Position->Held); };
    NearestChoice choice(radius);
    const bool finite = FinitePlace(position) && Finite(radius);
    const Region g = finite ? PointRegion(position, radius) : Region{0, 0, Side - 1, Side - 1};
    if (!finite || Cells(g.X0, g.Y0, g.X1, g.Y1) >= static_cast<int32_t>(members.size())) {
        // Few of the kind: walk them all in list order.
        for (const Entry& e : members) {
            const Record& r = Records[static_cast<size_t>(e.Rec)];
            if (!skip(r)) choice.Offer(r.Thing, position.Distance(*r.Position), e.Seq);
        }
        return choice.Result;
    }
    const size_t base = static_cast<size_t>(kind) * Side * Side;
    for (int32_t y = g.Y0; y <= g.Y1; ++y)
        for (int32_t x = g.X0; x <= g.X1; ++x)
            for (int32_t rec : PresentCells[base + static_cast<size_t>(x + Side * y)]) {
                const Record& r = Records[static_cast<size_t>(rec)];
                if (!skip(r)) choice.Offer(r.Thing, position.Distance(*r.Position), r.PresentSeq);
            }
    for (int32_t rec : Outliers) {
        const Record& r = Records[static_cast<size_t>(rec)];
        if (r.Kind == kind && !skip(r)) choice.Offer(r.Thing, position.Distance(*r.Position), r.PresentSeq);
    }
    return choice.Result;
}

AIThing* AIWorldIndex::NearestThing(const AIThing* excluded, const AIPosition& position, float radius) {
    Flush();
    NearestChoice choice(radius);
    const bool finite = FinitePlace(position) && Finite(radius);
    const Region g = finite ? PointRegion(position, radius) : Region{0, 0, Side - 1, Side - 1};
    auto offer = [&](int32_t rec) {
        const Record& r = Records[static_cast<size_t>(rec)];
        if (r.Thing == excluded || r.Kind == tkVibe) return;
        choice.Offer(r.Thing, position.Distance(*r.Position), r.PresentSeq);
    };
    if (!finite || Cells(g.X0, g.Y0, g.X1, g.Y1) * 4 >= Present->Count()) {
        for (int32_t i = 0; i < Present->Count(); ++i) {
            AIThing* m = Present->Thing(i);
            if (m == excluded || m->Kind == tkVibe) continue;
            choice.Offer(m, position.Distance(*m->Position), i);
        }
        return choice.Result;
    }
    VisitRegion(g, tkVibe, offer);
    return choice.Result;
}

AIThing* AIWorldIndex::FarthestOfKind(const AIPosition& position, int32_t kind) const {
    if (!Listable(kind)) return nullptr;
    float best = 0;
    AIThing* result = nullptr;
    for (const Entry& e : KindList(kind)) {
        const Record& r = Records[static_cast<size_t>(e.Rec)];
        float d = position.Distance(*r.Position);
        if (d > best) {
            best = d;
            result = r.Thing;
        }
    }
    return result;
}

void AIWorldIndex::BlastPush(const AIPosition& p, float radius) {
    Flush();
    if (!FinitePlace(p) || !Finite(radius)) {
        Present->BlastPushPlain(p, radius, 0);
        return;
    }
    // Each member takes one push that depends on nothing but the two places, so the order of
    // the pushes cannot change a result.
    const Region g = PointRegion(p, radius);
    auto push = [&](int32_t rec) {
        const Record& r = Records[static_cast<size_t>(rec)];
        if (r.Position == &p || r.Kind == tkExplosion) return;
        float d = p.Distance(*r.Position);
        if (d >= radius) return;
        float b = d >= 1 ? d : 1;
        const AIPosition& mp = *r.Position;
        r.Position->AppliedForce->AddComponents((mp.X - p.X) / b, (mp.Y - p.Y) / b, (mp.H - (p.H - 1)) / b);
    };
    VisitRegion(g, tkExplosion, push);
}

void AIWorldIndex::HurtWithin(const AIPosition& p, int32_t amount, float radius) {
    Flush();
    if (!FinitePlace(p) || !Finite(radius)) {
        Present->HurtWithinPlain(p, amount, radius, 0);
        return;
    }
    std::vector<int32_t> candidates;
    const Region g = PointRegion(p, radius);
    for (int32_t kind = 0; kind < KindSlots; ++kind)
        if (kind != tkExplosion && !KindList(kind).empty()) GatherPresent(kind, g, candidates);
    for (int32_t rec : Outliers)
        if (Records[static_cast<size_t>(rec)].Kind != tkExplosion) candidates.push_back(rec);
    SortBySeq(candidates, false);
    const uint64_t before = Changes;
    for (int32_t rec : candidates) {
        AIThing* m = Records[static_cast<size_t>(rec)].Thing;
        if (m->Position.get() == &p) continue;
        if (!(p.Distance(*m->Position) < radius)) continue;
        m->Hurt(amount);
        if (Changes != before || Off) {
            // The hurt moved or made something: the rest of the walk is the plain one.
            const int32_t at = Present->IndexOf(m);
            Present->HurtWithinPlain(p, amount, radius, at + 1);
            return;
        }
    }
}

// --- box tests against Solids

void AIWorldIndex::GatherSolids(double x0, double y0, double x1, double y1, std::vector<Entry>& out) {
    out.clear();
    const int32_t cx0 = CellOf(x0, SolidSide), cy0 = CellOf(y0, SolidSide), cx1 = CellOf(x1, SolidSide), cy1 = CellOf(y1, SolidSide);
    int32_t sources = BigSolids.empty() ? 0 : 1;
    for (int32_t y = cy0; y <= cy1; ++y)
        for (int32_t x = cx0; x <= cx1; ++x) {
            const std::vector<Entry>& cell = SolidCell(x + SolidSide * y);
            if (cell.empty()) continue;
            out.insert(out.end(), cell.begin(), cell.end());
            ++sources;
        }
    out.insert(out.end(), BigSolids.begin(), BigSolids.end());
    // Each cell is in list order already; several are merged into list order, each solid once.
    if (sources <= 1) return;
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.Seq < b.Seq; });
    out.erase(std::unique(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.Seq == b.Seq; }),
              out.end());
}

namespace {
bool Inside(const float box[4], const double region[4]) {
    return box[0] >= region[0] && box[1] >= region[1] && box[2] <= region[2] && box[3] <= region[3];
}
}  // namespace

[[gnu::always_inline]] inline AIWorldIndex::Neighbourhood& AIWorldIndex::NeighbourhoodOf(const AIPosition& mover) {
    if (mover.Watcher != this) return Spare;
    const size_t rec = static_cast<size_t>(mover.WatchSlot);
    if (Neighbourhoods.size() <= rec) Neighbourhoods.resize(Records.size());
    return Neighbourhoods[rec];
}

[[gnu::always_inline]] inline bool AIWorldIndex::Current(Neighbourhood& n, const float box[4]) {
    if (n.Stamp == 0 || !Inside(box, n.Box)) return false;
    if (n.Stamp == Clock) return true;
    return Unchanged(n);
}

bool AIWorldIndex::Unchanged(Neighbourhood& n) {
    if (BigStamp > n.Stamp) return false;
    for (int32_t y = n.Blocks[1]; y <= n.Blocks[3]; ++y)
        for (int32_t x = n.Blocks[0]; x <= n.Blocks[2]; ++x)
            if (BlockStamps[static_cast<size_t>(x + Blocks * y)] > n.Stamp) return false;
    // Nothing near has changed since it was gathered: it is what a gathering now would give.
    n.Stamp = Clock;
    return true;
}

void AIWorldIndex::Collide(AIPosition& mover, float dX, float dY, float dH) {
    float box[4];
    if (!FiniteBox(mover, box)) {
        mover.CollideFrom(0, dX, dY, dH);
        return;
    }
    FlushSolids(&mover);
    Neighbourhood& n = NeighbourhoodOf(mover);
    if (!Current(n, box)) {
        // A region around the mover wide enough for the rest of its travel, most of the time.
        const double reach = 0.5 + std::min(16.0, static_cast<double>(mover.Velocity->HorizontalMagnitude()));
        const double region[4] = {box[0] - reach, box[1] - reach, box[2] + reach, box[3] + reach};
        Gather(n, mover, region);
    }
    // The mover's height ends, read again after every push-back (nothing else moves meanwhile),
    // and the lower and the higher of them: a box of negative height has its top below its bottom.
    float minH = mover.MinH(), maxH = mover.MaxH();
    float lowH = std::min(minH, maxH), highH = std::max(minH, maxH);
    AIPosition* const* const end = n.Solids.data() + n.Solids.size();
    for (AIPosition* const* e = n.Solids.data(); e != end; ++e) {
        AIPosition& other = **e;
        // Stacked solids part mostly by height: that axis of the box test is asked first, and a
        // solid wholly above or below both of the mover's ends is passed over at once. (An end
        // that is not a number meets nothing: the lower and the higher are then the other end,
        // which decides alone, or not numbers, which pass nothing over.)
        const float otherMinH = other.MinH(), otherMaxH = other.MaxH();
        if (highH < otherMinH || lowH > otherMaxH) continue;
        const bool meetH = (maxH >= otherMinH && maxH <= otherMaxH) || (minH >= otherMinH && minH <= otherMaxH);
        if (!meetH || &other == &mover) continue;
        if (!mover.Overlaps(other)) continue;
        other.AppliedForce->AddComponents(dX, dY, dH);
        mover.Shift(-dX, -dY, -dH);
        mover.Velocity->AddComponents(-1.5f * dX, -1.5f * dY, -1.5f * dH);
        if (!FiniteBox(mover, box) || !Inside(box, n.Box)) {
            // Pushed back out of the region: the rest of the list is tested plainly.
            const int32_t next = Solids->IndexOf(Records[static_cast<size_t>(other.WatchSlot)].Thing) + 1;
            mover.CollideFrom(next, dX, dY, dH);
            return;
        }
        minH = mover.MinH();
        maxH = mover.MaxH();
        lowH = std::min(minH, maxH);
        highH = std::max(minH, maxH);
    }
}

bool AIWorldIndex::NoSolidsAlong(const AIPosition& mover, float dX, float dY) {
    // Most movers are no solids and far from every solid: a mover within the walls whose whole
    // travel, box and all, spans less than three (under two cells either way of its place) meets
    // none when no solid is filed in its area of cells nor in the eight around it. (A span that
    // is not a number fails the test and goes the long way below.)
    if ((mover.Watcher != this || !(Filing[static_cast<size_t>(mover.WatchSlot)] & IsSolid)) && BigSolids.empty()) {
        const float x = mover.X, y = mover.Y;
        const float span = std::fabs(mover.SizeX) + std::fabs(mover.SizeY) + std::fabs(dX) + std::fabs(dY);
        if (x >= -125 && x <= 125 && y >= -125 && y <= 125 && span < 3) {
            FlushSolids(&mover);
            const int32_t area = CellOf(x, SolidSide) / AreaSide + Areas * (CellOf(y, SolidSide) / AreaSide);
            if (SolidsAround[static_cast<size_t>(area)] == 0) return true;
        }
    }
    float box[4];
    if (!FiniteBox(mover, box) || !Finite(dX) || !Finite(dY)) return false;
    // Within the walls every shift ends between the start and the end of the travel (a wall
    // only stops it); a place beyond the walls would be pulled back inside at the first shift.
    if (!(mover.X >= -125 && mover.X <= 125 && mover.Y >= -125 && mover.Y <= 125)) return false;
    // The sub-steps add up to the whole displacement up to rounding, which the margin covers.
    const double margin = 0.01 + (std::fabs(static_cast<double>(dX)) + std::fabs(static_cast<double>(dY))) * 1e-4;
    float swept[4] = {box[0], box[1], box[2], box[3]};
    swept[dX < 0 ? 0 : 2] += dX;
    swept[dY < 0 ? 1 : 3] += dY;
    if (!Finite(swept[0]) || !Finite(swept[1]) || !Finite(swept[2]) || !Finite(swept[3])) return false;
    FlushSolids(&mover);
    const double region[4] = {swept[0] - margin, swept[1] - margin, swept[2] + margin, swept[3] + margin};
    // A mover that is no solid itself meets none where no solid is filed.
    if ((mover.Watcher != this || (Filing[static_cast<size_t>(mover.WatchSlot)] & 3) == NoBox) &&
        NoSolidIn(region[0], region[1], region[2], region[3]))
        return true;
    Neighbourhood& n = NeighbourhoodOf(mover);
    const bool covered = region[0] >= n.Box[0] && region[1] >= n.Box[1] && region[2] <= n.Box[2] &&
                         region[3] <= n.Box[3];
    if (!covered || !Current(n, box)) {
        // Gathered with a little to spare, so that the collision tests of this travel use it too.
        const double wider[4] = {region[0] - 0.5, region[1] - 0.5, region[2] + 0.5, region[3] + 0.5};
        Gather(n, mover, wider);
    } else if (n.Mover != &mover) {
        n.Mover = &mover;
        n.Others = 0;
        for (const AIPosition* e : n.Solids) n.Others += e != &mover;
    }
    return n.Others == 0;
}

namespace {
// The bits of cells lo .. hi of one word of a row (0 <= lo <= hi <= 63).
uint64_t Span(int32_t lo, int32_t hi) { return (~uint64_t{0} >> (63 - hi)) & (~uint64_t{0} << lo); }
}  // namespace

bool AIWorldIndex::NoSolidIn(double x0, double y0, double x1, double y1) const {
    if (!BigSolids.empty()) return false;
    const int32_t cx0 = CellOf(x0, SolidSide), cy0 = CellOf(y0, SolidSide), cx1 = CellOf(x1, SolidSide),
                  cy1 = CellOf(y1, SolidSide);
    // A row of cells is two words of bits: the columns asked of each word, then every row.
    static_assert(SolidSide == 128);
    const uint64_t low = cx0 < 64 ? Span(cx0, std::min(cx1, 63)) : 0;
    const uint64_t high = cx1 >= 64 ? Span(std::max(cx0, 64) - 64, cx1 - 64) : 0;
    const uint64_t* row = SolidBits.data() + 2 * cy0;
    for (int32_t y = cy0; y <= cy1; ++y, row += 2)
        if (((row[0] & low) | (row[1] & high)) != 0) return false;
    return true;
}

void AIWorldIndex::Gather(Neighbourhood& n, const AIPosition& mover, const double region[4]) {
    std::copy(region, region + 4, n.Box);
    for (int i = 0; i < 4; ++i) n.Blocks[i] = static_cast<int16_t>(CellOf(n.Box[i], SolidSide) / BlockSide);
    GatherSolids(n.Box[0], n.Box[1], n.Box[2], n.Box[3], Scratch);
    n.Solids.clear();
    n.Others = 0;
    for (const Entry& e : Scratch) {
        n.Solids.push_back(e.Position);
        n.Others += e.Position != &mover;
    }
    n.Stamp = Clock;
    n.Mover = &mover;
}

bool AIWorldIndex::OverlapsAnySolid(const AIPosition& position) {
    float box[4];
    if (!FiniteBox(position, box)) return position.OverlapsAnySolidPlain();
    FlushSolids(&position);
    GatherSolids(box[0], box[1], box[2], box[3], Scratch);
    for (const Entry& e : Scratch) {
        const AIPosition& other = *Records[static_cast<size_t>(e.Rec)].Position;
        if (&other != &position && position.Overlaps(other)) return true;
    }
    return false;
}
