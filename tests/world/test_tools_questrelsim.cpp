// questrel-sim driving the user's bot from a command file: a whole day of walking, turning,
// jumping, a goal, a meal and a chain of bombs, all headless; and the files it refuses. Then
// whole ecologies and a match between two squads, run headless for thousands of ticks.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// questrel-sim is built beside the test binary.
fs::path SimPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "questrel-sim"; }
fs::path DataPath(const char* name) { return fs::path(__FILE__).parent_path() / "data" / name; }

struct SimRun {
    int status = -1;
    std::string output;
};

// shell comes first on the command line: limits such as "timeout 20" or "ulimit -v N;".
SimRun RunSim(const std::string& arguments, const std::string& shell = "") {
    SimRun run;
    const std::string command = shell + " " + SimPath().string() + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) run.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// The first capture of the pattern in the text, or "" when it does not match.
std::string Capture(const std::string& text, const std::string& pattern, int group = 1) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[group].str() : "";
}

double Number(const std::string& text, const std::string& pattern, int group = 1) {
    const std::string found = Capture(text, pattern, group);
    EXPECT_FALSE(found.empty()) << "no match for " << pattern << " in " << text;
    return found.empty() ? -1e9 : std::stod(found);
}

TEST(SimBotDay, CommandFileWalksScoresEatsAndClearsTheBombCluster) {
    ASSERT_TRUE(fs::exists(SimPath())) << SimPath();
    const SimRun run = RunSim("--seed 5 --bot --balls 1 --apples 1 --bombs 9 --ticks 700 --check --commands " +
                              DataPath("bot-day.txt").string());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    const std::string number = "(-?[0-9.]+)";

    // Walked away from its start (it stands within 4 of the origin at first), turned, jumped.
    const double x = Number(out, "\"bot\":\\{\"at\":\\[" + number + "," + number, 1);
    const double y = Number(out, "\"bot\":\\{\"at\":\\[" + number + "," + number, 2);
    EXPECT_GT(std::abs(x) + std::abs(y), 20);
    EXPECT_NE(Number(out, "\"direction\":" + number), 1.571);
    EXPECT_GE(Number(out, "\"jumps\":" + number), 1);
    EXPECT_GT(Number(out, "\"top_h\":" + number), 1);
    EXPECT_NE(out.find("\"dead\":false"), std::string::npos);

    // Kicked the ball into a net: the score rose and the ball went back above the middle.
    EXPECT_GE(Number(out, "\"sounds\":\\{[^}]*\"18\":" + number), 1);
    EXPECT_EQ(Number(out, "\"sounds\":\\{[^}]*\"23\":" + number), 1);
    EXPECT_EQ(Capture(out, "\"scores\":\\[([0-9,]+)\\]"), "1,0");
    const std::string ball = "\"goals\":\\[\\{\"tick\":[0-9]+,\"balls\":\\[\\[" + number + "," + number + "," + number;
    EXPECT_LE(std::abs(Number(out, ball, 1)), 1);
    EXPECT_LE(std::abs(Number(out, ball, 2)), 1);
    EXPECT_GT(Number(out, ball, 3), 5);

    // Ate the apple up.
    EXPECT_EQ(Number(out, "\"sounds\":\\{[^}]*\"9\":" + number), 1);

    // Threw bombs at the cluster, whose own fuses never run out: every bomb went off as a blast
    // of the chain, and none is left.
    const double bombs = Number(out, "\"made\":\\{[^}]*\"bomb\":" + number);
    EXPECT_GE(bombs, 9 + 2);
    EXPECT_EQ(Number(out, "\"made\":\\{[^}]*\"explosion\":" + number), bombs);
    const std::string counts = Capture(out, "\"counts\":\\{([^}]*)\\}");
    EXPECT_EQ(counts.find("bomb"), std::string::npos) << counts;
    EXPECT_EQ(counts.find("explosion"), std::string::npos) << counts;
}

TEST(SimBotDay, RefusesCommandFilesItCannotCarryOut) {
    const fs::path dir = fs::temp_directory_path() / ("questrel-sim-test-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto file = [&dir](const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case table[] = {
        {"--bot --commands " + file("fly.txt", "MOVE\nKICK FLY\n"), "fly.txt:2: unknown word 'FLY'"},
        {"--bot --commands " + file("lower.txt", "move\n"), "lower.txt:1: unknown word 'move'"},
        {"--bot --commands " + file("count.txt", "# a comment\n0* MOVE\n"), "count.txt:2: bad repeat count '0*'"},
        {"--bot --commands " + (dir / "missing.txt").string(), "missing.txt: cannot be read"},
        {"--commands " + file("nobot.txt", "MOVE\n"), "usage: questrel-sim"},
        {"--bombs -3", "usage: questrel-sim"},
        // Words are quoted short and with every byte that is no printable letter written out.
        {"--bot --commands " + file("escape.txt", "MOVE\nKI\x1b[2JCK\n"), "escape.txt:2: unknown word 'KI\\x1b[2JCK'"},
        {"--bot --commands " + file("nul.txt", "MO\0VE\\\n"s), "nul.txt:1: unknown word 'MO\\x00VE\\x5c'"},
        {"--bot --commands " + file("long.txt", "\n" + std::string(1000000, 'A') + "\n"),
         "long.txt:2: unknown word '" + std::string(40, 'A') + "...' (1000000 bytes)"},
        {"--bot --commands " + file("long-count.txt", "1\x01" + std::string(20, '\xff') + "* MOVE\n"),
         "long-count.txt:1: bad repeat count '1\\x01\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff...' (23 bytes)"},
        // Only a regular file is a script: a FIFO would wait for a writer for ever.
        {"--bot --commands " + (dir / "fifo").string(), "fifo: not a regular file"},
        {"--bot --commands " + (dir / "folder").string(), "folder: is a folder, not a file"},
        {"--bot --commands /proc/self/mem", "/proc/self/mem: read error"},
        // Brick sizes are checked as the builders get them, as floats, whose smallest piece must
        // keep a weight; the castles rebuilt now and then take a whole size.
        {"--castle 3,1e-50", "usage: questrel-sim"},
        {"--structure 3,1e-40", "usage: questrel-sim"},
        {"--castle 3,1e-20", "usage: questrel-sim"},
        {"--castle 2,0.5 --castle-every 10", "usage: questrel-sim"},
    };
    for (const Case& c : table) {
        const SimRun run = RunSim(c.arguments, "timeout 20");
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
        if (c.message.rfind("usage", 0) != 0) {
            EXPECT_LT(run.output.size(), 300u) << c.arguments;
        }
        EXPECT_EQ(std::count_if(run.output.begin(), run.output.end(), [](char ch) { return ch < ' ' && ch != '\n'; }), 0)
            << run.output;
    }
    fs::remove_all(dir);
}

// The script is stepped through as written: memory does not grow with its repeat counts (a
// hundred lines of a million ticks each once took 13 GB).
TEST(SimBotDay, RepeatCountsCostNoMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
#endif
    const fs::path file = fs::temp_directory_path() / ("questrel-sim-repeats-" + std::to_string(getpid()) + ".txt");
    {
        std::ofstream out(file);
        for (int i = 0; i < 100; ++i) out << "1000000* MOVE TURNLEFT KICK\n";
    }
    const SimRun run = RunSim("--seed 3 --bot --ticks 50 --commands " + file.string(), "ulimit -v 300000;");
    EXPECT_EQ(run.status, 0) << run.output;
    fs::remove(file);
}

TEST(SimBotDay, WordsWaitForTheirTickAndRepeatCountsStandForLines) {
    const fs::path dir = fs::temp_directory_path() / ("questrel-sim-walk-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "a.txt") << "# a comment is no tick\n\n\n30* MOVE\n";
    {
        std::ofstream b(dir / "b.txt");
        b << "\n\n";
        for (int i = 0; i < 30; ++i) b << "MOVE\n";
    }
    const SimRun a = RunSim("--seed 3 --bot --ticks 40 --commands " + (dir / "a.txt").string());
    const SimRun b = RunSim("--seed 3 --bot --ticks 40 --commands " + (dir / "b.txt").string());
    const SimRun still = RunSim("--seed 3 --bot --ticks 40");
    ASSERT_EQ(a.status, 0) << a.output;
    const std::string hash = "\"hash\":\"([0-9a-f]+)\"";
    EXPECT_EQ(Capture(a.output, hash), Capture(b.output, hash));
    EXPECT_NE(Capture(a.output, hash), Capture(still.output, hash));
    fs::remove_all(dir);
}

// Long headless runs with the world checked after every tick: an ecology that lives on, birds
// and hawks that starve alone, and four Questrel bots in two squads that score.
TEST(SimNature, EcologiesLiveOnHuntersStarveAloneAndSquadsScore) {
    struct Case {
        const char* name;
        std::string arguments;
        std::vector<const char*> living;  // kinds still in the world at the end
        std::vector<const char*> gone;    // kinds made but no longer in the world
        bool match;                       // two squads on the two nets, both scored in
    };
    const Case table[] = {
        {"ecology", "--ticks 20000 --trees 4 --birds 10 --crabs 4 --hawks 2 --grazers 3 --trexes 1",
         {"appletree", "apple", "crab", "grazer", "trex"}, {}, false},
        {"birds without apples", "--ticks 2100 --birds 6", {}, {"bird", "flock"}, false},
        {"hawks without birds", "--ticks 6600 --hawks 2", {}, {"hawk"}, false},
        {"a match", "--ticks 20000 --questrels 4 --balls 1", {"questrelbot", "ball"}, {}, true},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        const SimRun run = RunSim("--seed 11 --check " + c.arguments);
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string counts = Capture(run.output, "\"counts\":\\{([^}]*)\\}");
        const std::string made = Capture(run.output, "\"made\":\\{([^}]*)\\}");
        for (const char* kind : c.living) EXPECT_NE(counts.find(std::string("\"") + kind + "\""), std::string::npos) << kind;
        for (const char* kind : c.gone) {
            EXPECT_NE(made.find(std::string("\"") + kind + "\""), std::string::npos) << kind;
            EXPECT_EQ(counts.find(std::string("\"") + kind + "\""), std::string::npos) << kind;
        }
        if (!c.match) continue;
        EXPECT_NE(counts.find("\"globalbot\":2,\"net\":2"), std::string::npos) << counts;
        const std::string scores = "\"scores\":\\[([0-9]+),([0-9]+)\\]";
        EXPECT_GE(Number(run.output, scores, 1), 1);
        EXPECT_GE(Number(run.output, scores, 2), 1);
    }
}

}  // namespace
