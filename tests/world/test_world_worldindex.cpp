// The world's index against the plain scans: every search and every collision gives the same
// answer either way, so whole worlds run the same tick for tick.

#include "WorldFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "world/cAIWorldIndex.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
// The sanitized debug build runs the same worlds for fewer ticks.
constexpr int LongRun = 150;
constexpr int RandomRun = 100;
constexpr uint64_t RandomWorlds = 3;
constexpr int Queries = 300;
constexpr int SoakRun = 3000;
#else
constexpr int LongRun = 10000;
constexpr int RandomRun = 1500;
constexpr uint64_t RandomWorlds = 6;
constexpr int Queries = 1500;
constexpr int SoakRun = 6000;
#endif

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float CellEdge = 250.0f / 32;  // the grid's pitch: things on its lines are worth testing

class IndexMatchesScans : public WorldFixture {
protected:
    using Step = std::function<void(AIReality&)>;

    // The world's digest after every tick of one run from the seed.
    // Unless told to weigh the work, the index answers whatever the world.
    std::vector<uint64_t> Run(bool linear, uint64_t seed, int ticks, const Step& setUp, const Step& beforeTick) {
        Reality.reset();
        Reality = std::make_unique<AIReality>();
        Reality->SetLinearScans(linear);
        if (!linear && !ServedByWork) List().WorldIndex()->SetPolicy(AIWorldIndex::Policy::Always);
        SeedRandom(seed);
        setUp(*Reality);
        std::vector<uint64_t> digests{WorldHash()};
        for (int t = 0; t < ticks; ++t) {
            if (beforeTick) beforeTick(*Reality);
            Frame();
            digests.push_back(WorldHash());
        }
        // A run that fell back to the scans for good would prove nothing.
        if (!linear) {
            EXPECT_TRUE(List().WorldIndex() && List().WorldIndex()->Usable());
        }
        return digests;
    }

    bool ServedByWork = false;

    void ExpectSameRuns(uint64_t seed, int ticks, const Step& setUp, const Step& beforeTick = {}) {
        const std::vector<uint64_t> indexed = Run(false, seed, ticks, setUp, beforeTick);
        const std::vector<uint64_t> plain = Run(true, seed, ticks, setUp, beforeTick);
        ASSERT_EQ(indexed.size(), plain.size());
        for (size_t t = 0; t < indexed.size(); ++t)
            if (indexed[t] != plain[t]) {
                ADD_FAILURE() << "seed " << seed << ": the two worlds part after tick " << t;
                return;
            }
    }

    // A spot anywhere, now and then on a grid line, a wall or just outside the walls.
    static float Coordinate() {
        switch (Random(6)) {
            case 0: return -125 + CellEdge * static_cast<float>(Random(33));
            case 1: return Random(2) ? 125.0f : -125.0f;
            default: return 250 * Random() - 125;
        }
    }
};

TEST_F(IndexMatchesScans, FullWorldTickForTick) {
    ExpectSameRuns(11, LongRun, [](AIReality& r) { BuildFullWorld(r, 11); });
}

TEST_F(IndexMatchesScans, DynamicWorldTickForTick) {
    ExpectSameRuns(
        12, LongRun,
        [](AIReality& r) {
            auto* bot = dynamic_cast<AIQuestrel*>(r.Environment->ThingList->CreateThing(tkQuestrelBot));
            if (bot) bot->Controlled = true;
            r.Environment->ThingList->CreateThing(tkBall);
        },
        [](AIReality& r) { RunDynamicWorld(r); });
}

// Random kinds at random places and speeds, footballs among the solids, and bombs on short
// fuses that blow the lot about. The worlds shrink as they blow up, and the index, weighing the
// work, stops serving and starts again as they do.
TEST_F(IndexMatchesScans, RandomWorldsTickForTick) {
    ServedByWork = true;
    const ThingKind kinds[] = {tkBall,  tkQuestrelBot, tkApple,  tkBird,   tkAppleTree, tkBrick, tkBomb,
                               tkBomb,  tkCrab,        tkHawk,   tkGrazer, tkTrex,      tkWeapon, tkBrick};
    for (uint64_t seed = 1; seed <= RandomWorlds; ++seed) {
        ExpectSameRuns(seed, RandomRun, [&kinds](AIReality& r) {
            AIThingList& list = *r.Environment->ThingList;
            const int32_t n = 100 + Random(300);
            for (int32_t i = 0; i < n; ++i) {
                AIThing* t = list.CreateThing(kinds[Random(static_cast<int32_t>(std::size(kinds)))]);
                if (!t) continue;
                AIPosition& p = *t->Position;
                p.SetLocation(Coordinate(), Coordinate(), Random(3) == 0 ? 0 : 40 * Random());
                p.Velocity->SetComponents(4 * Random() - 2, 4 * Random() - 2, 2 * Random() - 1);
                if (auto* bomb = dynamic_cast<AIBomb*>(t)) bomb->FuseTime = 20 + Random(400);
                if (t->Kind == tkBall && Random(2) == 0) {
                    p.Solid = true;
                    list.Solids->Add(t);
                }
            }
        });
    }
}

// Apples rolling about in a world that looks around hard for a while and then not at all, over
// and over: the index,
// weighing the work, starts and stops serving, and things moved while it sleeps (one of them
// written behind its back) are met where they are once it serves again.
TEST_F(IndexMatchesScans, IndexThatSleepsAndWakesMeetsWhatMovedMeanwhile) {
    ServedByWork = true;
    ExpectSameRuns(
        10, 200,
        [](AIReality& r) {
            AIThingList& list = *r.Environment->ThingList;
            for (int i = 0; i < 40; ++i)
                if (AIThing* t = list.CreateThing(tkApple)) {
                    t->Position->SetLocation(Coordinate(), Coordinate(), 0);
                    t->Position->Velocity->SetComponents(2 * Random() - 1, 2 * Random() - 1, 0);
                }
        },
        [](AIReality& r) {
            const AIThingReferenceList& present = *r.Environment->ThingList->Present;
            if (r.TickCount % 40 < 20) {
                AIPosition at(nullptr);
                for (int q = 0; q < 200; ++q) {
                    at.SetLocation(Coordinate(), Coordinate(), 0);
                    if (AIThing* t = present.NearestThing(nullptr, at, 30)) t->Position->AppliedForce->AddComponents(0.2f, 0, 0);
                }
            } else if (r.TickCount % 40 == 30 && present.Count() > 0) {
                present.Thing(0)->Position->X = Coordinate();
            }
        });
}

// A fast mover landing in a row of solids is pushed back from one into the next, out of the
// neighbourhood the index looked at, and on into the solids further along the list.
TEST_F(IndexMatchesScans, MoverPushedFarBackMeetsTheSolidsFurtherOn) {
    ExpectSameRuns(3, 4, [](AIReality& r) {
        AIThingList& list = *r.Environment->ThingList;
        for (float x : {15.8f, 19.9f, 23.9f, 27.9f}) {
            AIThing* brick = list.CreateThing(tkBrick);
            brick->Position->SetBox(true, 1, 1, 1);
            brick->Position->SetLocation(x, 0, 0);
        }
        AIThing* ball = list.CreateThing(tkBall);
        ball->Position->SetLocation(20, 0.2f, 0);
        ball->Position->AppliedForce->Clear();
        ball->Position->Velocity->SetComponents(-5, 0, 0);
    });
}

// Things that are no solids flying across solids that stand where the index's cells meet: on
// the line through the middle of the land, where a row of cells passes from one word of bits to
// the next, and against the walls, where the first and the last cells are.
TEST_F(IndexMatchesScans, MoversCrossSolidsOnTheSeamsOfTheCells) {
    ExpectSameRuns(4, 80, [](AIReality& r) {
        AIThingList& list = *r.Environment->ThingList;
        const float seams[] = {-125.0f, -2.1f, -0.9f, -0.01f, 0.0f, 1.0f, 1.96f, 123.9f};
        for (float x : seams)
            for (float y : {-125.0f, -0.5f, 0.0f, 123.9f}) {
                AIThing* brick = list.CreateThing(tkBrick);
                if (!brick) continue;
                brick->Position->SetBox(true, 1, 1, 1);
                brick->Position->SetLocation(x, y, 0);
                brick->Position->Velocity->Clear();
            }
        for (int i = 0; i < 40; ++i) {
            AIThing* ball = list.CreateThing(tkBall);
            if (!ball) break;
            AIPosition& p = *ball->Position;
            const float x = seams[Random(static_cast<int32_t>(std::size(seams)))];
            p.SetLocation(x + 6 * Random() - 3, Random(2) ? 6 * Random() - 3 : 120 * Random() - 125, Random(3) ? 0 : 0.5f);
            p.AppliedForce->Clear();
            p.Velocity->SetComponents(3 * Random() - 1.5f, 3 * Random() - 1.5f, 0);
        }
    });
}

// Boxes of negative size along some axis, for solids and movers alike: the box test reads each
// axis by the box's two ends, so a mover whose top lies below its bottom still meets a solid
// that holds one of its ends.
TEST_F(IndexMatchesScans, BoxesOfNegativeSizeMeetAsInTheScan) {
    ExpectSameRuns(6, 60, [](AIReality& r) {
        AIThingList& list = *r.Environment->ThingList;
        auto size = [] { return (Random(2) ? 1.0f : -1.0f) * (0.5f + Random()); };
        for (int i = 0; i < 16; ++i) {
            AIThing* brick = list.CreateThing(tkBrick);
            if (!brick) break;
            brick->Position->SetBox(true, size(), size(), size());
            brick->Position->SetLocation(16 * Random() - 8, 16 * Random() - 8, Random(2) ? 0 : 1.5f * Random());
            brick->Position->Velocity->Clear();
        }
        for (int i = 0; i < 48; ++i) {
            AIThing* ball = list.CreateThing(tkBall);
            if (!ball) break;
            AIPosition& p = *ball->Position;
            p.SetBox(Random(4) == 0, size(), size(), size());
            if (p.Solid) list.Solids->Add(ball);
            p.SetLocation(20 * Random() - 10, 20 * Random() - 10, Random(2) ? 0 : 2 * Random());
            p.AppliedForce->Clear();
            p.Velocity->SetComponents(2 * Random() - 1, 2 * Random() - 1, 0);
        }
    });
}

// Movers that are no solids travel a little further than two of the index's areas of cells
// (7.8125 across) from the edge of their own area, each towards a solid that stands just past
// the areas next to its own: only a short travel may be answered from those areas alone.
TEST_F(IndexMatchesScans, TravelsPastTheNeighbouringAreasMeetTheirSolids) {
    ExpectSameRuns(7, 6, [](AIReality& r) {
        AIThingList& list = *r.Environment->ThingList;
        struct Lane {
            bool alongY;
            float sign;
            float travel;
            float across;  // the lane's other coordinate, kept three areas and more from the rest
        };
        const Lane lanes[] = {{false, 1, 7.95f, -100}, {false, 1, 8.6f, -75},  {false, -1, 7.95f, -50},
                              {false, -1, 8.6f, -25},  {true, 1, 7.95f, 40},   {true, 1, 8.6f, 65},
                              {true, -1, 7.95f, 90},   {true, -1, 8.6f, 115}};
        for (const Lane& lane : lanes) {
            // Along the lane the areas meet at 0: the mover starts at the far edge of its area.
            const float moverAt = lane.sign > 0 ? 7.8f : 0.0f;
            const float solidAt = lane.sign > 0 ? 15.7f : -8.9f;
            AIThing* brick = list.CreateThing(tkBrick);
            AIThing* ball = list.CreateThing(tkBall);
            if (!brick || !ball) break;
            brick->Position->SetBox(true, 1, 1, 1);
            ball->Position->SetBox(false, 0.05f, 0.05f, 0.05f);
            for (auto [p, along, across] : {std::tuple{brick->Position.get(), solidAt, lane.across - 0.5f},
                                            std::tuple{ball->Position.get(), moverAt, lane.across}}) {
                p->SetLocation(lane.alongY ? across : along, lane.alongY ? along : across, 0);
                p->Velocity->Clear();
                p->AppliedForce->Clear();
            }
            // The ground takes a fifth of the speed before the travel.
            const float speed = lane.sign * lane.travel / 0.8f;
            ball->Position->Velocity->SetComponents(lane.alongY ? 0 : speed, lane.alongY ? speed : 0, 0);
        }
    });
}

// A thing told of a move, then made a solid and moved on within one tick, with no search in
// between, is met by the movers where it stands.
TEST_F(IndexMatchesScans, ThingMadeSolidAfterAMoveIsMetWhereItMovedOn) {
    ExpectSameRuns(8, 3, [this](AIReality&) {
        AIPosition& ball = *MakeAt(tkBall, 27, 0.2f, 0)->Position;
        ball.Velocity->SetComponents(4, 0, 0);
        ProbeThing* probe = AddProbe(tkBall, -60, -60, 0);
        probe->OnAct = [this](ProbeThing& self) {
            if (self.Age != 1) return;
            AIPosition& p = *self.Position;
            p.SetBox(true, 1, 1, 1);
            p.SetLocation(-30, 40, 0);
            List().Solids->Add(&self);
            p.SetLocation(30, 0, 0);
        };
    });
}

// A busy world that the index leaves to the plain scans keeps what the index has been told of
// its moves within the world's size however long it runs: things come and go, and the places
// they leave are taken by newcomers that move in their turn. So does a world that it serves.
TEST_F(IndexMatchesScans, MovesToldInASmallWorldDoNotPileUp) {
    for (bool small : {true, false}) {
        SCOPED_TRACE(small ? "left to the scans" : "served by the index");
        Reality.reset();
        Reality = std::make_unique<AIReality>();
        AIWorldIndex& index = *List().WorldIndex();
        index.SetPolicy(small ? AIWorldIndex::Policy::Never : AIWorldIndex::Policy::Always);
        SeedRandom(9);
        auto* bot = dynamic_cast<AIQuestrel*>(List().CreateThing(tkQuestrelBot));
        ASSERT_NE(bot, nullptr);
        bot->Controlled = true;
        List().CreateThing(tkBall);
        for (int i = 0; i < 12; ++i) {
            AIThing* brick = List().CreateThing(tkBrick);
            if (brick) brick->Position->SetLocation(10 * Random() - 5, 10 * Random() - 5, 0);
        }
        size_t most = 0;
        for (int t = 0; t < SoakRun; ++t) {
            RunDynamicWorld(*Reality);
            // Bombs on short fuses among the bricks, so that solids move and things leave.
            if (t % 40 == 0)
                if (auto* bomb = MakeAt<AIBomb>(tkBomb, 8 * Random() - 4, 8 * Random() - 4, 0))
                    bomb->FuseTime = 10;
            Frame();
            most = std::max(most, static_cast<size_t>(List().Present->Count() + List().Solids->Count()));
            ASSERT_LE(index.MovesPending(), 2 * most) << "tick " << t;
        }
        ASSERT_LT(List().Present->Count(), 256);
    }
}

// Every search asked at many places and radii, some of them exactly a member's distance, with
// members on the grid lines, outside the walls and at places that are not numbers.
TEST_F(IndexMatchesScans, EverySearchAgreesAtEdgesAndTies) {
    SeedRandom(5);
    std::vector<AIThing*> things;
    // Four kinds, each within its limit.
    for (int i = 0; i < 300; ++i) {
        const ThingKind kind = i < 18 ? tkBall : i < 33 ? tkQuestrelBot : i < 90 ? tkApple : tkBird;
        things.push_back(AddProbe(kind, Coordinate(), Coordinate(), 3 * Random()));
    }
    // Twins at one spot and a ring of equals around another, met in list order.
    for (int i = 0; i < 4; ++i) things.push_back(AddProbe(tkBall, 3, 3, 0));
    for (int i = 0; i < 8; ++i) things.push_back(AddProbe(tkBall, 3 + (i % 2 ? 5.0f : -5.0f), -40, 0));
    things[7]->Position->SetX(NaN);
    things[8]->Position->SetH(NaN);
    things[9]->Position->X = 400;  // written past the walls behind the index's back
    things[10]->Position->Held = true;
    Frame();  // the next tick catches up with the direct write

    AIPosition at(nullptr);
    std::string indexed, plain;
    for (int q = 0; q < Queries; ++q) {
        // A query place: a member's own position, or a free spot.
        const AIPosition* place = &at;
        if (Random(3) == 0) {
            place = things[static_cast<size_t>(Random(static_cast<int32_t>(things.size())))]->Position.get();
        } else {
            at.SetLocation(Coordinate(), Coordinate(), 2 * Random());
        }
        float radius = 60 * Random();
        switch (Random(8)) {
            case 0: radius = place->Distance(*things[static_cast<size_t>(Random(static_cast<int32_t>(things.size())))]->Position); break;
            case 1: radius = 0; break;
            case 2: radius = Random(2) ? 1e6f : std::numeric_limits<float>::infinity(); break;
            case 3: radius = -1; break;
            default: break;
        }
        const ThingKind kind = static_cast<ThingKind>(Random(5));
        const AIThing* excluded = things[static_cast<size_t>(Random(static_cast<int32_t>(things.size())))];
        for (bool linear : {false, true}) {
            List().SetIndexed(!linear);
            const AIThingReferenceList& present = *List().Present;
            auto id = [](const AIThing* t) { return std::to_string(t ? t->Id : 0) + " "; };
            const uint64_t seedBefore = 1000 + static_cast<uint64_t>(q);
            SeedRandom(seedBefore);  // RandomOfKind draws: the same draw both ways
            std::string& out = linear ? plain : indexed;
            out += id(present.NearestThing(excluded, *place, radius)) + id(present.NearestOfKind(kind, *place, radius)) +
                   id(present.NearestFreeOfKind(kind, *place, radius)) + id(present.FarthestOfKind(*place, kind)) +
                   id(present.RandomOfKind(kind)) + id(present.FirstOfKind(kind)) + id(present.LastOfKind(kind)) +
                   std::to_string(present.AnyOfKindWithin(kind, *place, radius)) +
                   std::to_string(present.CountKind(kind)) + "\n";
            if (q % 10 == 0) {
                present.BlastPush(*place, radius);
                present.HurtWithin(*place, 3, radius);
                out += std::to_string(WorldHash()) + "\n";
                for (AIThing* t : things) t->Position->AppliedForce->Clear();
            }
        }
        ASSERT_EQ(indexed, plain) << "query " << q;
        indexed.clear();
        plain.clear();
    }
}

}  // namespace
