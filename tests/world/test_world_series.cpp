// The recorder of the world's numbers and the inspector's report: what they read, and that
// reading changes nothing.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "WorldFixture.h"

namespace {

// Adds to the world fixture a frame with the recorder in it and a lookup of a sample's value by
// column name, so the tests do not depend on column numbers.
class LookingTest : public WorldFixture {
protected:
    /// A frame with the recorder looking between the tick and the freeing, as the window has it.
    void RecordedFrame(AISeriesRecorder& series) {
        Reality->Tick();
        series.Observe(List(), Reality->TickCount);
        List().EndFrame();
    }

    int32_t At(const AISeriesRecorder& s, int32_t sample, const char* column) {
        // A name the recorder does not know shows up as a negative index, and the failure prints
        // the name.
        const int32_t c = AISeriesRecorder::ColumnOf(column);
        EXPECT_GE(c, 0) << column;
        return s.Value(sample, c);
    }
};

TEST_F(LookingTest, RecordingAndInspectingTheFullWorldLeaveItsDigestAndTheGeneratorAlone) {
    // What one run leaves behind. The next draw is kept beside the hash because an observer that
    // took a draw in the last ticks might not have changed the world yet.
    struct Run {
        uint64_t Hash;
        float NextDraw;
    };
    const auto run = [&](bool looking) {
        // Assigning straight from make_unique would build the new reality before destroying the
        // old one, whose destructor would then reset the references the new one had just set.
        Reality.reset();  // one reality at a time
        Reality = std::make_unique<AIReality>();
        BuildFullWorld(*Reality, 77);
        AISeriesRecorder series(3);
        if (looking) series.Start(List(), Reality->TickCount);
        for (int t = 0; t < 400; ++t) {
            if (looking) {
                RecordedFrame(series);
                // The inspection comes after the frame has freed the departed things, so the list
                // holds live ones only. It happens on 20 of the 400 ticks.
                if (t % 20 == 0)
                    for (int32_t i = 0; i < List().Count(); ++i) (void)InspectThing(*List().Thing(i));
            } else {
                Frame();
            }
        }
        // Braced initialisers are evaluated left to right, so the hash is taken before the draw
        // moves the generator on.
        return Run{WorldHash(), Random()};
    };
    const Run plain = run(false);
    const Run looked = run(true);
    EXPECT_EQ(plain.Hash, looked.Hash);
    EXPECT_EQ(plain.NextDraw, looked.NextDraw);
}

TEST_F(LookingTest, SamplesHoldPopulationsScoresAndWhatWasMadeAndWentInTheLast100Ticks) {
    auto* net = Make<AINet>(tkNet);
    AISeriesRecorder series(10);
    // Start takes a sample itself, so the series has one entry before any tick has run.
    series.Start(List(), 0);
    ASSERT_EQ(series.Count(), 1);
    EXPECT_EQ(At(series, 0, "net"), 1);

    // Three bricks placed between frames, one taken away again; a goal for the net.
    AIThing* bricks[3] = {Make(tkBrick), Make(tkBrick), Make(tkBrick)};
    // The brick is marked before it has lived through a tick. It still has to count as made and as
    // gone, which gives made100 = 3 and gone100 = 1 with only 2 bricks standing.
    bricks[1]->Remove();
    net->Score = 7;
    for (int t = 0; t < 10; ++t) RecordedFrame(series);
    // With a period of 10, ten ticks add exactly one sample, the one at tick 10.
    ASSERT_EQ(series.Count(), 2);
    EXPECT_EQ(At(series, 1, "tick"), 10);
    EXPECT_EQ(At(series, 1, "brick"), 2);
    EXPECT_EQ(At(series, 1, "score0"), 7);
    // There is only one net, and a score column without a net reads 0.
    EXPECT_EQ(At(series, 1, "score1"), 0);
    EXPECT_EQ(At(series, 1, "made100"), 3);
    EXPECT_EQ(At(series, 1, "gone100"), 1);

    // A hundred ticks on, the placing has left the window of the count.
    for (int t = 0; t < 100; ++t) RecordedFrame(series);
    EXPECT_EQ(At(series, series.Count() - 1, "tick"), 110);
    EXPECT_EQ(At(series, series.Count() - 1, "made100"), 0);
    EXPECT_EQ(At(series, series.Count() - 1, "gone100"), 0);
    EXPECT_EQ(At(series, series.Count() - 1, "brick"), 2);
}

TEST_F(LookingTest, ThinningKeepsExactlyTheSamplesOfTheLongerPeriod) {
    Make(tkBall);
    // Both recorders see the same ticks from period 1. The first may hold only 16 samples and has
    // to thin; the second has room for all of them and serves as the reference.
    AISeriesRecorder thin(1, 16);
    AISeriesRecorder full(1, 4096);
    thin.Start(List(), 0);
    full.Start(List(), 0);
    for (int t = 0; t < 1000; ++t) {
        // New bricks along the way make the columns change, so a sample kept from the wrong tick
        // would show.
        if (t % 37 == 0) Make(tkBrick);
        Reality->Tick();
        thin.Observe(List(), Reality->TickCount);
        full.Observe(List(), Reality->TickCount);
        List().EndFrame();
    }
    ASSERT_EQ(full.Count(), 1001);
    EXPECT_LE(thin.Count(), 16);
    EXPECT_GE(thin.Count(), 8);
    // The period doubles whenever the samples no longer fit. At 32, the ticks 0 to 992 would need
    // 32 samples; at 64, the ticks 0 to 960 need just 16.
    EXPECT_EQ(thin.Period(), 64);
    for (int32_t s = 0; s < thin.Count(); ++s) {
        // Column 0 is the tick. The full recorder has a sample for each tick from 0 on, so the
        // tick is also the index of the matching sample there.
        const int32_t tick = thin.Value(s, 0);
        EXPECT_EQ(tick % thin.Period(), 0);
        for (int32_t c = 0; c < static_cast<int32_t>(AISeriesRecorder::ColumnNames().size()); ++c)
            EXPECT_EQ(thin.Value(s, c), full.Value(tick, c)) << "tick " << tick << " column " << c;
    }
}

TEST_F(LookingTest, AMillionTicksStayWithinTheBound) {
    Make(tkBall);
    Make(tkNet);
    AISeriesRecorder series;
    series.Start(List(), 0);
    // The recorder only reads the counts, so the ticks need not run for it to hold a million.
    for (int32_t tick = 1; tick <= 1000000; ++tick) series.Observe(List(), tick);
    EXPECT_LE(series.Count(), AISeriesRecorder::DefaultMaxSamples);
    // Thinning drops every other sample, so once the bound has been reached the count stays
    // between half of it and all of it.
    EXPECT_GE(series.Count(), AISeriesRecorder::DefaultMaxSamples / 2);
    EXPECT_EQ(series.Value(series.Count() - 1, 0) % series.Period(), 0);
    EXPECT_LT(series.MemoryBytes(), 50u * 1024 * 1024);
}

TEST_F(LookingTest, TheCsvHasTheKindsInKindOrderThenFourScores) {
    Make(tkBall);
    AISeriesRecorder series(5);
    series.Start(List(), 0);
    for (int t = 0; t < 10; ++t) RecordedFrame(series);
    // The whole text is compared, so a change in the order or names of the columns fails here. The
    // recorder's made100 and gone100 columns are not part of the CSV.
    EXPECT_EQ(SeriesCsv(series),
              "tick,ball,questrelbot,apple,bird,flock,globalbot,appletree,brick,explosion,bomb,net,crab,hawk,"
              "grazer,trex,vibe,weapon,score0,score1,score2,score3\n"
              "0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
              "5,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
              "10,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n");
}

TEST_F(LookingTest, SavingGoesThroughATemporaryFileAndFailsCleanly) {
    AISeriesRecorder series;
    series.Start(List(), 0);
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("series-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "run.csv").string();
    {
        // A file already under the target name has to be replaced as a whole, with none of its old
        // text left.
        std::ofstream old(file);
        old << "old\n";
    }
    std::string error;
    ASSERT_TRUE(SaveSeriesCsv(series, file, error)) << error;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), SeriesCsv(series));
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));

    // The parent folder does not exist, so nothing can be written, and the message has to name the
    // path that was asked for.
    const std::string missing = (folder / "no-such-folder" / "run.csv").string();
    EXPECT_FALSE(SaveSeriesCsv(series, missing, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    std::filesystem::remove_all(folder);
}

TEST_F(LookingTest, AQuestrelBotsReportFollowsItsPlanStepByStep) {
    auto* bot = Make<AIQuestrel>(tkQuestrelBot);
    ASSERT_NE(bot, nullptr);
    AIThing* ball = MakeAt(tkBall, 20, 20, 0);
    AINet* own = bot->Squad->GetOwnNet();
    ASSERT_NE(own, nullptr);
    // One request becomes several goals: the first is about the ball, and the last is the kick to
    // the net.
    bot->Plan->PlanKickTo(1, ball, own);
    ASSERT_TRUE(bot->Plan->IsActive());

    AIThingReport r = InspectThing(*bot);
    EXPECT_EQ(r.KindName, "questrelbot");
    EXPECT_TRUE(r.Questrel);
    EXPECT_EQ(r.SquadId, bot->Squad->Id);
    ASSERT_GE(r.Plan.size(), 2u);
    EXPECT_TRUE(r.Plan[0].Current);
    EXPECT_EQ(r.Plan[0].ObjectId, ball->Id);
    EXPECT_EQ(r.Plan.back().Action, "kick to");
    EXPECT_EQ(r.Plan.back().DestinationId, own->Id);

    bot->Plan->Advance();
    // A report is a snapshot held by value, so it has to be taken again after each change to the
    // plan.
    r = InspectThing(*bot);
    EXPECT_TRUE(r.Plan[0].Done);
    EXPECT_FALSE(r.Plan[0].Current);
    EXPECT_TRUE(r.Plan[1].Current);

    bot->Plan->Abandon();
    r = InspectThing(*bot);
    EXPECT_FALSE(r.PlanActive);
    // Goals may still be listed after the plan is abandoned, but none of them may be shown as the
    // current one.
    for (const AIGoalReport& g : r.Plan) EXPECT_FALSE(g.Current);
}

TEST_F(LookingTest, ReportsCarryWhatEachKindHas) {
    auto* tree = Make<AITree>(tkAppleTree);
    tree->FruitCountdown = 41;
    auto* crab = MakeAt<AICreature>(tkCrab, 0, 0, 0);
    AIThing* apple = MakeAt(tkApple, 0.5f, 0, 0);
    crab->TryGrab(apple);
    ASSERT_EQ(crab->HeldThing(), apple);
    // The focus is put on something other than the held apple, so a report that mixed up the two
    // would fail.
    crab->Focus->LinkTo(tree);
    AIThing* brick = MakeAt(tkBrick, 3, 4, 5);

    const AIThingReport t = InspectThing(*tree);
    EXPECT_TRUE(t.Tree && t.Living && !t.Creature);
    EXPECT_EQ(t.FruitCountdown, 41);

    const AIThingReport c = InspectThing(*crab);
    EXPECT_TRUE(c.Creature);
    EXPECT_EQ(c.HoldsId, apple->Id);
    EXPECT_EQ(c.HoldsKind, "apple");
    EXPECT_EQ(c.FocusId, tree->Id);

    const AIThingReport b = InspectThing(*brick);
    EXPECT_FALSE(b.Living || b.Creature || b.Questrel || b.Net || b.Tree);
    EXPECT_EQ(b.Id, brick->Id);
    EXPECT_FLOAT_EQ(b.H, 5);
    EXPECT_EQ(b.Description, brick->Describe());

    // The JSON form names what the kind has and nothing it has not.
    const std::string json = ThingReportJson(c, 12);
    EXPECT_NE(json.find("\"holds\":" + std::to_string(apple->Id)), std::string::npos) << json;
    EXPECT_NE(json.find("\"gone_at\":12"), std::string::npos) << json;
    // A brick is not living, so its JSON must leave the health key out altogether, not write it as
    // 0.
    EXPECT_EQ(ThingReportJson(b).find("health"), std::string::npos);
}

TEST_F(LookingTest, ANetReportsItsScoreAndSquad) {
    auto* bot = Make<AIQuestrel>(tkQuestrelBot);
    AINet* net = bot->Squad->GetOwnNet();
    ASSERT_NE(net, nullptr);
    net->Score = 3;
    const AIThingReport r = InspectThing(*net);
    EXPECT_TRUE(r.Net);
    EXPECT_EQ(r.Score, 3);
    EXPECT_EQ(r.NetSquadId, bot->Squad->Id);
}

} // namespace
