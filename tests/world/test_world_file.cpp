// World files: a world read back goes on tick for tick as the one that was saved, in this
// process and in a fresh questrel-sim; a bad file is refused with its line and leaves the
// running world as it was.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "world/cAIDynamicWorld.h"
#include "world/cAIFullWorld.h"
#include "world/cAIWorld.h"
#include "world/cAIWorldFile.h"

namespace {

namespace fs = std::filesystem;

// Steps a world in a fixed order: spawning for the dynamic world first, then the tick, then the
// two list clean-ups, which come last so that whatever the tick removed or added is settled before
// the digest is taken. The saved and the read world both go through here, so a change of order
// affects both sides alike.
void Frame(AIReality& reality, bool dynamic) {
    if (dynamic) RunDynamicWorld(reality);
    reality.Tick();
    reality.Environment->ThingList->PurgeDeparted();
    reality.Environment->ThingList->ClearArrived();
}

// Element i is the digest after i + 1 ticks. WorldHash takes no world as argument, so the reality
// passed in must be the one currently in place, or the digests would be of another world.
std::vector<uint64_t> RunOn(AIReality& reality, bool dynamic, int ticks) {
    std::vector<uint64_t> digests;
    for (int i = 0; i < ticks; ++i) {
        Frame(reality, dynamic);
        digests.push_back(WorldHash());
    }
    return digests;
}

// One way to build a world for the round trip. The side returned by build is what gets written
// next to the world, and beforeSaving may be null, which the test checks before it calls it.
struct Scenario {
    const char* name;
    bool dynamic;
    std::function<AIWorldSide(AIReality&)> build;
    std::function<void(AIReality&)> beforeSaving;  // between ticks, right before the save
};

// If CreateThing gives no bot, the cast leaves UserBot null while BotControl is still set.
// Controlled is set on the bot itself, so that the bot and the side agree on who steers.
AIWorldSide WithUserBot(AIReality& reality) {
    AIWorldSide side;
    side.UserBot = dynamic_cast<AIQuestrel*>(reality.Environment->ThingList->CreateThing(tkQuestrelBot));
    if (side.UserBot) side.UserBot->Controlled = true;
    side.BotControl = true;
    return side;
}

// Each row seeds the generator before it creates its first thing (the full world gets its seed as
// an argument), so a failure comes back the same on the next run.
const Scenario Scenarios[] = {
    {"full world", false, [](AIReality& r) { BuildFullWorld(r, 11); return AIWorldSide{}; }, nullptr},
    {"dynamic world with a bot", true,
     [](AIReality& r) {
         SeedRandom(12);
         AIWorldSide side = WithUserBot(r);
         // This flag goes into the file, while the row's own true makes Frame spawn things. The
         // two must agree, since the test expects the flag back from the file.
         side.Dynamic = true;
         r.Environment->ThingList->CreateThing(tkBall);
         return side;
     },
     nullptr},
    {"match", false,
     [](AIReality& r) {
         SeedRandom(13);
         for (int i = 0; i < 4; ++i) r.Environment->ThingList->CreateThing(tkQuestrelBot);
         r.Environment->ThingList->CreateThing(tkBall);
         return AIWorldSide{};
     },
     nullptr},
    // Things taken out between ticks still stand in Present until the next tick ends.
    {"bricks cleared just before saving", false,
     [](AIReality& r) {
         SeedRandom(14);
         AIWorldSide side = WithUserBot(r);
         r.Environment->BuildCastle(3, -20, 50, 3);
         r.Environment->ThingList->CreateThing(tkBall);
         return side;
     },
     [](AIReality& r) { ClearBricks(*r.Environment->ThingList); }},
};

// Each scenario runs 400 ticks, is saved, and is then run 300 ticks twice from the same point:
// once by the world that was saved and once by the world read from its text.
TEST(WorldFile, ReadBackGoesOnTickForTickAsTheSavedWorld) {
    for (const Scenario& s : Scenarios) {
        SCOPED_TRACE(s.name);
        auto reality = std::make_unique<AIReality>();
        const AIWorldSide side = s.build(*reality);
        RunOn(*reality, s.dynamic, 400);
        if (s.beforeSaving) s.beforeSaving(*reality);
        const std::string text = WorldText(*reality, side);
        // Digest, generator state and id counter are taken before ReadWorld. They belong to the
        // whole process, and reading builds a second world that could disturb them.
        const uint64_t saved = WorldHash();
        const uint64_t random = RandomState();
        const int32_t lastId = LastId();

        AIWorldRead read;
        std::string reason;
        ASSERT_TRUE(ReadWorld(text, read, reason)) << reason;
        // After a successful read the first world is still the current one. The new one waits in
        // read until ReplaceWorld, so the saved world can run on undisturbed below.
        EXPECT_EQ(TheReality, reality.get());
        EXPECT_EQ(RandomState(), random);
        EXPECT_EQ(LastId(), lastId);
        EXPECT_EQ(WorldHash(), saved);

        // The saved world runs on first, then the read one takes its place and runs as far.
        const std::vector<uint64_t> expected = RunOn(*reality, s.dynamic, 300);
        // The contents change but the AIReality object stays, so pointers to it hold. The old
        // world is 300 ticks ahead by now and the generator has moved with it, so the replacement
        // has to bring back the saved generator state too, or the runs would part.
        ReplaceWorld(*reality, read);
        EXPECT_EQ(TheReality, reality.get());
        // Fatal on purpose: if the worlds differ already at the save point, comparing the ticks
        // after it says nothing.
        ASSERT_EQ(WorldHash(), saved);
        EXPECT_EQ(WorldText(*reality, read.Side), text) << "the read world writes another text";
        // side.UserBot points into the world that has just been replaced, so it is only compared
        // with null and never followed. For the same reason the text above is written with
        // read.Side.
        EXPECT_EQ(read.Side.UserBot != nullptr, side.UserBot != nullptr);
        EXPECT_EQ(read.Side.BotControl, side.BotControl);
        EXPECT_EQ(read.Side.Dynamic, side.Dynamic);
        const std::vector<uint64_t> got = RunOn(*reality, s.dynamic, 300);
        // Stops at the first tick that differs, since the digests after it would mostly repeat the
        // same divergence. Index 0 is the first tick after the save, hence the i + 1 in the
        // message.
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(got[i], expected[i]) << "the runs part " << i + 1 << " ticks after the save";
        EXPECT_EQ(ValidateWorld(), "");
    }
}

TEST(WorldFile, ReplacingTheRunningWorldFreesItWithoutTouchingTheReadOne) {
    auto running = std::make_unique<AIReality>();
    BuildFullWorld(*running, 5);
    RunOn(*running, false, 200);
    const std::string text = WorldText(*running, {});
    const uint64_t saved = WorldHash();
    // Moves the running world 50 ticks past the text, so that the digest check after the
    // replacement can't pass by the old world simply having stayed.
    RunOn(*running, false, 50);
    {
        // This read world is destroyed at the end of the block without being used. The check after
        // the block shows that its destruction leaves TheReality alone.
        AIWorldRead unused;
        std::string reason;
        ASSERT_TRUE(ReadWorld(text, unused, reason)) << reason;
    }
    EXPECT_EQ(TheReality, running.get()) << "a read world left unused took the running one's place";
    AIWorldRead read;
    std::string reason;
    ASSERT_TRUE(ReadWorld(text, read, reason)) << reason;
    // Two worlds exist at this moment and the old one is freed. The digest and ValidateWorld
    // afterwards would show links in the new world that were cut along with it.
    ReplaceWorld(*running, read);
    EXPECT_EQ(WorldHash(), saved) << "freeing the old world cut links of the new one";
    EXPECT_EQ(ValidateWorld(), "");
}

// --- bad files

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    // A missing fragment gives a text that is no world file at all, so the case fails on its
    // expected message instead of passing with an unspoiled file. Only the first occurrence is
    // replaced.
    if (at == std::string::npos) return "(fixture text lacks " + from + ")";
    return text.replace(at, from.size(), to);
}

// The first line that starts with the word, replaced as a whole.
std::string LineReplaced(std::string text, const std::string& word, const std::string& line) {
    // The newline in front ties the word to the start of a line, and the space behind it keeps
    // "thing" from matching "things". The very first line of the text can't be found this way.
    const size_t at = text.find("\n" + word + " ");
    if (at == std::string::npos) return "(fixture text lacks " + word + ")";
    // The newlines on both sides stay, so later line numbers don't shift. With "\nids 35\n" found
    // at 0, the replacement starts at 1 and covers 7 - 0 - 1 = 6 characters, just "ids 35".
    return text.replace(at + 1, text.find('\n', at + 1) - at - 1, line);
}

// A small world with a bot and its squad and nets, a bird and its flock, 32 balls and a weapon.
std::string SmallWorldText() {
    // The world lives only inside this function and its text is all that leaves. It also reseeds
    // the generator, so a test must call it before it notes the state of its own running world.
    AIReality reality;
    SeedRandom(3);
    AIThingList& list = *reality.Environment->ThingList;
    list.CreateThing(tkQuestrelBot);
    list.CreateThing(tkBird);
    list.CreateThing(tkWeapon);
    // Exactly the limit for balls, so the case that renames the weapon to a ball ends up with 32 +
    // 1 = 33 and is refused.
    for (int i = 0; i < 32; ++i) list.CreateThing(tkBall);
    for (int i = 0; i < 50; ++i) Frame(reality, false);
    return WorldText(reality, {});
}

TEST(WorldFile, BadFilesAreRefusedWithTheirLineAndTheRunningWorldStays) {
    const std::string good = SmallWorldText();
    // make spoils one spot of the good text, and says is a part of the message that the spoiled
    // text must produce.
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> make;
        const char* says;
    };
    // Most cases keep the rest of the text valid so that one particular check has to catch them.
    // With "things 999" the reader runs past the last thing and meets the 'present' line. With
    // "members 2 1 1" the count fits the two ids, so only the duplicate can be at fault.
    const Case cases[] = {
        {"empty", [](const std::string&) { return std::string(); }, "line 1: the file is empty"},
        {"not a world file", [](const std::string&) { return std::string("hello\n"); }, "line 1: not a world file"},
        {"newer version", [](const std::string& t) { return Replaced(t, "questrel-world 1", "questrel-world 2"); },
         "line 1: the file is of version 2, newer"},
        {"truncated", [](const std::string& t) { return t.substr(0, t.size() / 2); }, "ends"},
        {"last line cut off", [](const std::string& t) { return t.substr(0, t.size() - 1); }, "ends"},
        {"unknown kind", [](const std::string& t) { return Replaced(t, "thing bird", "thing dragon"); },
         "unknown kind 'dragon'"},
        {"over the limit", [](const std::string& t) { return Replaced(t, "thing weapon", "thing ball"); },
         "33 things of kind 'ball' in the world, above its limit of 32"},
        {"link to a missing id", [](const std::string& t) { return Replaced(t, "hand -1 1", "hand 999 1"); },
         "the hand names id 999"},
        {"place not finite",
         [](const std::string& t) { return Replaced(t, "place 6\n-1\n-1\n", "place 6\n-1\n-1\n                    Nan\n"); },
         "not finite"},
        {"malformed number", [](const std::string& t) { return Replaced(t, "\nshape ", "\nshape x"); }, "is not a number"},
        {"id counter behind the ids", [](const std::string& t) { return LineReplaced(t, "ids", "ids 1"); },
         "above the counter"},
        {"generator state", [](const std::string& t) { return LineReplaced(t, "random", "random 0123456789abcdez"); },
         "not 16 hexadecimal digits"},
        {"count over the lines", [](const std::string& t) { return LineReplaced(t, "things", "things 999"); },
         "expected 'thing', found 'present"},
        {"a member listed twice", [](const std::string& t) { return Replaced(t, "\nmembers 1 1\n", "\nmembers 2 1 1\n"); },
         "member 1 is listed twice"},
        {"a squad's member that names no squad", [](const std::string& t) { return LineReplaced(t, "squad", "squad -1 0 1"); },
         "is no bot of this squad"},
    };
    auto running = std::make_unique<AIReality>();
    BuildFullWorld(*running, 2);
    RunOn(*running, false, 20);
    // Taken once for all cases: the running world never ticks in the loop, so whatever a refused
    // read leaves behind shows as a difference.
    const uint64_t hash = WorldHash();
    const uint64_t random = RandomState();
    const int32_t lastId = LastId();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIWorldRead read;
        std::string reason;
        EXPECT_FALSE(ReadWorld(c.make(good), read, reason));
        // rfind with position 0 looks only at the start of the string, so the reason has to begin
        // with "line ", not merely contain it.
        EXPECT_EQ(reason.rfind("line ", 0), 0u) << reason;
        EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
        // A refusal must hand out no half-built world, and the process-wide pointers, generator,
        // id counter and digest must be put back on the failing path as well.
        EXPECT_EQ(read.Reality, nullptr);
        EXPECT_EQ(TheReality, running.get());
        EXPECT_EQ(TheEnvironment, running->Environment.get());
        EXPECT_EQ(RandomState(), random);
        EXPECT_EQ(LastId(), lastId);
        EXPECT_EQ(WorldHash(), hash);
    }
    // Without this, a fixture that is itself unreadable could make refusals above pass for the
    // wrong reason.
    AIWorldRead read;
    std::string reason;
    EXPECT_TRUE(ReadWorld(good, read, reason)) << "the fixture itself must read: " << reason;
}

TEST(WorldFile, WhatFollowsTheWorldIsHandedBackUnread) {
    const std::string world = SmallWorldText();
    // Other data may stand behind the world in the same file. The reader has to find the world's
    // end by itself and return the remainder unchanged, even though none of it is world syntax.
    const std::string window = "window 1\ncamera 0 1 2\n";
    AIWorldRead read;
    std::string reason;
    ASSERT_TRUE(ReadWorld(world + window, read, reason)) << reason;
    EXPECT_EQ(read.Rest, window);
}

// --- questrel-sim

fs::path SimPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "questrel-sim"; }

// Returns the exit code, or -1 if the command couldn't be started or was ended by a signal. Error
// output is merged into the same pipe, so tests can search the messages in output.
int RunSim(const std::string& arguments, std::string* output = nullptr) {
    const std::string command = SimPath().string() + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    std::array<char, 4096> buffer;
    // Reads until the pipe is empty and closed before pclose waits for the process. Otherwise a
    // long output could fill the pipe and block the child.
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) text.append(buffer.data(), n);
    const int raw = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Binary mode keeps the bytes as they are for the byte-for-byte comparison. A file that can't be
// opened gives an empty text, so callers check the exit code of the run that wrote it first.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// A newline at the end adds no empty last line: "a\nb\n" gives two. The digest counts below depend
// on that.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class SimWorldFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing binary is
        // reported once with its path and not as a row of odd exit codes.
        ASSERT_TRUE(fs::exists(SimPath())) << SimPath();
        // The process id in the name keeps test processes running at the same time out of each
        // other's files.
        Dir = fs::temp_directory_path() / ("questrel-worldfile-" + std::to_string(::getpid()));
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }
    std::string At(const char* name) const { return (Dir / name).string(); }
    fs::path Dir;
};

// Saved halfway and loaded in a fresh process, the world reaches the end with the digest of the
// run that was never saved at every tick (the full world over fewer ticks: it is the slow one).
TEST_F(SimWorldFile, RunSplitByAFileMatchesTheWholeRunAtEveryTick) {
    // half is the tick of the save. The whole run takes twice as many, so 400 means 800 ticks
    // against 400 saved and 400 loaded.
    const struct {
        const char* name;
        const char* options;
        int half;
    } runs[] = {
        {"full world", "--full --seed 21", 400},
        {"full world", "--full --seed 25", 400},
        {"dynamic world with a bot", "--dynamic --bot --seed 22", 2500},
        {"dynamic world with a bot", "--dynamic --bot --seed 26", 2500},
        {"match", "--questrels 4 --balls 1 --seed 23", 2500},
        {"match", "--questrels 4 --balls 1 --seed 24", 2500},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.name) + " " + run.options);
        const std::string o = run.options;
        const std::string half = std::to_string(run.half);
        ASSERT_EQ(RunSim(o + " --ticks " + std::to_string(2 * run.half) + " --digests " + At("whole.d")), 0);
        ASSERT_EQ(RunSim(o + " --ticks " + half + " --save " + At("half.qworld")), 0);
        std::string out;
        // The loading run gets none of the scenario's options: kinds, bot, dynamic mode and
        // generator state all have to come from the file.
        ASSERT_EQ(RunSim("--load " + At("half.qworld") + " --ticks " + half + " --digests " + At("rest.d"), &out), 0)
            << out;
        // The tick count goes on from the saved one instead of starting at zero: 400 loaded plus
        // 400 run gives 800.
        EXPECT_NE(out.find("\"tick_count\":" + std::to_string(2 * run.half)), std::string::npos) << out;
        const std::vector<std::string> whole = Lines(FileText(At("whole.d")));
        const std::vector<std::string> rest = Lines(FileText(At("rest.d")));
        const size_t n = static_cast<size_t>(run.half);
        ASSERT_EQ(whole.size(), 2 * n);
        ASSERT_EQ(rest.size(), n);
        // The digest files hold one line per tick, so rest[0] belongs to the first tick after the
        // save. With n = 400 it is compared with whole[400], the digest of tick 401.
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(rest[i], whole[n + i]);

        // Read and written again without a tick, the file is the same to the byte.
        ASSERT_EQ(RunSim("--load " + At("half.qworld") + " --ticks 0 --save " + At("again.qworld")), 0);
        EXPECT_EQ(FileText(At("again.qworld")), FileText(At("half.qworld")));
    }
}

TEST_F(SimWorldFile, BadFileExitsTwoNamingTheLine) {
    {
        // The block closes the stream, so the text is on disk before questrel-sim opens the file.
        std::ofstream bad(At("bad.qworld"));
        bad << "questrel-world 1\ntick 10\nclock 0 16\nids 5\nrandom 0123456789abcdef\ngravity 5\n-1\n-1\n0\n0\n";
    }
    std::string out;
    EXPECT_EQ(RunSim("--load " + At("bad.qworld") + " --ticks 10", &out), 2);
    EXPECT_NE(out.find("bad.qworld: line 10: the file ends"), std::string::npos) << out;
    // Exit code 2 covers an unreadable path as well, but the message then has no line number.
    // RunSim overwrites out, so the text of the run before can't satisfy the check.
    EXPECT_EQ(RunSim("--load " + At("missing.qworld"), &out), 2);
    EXPECT_NE(out.find("missing.qworld: cannot be opened"), std::string::npos) << out;
    // A loaded world brings its generator: a seed would start it again.
    EXPECT_EQ(RunSim("--load " + At("bad.qworld") + " --seed 3", &out), 2);
}

}  // namespace
