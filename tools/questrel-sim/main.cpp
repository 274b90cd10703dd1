// questrel-sim: runs the world without a window and prints one JSON line about the run.
//
// Index: options (the table, parsers) - the command file - scenario setup - the run - main.
// To add an option: add its field to Options, a row to OptionTable (its last field is the line
// --help shows), and, when it places something, a step to SetUpScenario. An option whose value
// is "N" can be swept by a batch (batch.h) and is named in the line's "settings" when given.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "world/cAIDynamicWorld.h"
#include "world/cAIFullWorld.h"
#include "world/cAIInspect.h"
#include "world/cAIJournal.h"
#include "world/cAISeries.h"
#include "world/cAIWorld.h"
#include "world/cAIWorldFile.h"

#include "batch.h"

namespace {

// --- options

struct Shape {
    int32_t Levels = 0;
    float Size = 0;
    bool Given = false;
};

struct Options {
    uint64_t Seed = 0;
    bool SeedGiven = false;
    int64_t Ticks = 1000;
    int32_t Bricks = 0;
    int32_t Balls = 0;
    int32_t Trees = 0;
    int32_t Birds = 0;
    int32_t Crabs = 0;
    int32_t Hawks = 0;
    int32_t Grazers = 0;
    int32_t Trexes = 0;
    int32_t Questrels = 0;
    Shape Castle;
    Shape Structure;
    bool Check = false;
    bool Bot = false;
    std::string CommandsFile;
    int32_t Apples = 0;
    int32_t Bombs = 0;
    bool Dynamic = false;
    int64_t CastleEvery = 0;
    int64_t BombEvery = 0;
    int64_t QuestrelsEvery = 0;
    std::vector<int64_t> RssAt;
    bool Full = false;
    bool Linear = false;
    bool Startup = false;
    std::string SeriesFile;
    int64_t Every = 1;
    int64_t InspectId = -1;
    int32_t Gravity = -1; ///< the gravity bar's position; -1 leaves the world's own gravity
    /// The numeric options given, by their row in the table, as the line names them.
    std::map<size_t, std::string> Settings;
    BatchRequest Batch;
    bool Help = false;
    bool Version = false;
    std::string LoadFile;
    std::string SaveFile;
    std::string DigestsFile;
    std::string ReplayFile;
    std::string JournalFile;
    bool MirrorDraws = false;
};

// Decimal digits only: no sign, no blanks, nothing after them.
bool ParseUnsigned(const char* text, uint64_t max, uint64_t& out)
{
    if (!text || !*text) return false;
    for (const char* c = text; *c; ++c)
        if (*c < '0' || *c > '9') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (*end || errno == ERANGE || value > max) return false;
    out = value;
    return true;
}

bool ParseCount(const char* text, int32_t& out)
{
    uint64_t value;
    if (!ParseUnsigned(text, 100000, value)) return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool ParsePeriod(const char* text, int64_t& out)
{
    uint64_t value;
    if (!ParseUnsigned(text, 100000000, value) || value == 0) return false;
    out = static_cast<int64_t>(value);
    return true;
}

// T1,T2,...: ticks after which the peak resident size is taken.
bool ParseTickList(const char* text, std::vector<int64_t>& out)
{
    std::istringstream fields(text ? text : "");
    out.clear();
    for (std::string field; std::getline(fields, field, ',');) {
        int64_t tick;
        if (!ParsePeriod(field.c_str(), tick)) return false;
        out.push_back(tick);
    }
    return !out.empty();
}

// LEVELS,SIZE: a whole number of levels and a positive brick size. The size is checked as the
// builders get it, a float: a size too small for one is 0, and the smallest piece, half a brick,
// weighs its volume, which must stay a normal float or the motion step divides by nothing (a
// quarter of a brick's volume leaves room for the rounding).
bool ParseShape(const char* text, Shape& out)
{
    const char* comma = text ? std::strchr(text, ',') : nullptr;
    if (!comma) return false;
    uint64_t levels;
    if (!ParseUnsigned(std::string(text, comma).c_str(), 1000, levels)) return false;
    const char* sizeText = comma + 1;
    // A plain decimal number: no blanks in front and no hexadecimal form.
    if (!*sizeText || std::strpbrk(sizeText, " \t\nxXpP")) return false;
    char* end = nullptr;
    const double given = std::strtod(sizeText, &end);
    const auto size = static_cast<float>(given);
    if (*end || !std::isfinite(given) || size <= 0 || size > 1000 || !std::isnormal(size * size * size / 4))
        return false;
    out.Levels = static_cast<int32_t>(levels);
    out.Size = size;
    out.Given = true;
    return true;
}

struct OptionSpec {
    const char* Name;
    const char* Value; // shown in the usage line; null for a switch
    bool (*Parse)(const char* value, Options& options);
    const char* Help = nullptr; // one line for --help
};

const OptionSpec OptionTable[] = {
    {"--seed", "N", [](const char* v, Options& o) { return o.SeedGiven = ParseUnsigned(v, UINT64_MAX, o.Seed); },
     "the world's random seed (else taken from the clock)"},
    {"--ticks", "N",
     [](const char* v, Options& o) {
         uint64_t n;
         if (!ParseUnsigned(v, 100000000, n)) return false;
         o.Ticks = static_cast<int64_t>(n);
         return true;
     },
     "ticks to run (1000)"},
    {"--bricks", "N", [](const char* v, Options& o) { return ParseCount(v, o.Bricks); }, "bricks placed at the start"},
    {"--balls", "N", [](const char* v, Options& o) { return ParseCount(v, o.Balls); }, "balls placed at the start"},
    {"--trees", "N", [](const char* v, Options& o) { return ParseCount(v, o.Trees); },
     "apple trees placed at the start"},
    {"--birds", "N", [](const char* v, Options& o) { return ParseCount(v, o.Birds); }, "birds placed at the start"},
    {"--crabs", "N", [](const char* v, Options& o) { return ParseCount(v, o.Crabs); }, "crabs placed at the start"},
    {"--hawks", "N", [](const char* v, Options& o) { return ParseCount(v, o.Hawks); }, "hawks placed at the start"},
    {"--grazers", "N", [](const char* v, Options& o) { return ParseCount(v, o.Grazers); },
     "grazers placed at the start"},
    {"--trexes", "N", [](const char* v, Options& o) { return ParseCount(v, o.Trexes); },
     "tyrannosaurs placed at the start"},
    {"--questrels", "N", [](const char* v, Options& o) { return ParseCount(v, o.Questrels); },
     "bots placed at the start"},
    {"--castle", "LEVELS,SIZE", [](const char* v, Options& o) { return ParseShape(v, o.Castle); },
     "a castle of bricks: that many levels of that brick size"},
    {"--structure", "LEVELS,SIZE", [](const char* v, Options& o) { return ParseShape(v, o.Structure); },
     "a structure of bricks: that many levels of that brick size"},
    {"--check", nullptr, [](const char*, Options& o) { return o.Check = true; },
     "check the world's invariants after every tick; end with 1 at the first broken one"},
    {"--bot", nullptr, [](const char*, Options& o) { return o.Bot = true; },
     "a bot of the user's, which the command file steers"},
    {"--commands", "FILE",
     [](const char* v, Options& o) {
         o.CommandsFile = v;
         return !o.CommandsFile.empty();
     },
     "the words for the user's bot, one line per tick"},
    {"--apples", "N", [](const char* v, Options& o) { return ParseCount(v, o.Apples); }, "apples placed at the start"},
    {"--bombs", "N", [](const char* v, Options& o) { return ParseCount(v, o.Bombs); }, "bombs placed at the start"},
    {"--dynamic", nullptr, [](const char*, Options& o) { return o.Dynamic = true; },
     "top the populations up before every tick, as the window's Dynamic World does"},
    {"--castle-every", "N", [](const char* v, Options& o) { return ParsePeriod(v, o.CastleEvery); },
     "rebuild the castle every N ticks"},
    {"--bomb-every", "N", [](const char* v, Options& o) { return ParsePeriod(v, o.BombEvery); },
     "the user's bot drops a bomb every N ticks"},
    {"--questrels-every", "N", [](const char* v, Options& o) { return ParsePeriod(v, o.QuestrelsEvery); },
     "make up the bots' number every N ticks"},
    {"--rss-at", "T1,T2,...", [](const char* v, Options& o) { return ParseTickList(v, o.RssAt); },
     "report the peak resident size after these ticks"},
    {"--full", nullptr, [](const char*, Options& o) { return o.Full = true; },
     "the heaviest world: every kind of thing, each up to its limit"},
    {"--linear", nullptr, [](const char*, Options& o) { return o.Linear = true; },
     "the plain scans instead of the world's index (the same run, slower)"},
    {"--startup", nullptr, [](const char*, Options& o) { return o.Startup = o.Bot = true; },
     "the window's start-up world: the user's bot and a ball at the camera's first goal"},
    {"--series", "FILE",
     [](const char* v, Options& o) {
         o.SeriesFile = v;
         return !o.SeriesFile.empty();
     },
     "write the world's numbers over the run (populations, scores, made and gone) to FILE"},
    {"--every", "N", [](const char* v, Options& o) { return ParsePeriod(v, o.Every) && o.Every <= INT32_MAX; },
     "a sample of the series every N ticks (1)"},
    {"--inspect", "ID",
     [](const char* v, Options& o) {
         uint64_t id;
         if (!ParseUnsigned(v, INT64_MAX, id)) return false;
         o.InspectId = static_cast<int64_t>(id);
         return true;
     },
     "add the fields of the thing with that id, after every tick it is in the world, to the line"},
    {"--load", "FILE",
     [](const char* v, Options& o) {
         o.LoadFile = v;
         return !o.LoadFile.empty();
     },
     "start from the world file instead of building one (the options that place things add to it)"},
    {"--save", "FILE",
     [](const char* v, Options& o) {
         o.SaveFile = v;
         return !o.SaveFile.empty();
     },
     "write the world file after the run"},
    {"--digests", "FILE",
     [](const char* v, Options& o) {
         o.DigestsFile = v;
         return !o.DigestsFile.empty();
     },
     "write the world's digest after every tick, one 'TICK DIGEST' line a tick"},
    {"--replay", "FILE",
     [](const char* v, Options& o) {
         o.ReplayFile = v;
         return !o.ReplayFile.empty();
     },
     "play a journal to its end, checking every digest it recorded (exit 1 at a mismatch)"},
    {"--journal", "FILE",
     [](const char* v, Options& o) {
         o.JournalFile = v;
         return !o.JournalFile.empty();
     },
     "write the run's journal (with --startup; the words of --commands and the gravity are its inputs)"},
    {"--mirror-draws", nullptr, [](const char*, Options& o) { return o.MirrorDraws = true; },
     "make the draws the window's mirror makes for new things (its Textured box ticked), so that a world the window "
     "runs runs the same here"},
    // The window's gravity bar: 0 (none) to 100 (strongest); left out, the world keeps its own.
    {"--gravity", "N", [](const char* v, Options& o) { return ParseCount(v, o.Gravity) && o.Gravity <= 100; },
     "gravity as the window's gravity bar sets it: 0 (none) to 100 (strongest)"},
    // A batch: these options are the batch's own and are not handed to its runs.
    {"--seeds", "A-B|S1,S2,...",
     [](const char* v, Options& o) {
         o.Batch.Seeds = v;
         return o.Batch.SeedsGiven = true;
     },
     "a batch: run the world once for each seed (A-B, a list, or both), one line each, in seed order"},
    {"--sweep", "NAME=V1,V2,...",
     [](const char* v, Options& o) {
         o.Batch.Sweeps.emplace_back(v);
         return true;
     },
     "a batch: run each seed with each value of the numeric option NAME (repeatable: every combination)"},
    {"--jobs", "N",
     [](const char* v, Options& o) {
         uint64_t n;
         if (!ParseUnsigned(v, 4096, n) || n == 0) return false;
         o.Batch.Jobs = static_cast<int32_t>(n);
         return true;
     },
     "a batch's runs at once, each in its own process (as many as the cores)"},
    {"--series-dir", "DIR",
     [](const char* v, Options& o) {
         o.Batch.SeriesDir = v;
         return !o.Batch.SeriesDir.empty();
     },
     "a batch writes each run's series into DIR, named by its seed and settings"},
    {"--summary", "FILE",
     [](const char* v, Options& o) {
         o.Batch.SummaryFile = v;
         return !o.Batch.SummaryFile.empty();
     },
     "a batch writes a CSV row per run: settings, seed, final counts, scores, made and gone"},
    {"--yes", nullptr, [](const char*, Options& o) { return o.Batch.Yes = true; },
     "a batch may have more than 100,000 runs"},
    {"--help", nullptr, [](const char*, Options& o) { return o.Help = true; }, "print these lines and end"},
    {"--version", nullptr, [](const char*, Options& o) { return o.Version = true; }, "print the version and end"},
};

// Options of the batch itself, as opposed to those of each run.
bool IsBatchOption(const char* name)
{
    for (const char* batch : {"--seeds", "--sweep", "--jobs", "--series-dir", "--summary", "--yes"})
        if (std::strcmp(name, batch) == 0) return true;
    return false;
}

// Numeric options the line names when given: the seed and the ticks have their own fields, and
// --jobs is the batch's.
bool IsSetting(const OptionSpec& spec)
{
    return spec.Value && std::strcmp(spec.Value, "N") == 0 && std::strcmp(spec.Name, "--seed") != 0
        && std::strcmp(spec.Name, "--ticks") != 0 && !IsBatchOption(spec.Name);
}

// Every row of the table, so an option added there shows here too.
std::string HelpText()
{
    std::string text = "usage: questrel-sim [OPTION]...\n"
                       "Runs the world without a window and prints one JSON line about the run.\n\n";
    for (const OptionSpec& spec : OptionTable) {
        std::string names = std::string(spec.Name) + (spec.Value ? std::string(" ") + spec.Value : "");
        names.resize(std::max<size_t>(names.size() + 2, 26), ' ');
        text += "  " + names + (spec.Help ? spec.Help : "") + "\n";
    }
    return text;
}

std::string UsageLine()
{
    std::string line = "usage: questrel-sim";
    for (const OptionSpec& spec : OptionTable) {
        line += std::string(" [") + spec.Name;
        if (spec.Value) line += std::string(" ") + spec.Value;
        line += "]";
    }
    return line;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const OptionSpec* found = nullptr;
        for (const OptionSpec& spec : OptionTable)
            if (std::strcmp(argv[i], spec.Name) == 0) found = &spec;
        if (!found) return false;
        const char* value = nullptr;
        if (found->Value) {
            if (i + 1 >= argc) return false;
            value = argv[++i];
        }
        if (!found->Parse(value, options)) return false;
        if (IsSetting(*found)) {
            uint64_t number = 0;
            ParseUnsigned(value, UINT64_MAX, number);
            options.Settings[static_cast<size_t>(found - OptionTable)] = std::to_string(number);
        }
        // What comes after these is not read: they answer alone.
        if (options.Help || options.Version) return true;
    }
    // A journal brings its own start and inputs; only looking at the run may be added to it.
    if (!options.ReplayFile.empty()
        && (!options.Settings.empty() || options.SeedGiven || options.Full || options.Bot || !options.LoadFile.empty()
            || !options.CommandsFile.empty() || options.Dynamic || options.Castle.Given || options.Structure.Given
            || options.Gravity >= 0 || !options.SeriesFile.empty() || options.InspectId >= 0 || !options.RssAt.empty()
            || options.Batch.SeedsGiven || !options.Batch.Sweeps.empty()))
        return false;
    // A journal is kept of the window's start-up world and the inputs it can name.
    if (!options.JournalFile.empty()
        && (!options.Startup || options.Full || !options.LoadFile.empty() || options.CastleEvery > 0
            || options.BombEvery > 0 || options.QuestrelsEvery > 0
            || options.Settings.size() > (options.Gravity >= 0 ? 1u : 0u) || options.Castle.Given
            || options.Structure.Given || !options.ReplayFile.empty()))
        return false;
    // The castles rebuilt now and then take a whole brick size, as the window's box gives it.
    const Shape& castle = options.Castle;
    if (options.CastleEvery > 0 && castle.Given && castle.Size != std::floor(castle.Size)) return false;
    // A loaded world goes on with the generator where it stopped: no seed, and no full world,
    // which would seed it again.
    if (!options.LoadFile.empty() && (options.SeedGiven || options.Full)) return false;
    // Words and bombs need a bot to go to; a loaded world may bring its own.
    return (options.CommandsFile.empty() && options.BombEvery == 0) || options.Bot || !options.LoadFile.empty();
}

// --- the command file

// One line per tick: the words written into the bot's slots before that tick, e.g.
// "MOVE TURNLEFT KICK". A blank line is a tick without words. "40* MOVE" stands for 40 such
// lines. Lines starting with '#' are comments and stand for no tick.
//
// The file is stepped through a line at a time and a repeated line is handed out once for each
// tick it stands for, so memory follows the longest line, never the repeat counts. The whole file
// is read once before the run, so that a bad line is told before the first tick.
class CommandScript {
public:
    CommandScript() = default;
    CommandScript(const CommandScript&) = delete;
    CommandScript& operator=(const CommandScript&) = delete;
    ~CommandScript()
    {
        if (File) std::fclose(File);
    }

    // Only a regular file will do: a FIFO would wait for a writer for ever, a folder is no script.
    bool Open(const std::string& file, std::string& error)
    {
        Name = file;
        const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            error = file + ": cannot be read (" + std::strerror(errno) + ")";
            return false;
        }
        struct stat st {};
        const char* refusal = nullptr;
        if (fstat(fd, &st) != 0)
            refusal = std::strerror(errno);
        else if (S_ISDIR(st.st_mode))
            refusal = "is a folder, not a file";
        else if (!S_ISREG(st.st_mode))
            refusal = "not a regular file";
        if (refusal || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || !(File = fdopen(fd, "r"))) {
            error = file + ": " + (refusal ? refusal : std::strerror(errno));
            close(fd);
            return false;
        }
        return true;
    }

    // Reads the whole file as the run will, then goes back to its start.
    bool Check(std::string& error)
    {
        uint64_t ticks = 0;
        while (ReadLine(error)) {
            if (AtEnd) return Rewind(error);
            // Far more than any run has ticks.
            if ((ticks += Remaining) > 100000000) {
                error = Name + ": too many ticks";
                return false;
            }
        }
        return false;
    }

    // Moves on to the next tick's words; past the last line every tick has none.
    bool Step(std::string& error)
    {
        if (Remaining > 1) {
            Remaining -= 1;
            return true;
        }
        Remaining = 0;
        Words.clear();
        return AtEnd || ReadLine(error);
    }

    // Writes the current tick's words into the bot's slots, in the order the line gives them.
    void WriteInto(AIBot& bot) const
    {
        for (uint8_t word : Words) bot.SetCommand(Known[word]);
    }

private:
    struct Word {
        std::string Kept; // its first KeptBytes bytes
        uint64_t Length = 0;
        char Last = 0;
    };
    // More than the longest word the bot knows and than a message shows of an unknown one.
    static constexpr size_t KeptBytes = 64;

    // The next line that stands for ticks, into Words and Remaining; at the end of the file
    // AtEnd, with Remaining 0.
    bool ReadLine(std::string& error)
    {
        Words.clear();
        Remaining = 0;
        while (!AtEnd && Remaining == 0)
            if (!ReadOneLine(error)) return false;
        return true;
    }

    bool ReadOneLine(std::string& error)
    {
        ++Number;
        LineBytes = 0;
        bool endOfLine = false;
        bool first = true;
        uint64_t repeat = 1;
        for (Word word; ReadWord(word, endOfLine, error); first = false) {
            if (first && word.Kept[0] == '#') return SkipLine(endOfLine, error);
            if (first && word.Last == '*') {
                if (word.Length > KeptBytes
                    || !ParseUnsigned(word.Kept.substr(0, word.Kept.size() - 1).c_str(), 1000000, repeat)
                    || repeat == 0) {
                    error = Where() + "bad repeat count " + Shown(word);
                    return false;
                }
                continue;
            }
            if (!Learn(word)) {
                error = Where() + "unknown word " + Shown(word);
                return false;
            }
        }
        if (!error.empty()) return false;
        // The end of the file right after a newline is no line.
        if (LineBytes > 0) Remaining = repeat;
        return true;
    }

    static bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

    // The next word of the current line; false at the end of the line or the file, or on a
    // read error (error set).
    bool ReadWord(Word& word, bool& endOfLine, std::string& error)
    {
        word.Kept.clear();
        word.Length = 0;
        if (endOfLine || AtEnd) return false;
        int c;
        while (IsBlank(c = Get())) {}
        for (; c != EOF && c != '\n' && !IsBlank(c); c = Get()) {
            if (word.Kept.size() < KeptBytes) word.Kept += static_cast<char>(c);
            word.Last = static_cast<char>(c);
            word.Length += 1;
        }
        endOfLine = c == '\n';
        return (c != EOF || AtFileEnd(error)) && word.Length > 0;
    }

    bool SkipLine(bool endOfLine, std::string& error)
    {
        int c = '\n';
        while (!endOfLine && (c = Get()) != EOF && c != '\n') {}
        return c != EOF || AtFileEnd(error);
    }

    // Tells the end of the file from a read error, which is no end.
    bool AtFileEnd(std::string& error)
    {
        AtEnd = true;
        if (!std::ferror(File)) return true;
        error = Name + ": read error (" + std::strerror(ReadErrno) + ")";
        return false;
    }

    int Get()
    {
        const int c = getc_unlocked(File);
        if (c == EOF)
            ReadErrno = errno;
        else
            ++LineBytes;
        return c;
    }

    // A file names few distinct words: each is kept once, and a line is a list of small numbers.
    bool Learn(const Word& word)
    {
        if (word.Length > KeptBytes || AIBot::SlotOfWord(word.Kept) == AIBotSlot::None) return false;
        const auto index = static_cast<size_t>(std::find(Known.begin(), Known.end(), word.Kept) - Known.begin());
        if (index == Known.size()) Known.push_back(word.Kept);
        Words.push_back(static_cast<uint8_t>(index));
        return true;
    }

    std::string Where() const { return Name + ":" + std::to_string(Number) + ": "; }

    // A word as a message quotes it: at most 40 characters, every byte outside printable ASCII
    // and the backslash written \xNN, so that no word can drive the terminal, cut the message at
    // a NUL or fill the screen. A longer word ends in "..." and its length is given.
    static std::string Shown(const Word& word)
    {
        constexpr size_t MaxShown = 40;
        std::string shown;
        size_t used = 0;
        for (; used < word.Kept.size(); ++used) {
            const auto c = static_cast<unsigned char>(word.Kept[used]);
            char piece[5] = {static_cast<char>(c), 0};
            if (c < 0x20 || c > 0x7e || c == '\\') std::snprintf(piece, sizeof piece, "\\x%02x", c);
            if (shown.size() + std::strlen(piece) > MaxShown) break;
            shown += piece;
        }
        if (used == word.Length) return "'" + shown + "'";
        return "'" + shown + "...' (" + std::to_string(word.Length) + " bytes)";
    }

    bool Rewind(std::string& error)
    {
        if (std::fseek(File, 0, SEEK_SET) != 0) {
            error = Name + ": cannot be read again (" + std::strerror(errno) + ")";
            return false;
        }
        std::clearerr(File);
        Number = 0;
        Remaining = 0;
        AtEnd = false;
        Words.clear();
        return true;
    }

    std::string Name;
    std::FILE* File = nullptr;
    int64_t Number = 0;     // of the line last read
    uint64_t LineBytes = 0; // read of that line, its newline included
    uint64_t Remaining = 0; // ticks the current line still stands for, this one included
    std::vector<uint8_t> Words;
    std::vector<std::string> Known;
    bool AtEnd = false;
    int ReadErrno = 0;
};

// --- scenario setup

// Builders are dropped at this spot, as the window does when there is no bot to follow.
constexpr float OriginX = -20;
constexpr float OriginY = 50;

void PlaceKind(AIThingList& list, ThingKind kind, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) list.CreateThing(kind);
}

// The user's bot as the window makes it at start: a Questrel bot that makes no plans of its own.
// Its making makes the first squad and the two nets.
AIQuestrel* MakeUserBot(AIThingList& list)
{
    auto* bot = dynamic_cast<AIQuestrel*>(list.CreateThing(tkQuestrelBot));
    if (bot) bot->Controlled = true;
    return bot;
}

// A square cluster of bombs from the factory at the middle, one unit apart, on the land. They
// wait for a blast: their fuses are put out of reach, so that the cluster goes off as a chain
// from wherever a blast first reaches it (the bot's "BOMB", a weapon).
constexpr int32_t FuseOutOfReach = INT32_MAX;

void PlaceBombCluster(AIThingList& list, int32_t count)
{
    const int32_t side = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(count))));
    for (int32_t i = 0; i < count; ++i) {
        auto* bomb = dynamic_cast<AIBomb*>(list.CreateThing(tkBomb));
        if (!bomb) return;
        const float x = static_cast<float>(i % side) - static_cast<float>(side - 1) / 2;
        const float y = static_cast<float>(i / side) - static_cast<float>(side - 1) / 2;
        bomb->Position->SetLocation(x, y, 0);
        bomb->FuseTime = FuseOutOfReach;
    }
}

// Returns the user's bot when one was asked for (null when the world refused it).
AIQuestrel* SetUpScenario(AIEnvironment& env, const Options& o, bool makeBot)
{
    AIQuestrel* bot = makeBot ? MakeUserBot(*env.ThingList) : nullptr;
    // The window's start-up world: its user's bot, and a ball at the camera's first goal.
    if (o.Startup) {
        AIPosition cameraGoal(nullptr);
        cameraGoal.SetLocation(5, 5, 2);
        if (AIThing* ball = env.ThingList->CreateThing(tkBall)) ball->Position->CopyFrom(cameraGoal);
    }
    PlaceKind(*env.ThingList, tkBrick, o.Bricks);
    PlaceKind(*env.ThingList, tkBall, o.Balls);
    PlaceKind(*env.ThingList, tkAppleTree, o.Trees);
    PlaceKind(*env.ThingList, tkBird, o.Birds);
    PlaceKind(*env.ThingList, tkCrab, o.Crabs);
    PlaceKind(*env.ThingList, tkHawk, o.Hawks);
    PlaceKind(*env.ThingList, tkGrazer, o.Grazers);
    PlaceKind(*env.ThingList, tkTrex, o.Trexes);
    PlaceKind(*env.ThingList, tkQuestrelBot, o.Questrels);
    if (o.Castle.Given) env.BuildCastle(o.Castle.Levels, OriginX, OriginY, o.Castle.Size);
    if (o.Structure.Given) env.BuildStructure(o.Structure.Levels, OriginX, OriginY, o.Structure.Size);
    PlaceKind(*env.ThingList, tkApple, o.Apples);
    PlaceBombCluster(*env.ThingList, o.Bombs);
    return bot;
}

// --- the run

// What the run made and heard, gathered from the new things of every frame.
struct RunLog {
    std::map<ThingKind, int64_t> Made;
    std::map<ThingKind, int64_t> Gone;
    std::map<int32_t, int64_t> Sounds;
    std::string Goals; // JSON objects: the tick and where the balls are right after the goal
    int64_t Jumps = 0;
    float TopH = 0;
    AISeriesRecorder* Series = nullptr; ///< observes every tick when --series asked for it
    bool MirrorDraws = false;           ///< --startup: the window's mirror draws for new things
    int64_t InspectId = -1;
    bool Inspected = false; ///< Report holds the thing's last values
    AIThingReport Report;
    int32_t GoneAt = -1;
};

std::string Real(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

// The JSON is built by appending only: GCC 12 at -O3 warns falsely (-Wrestrict) about a literal
// put in front of a string.
std::string PlaceJson(const AIPosition& p)
{
    std::string json = "[";
    json += Real(p.X);
    json += ',';
    json += Real(p.Y);
    json += ',';
    json += Real(p.H);
    return json += ']';
}

void LogArrivals(const AIThingList& list, int32_t tick, RunLog& log)
{
    for (int32_t i = 0; i < list.Arrived->Count(); ++i) {
        const AIThing* t = list.Arrived->Thing(i);
        log.Made[t->Kind] += 1;
        const auto* vibe = dynamic_cast<const AIVibe*>(t);
        if (!vibe) continue;
        log.Sounds[vibe->SoundIndex] += 1;
        if (vibe->SoundIndex != 23) continue;
        std::string balls;
        for (int32_t j = 0; j < list.Present->Count(); ++j)
            if (list.Present->Thing(j)->Kind == tkBall) {
                if (!balls.empty()) balls += ',';
                balls += PlaceJson(*list.Present->Thing(j)->Position);
            }
        if (!log.Goals.empty()) log.Goals += ',';
        log.Goals += "{\"tick\":";
        log.Goals += std::to_string(tick);
        log.Goals += ",\"balls\":[";
        log.Goals += balls;
        log.Goals += "]}";
    }
}

// The inspected thing's fields after every tick while it is in the world; once it has gone, its
// last values stay and the tick it went at is kept.
void InspectAfterTick(const AIThingList& list, int32_t tick, RunLog& log)
{
    if (log.GoneAt >= 0) return;
    for (int32_t i = 0; i < list.Present->Count(); ++i)
        if (list.Present->Thing(i)->Id == log.InspectId) {
            log.Report = InspectThing(*list.Present->Thing(i));
            log.Inspected = true;
            return;
        }
    if (log.Inspected) log.GoneAt = tick;
}

std::string InspectJson(const RunLog& log)
{
    if (log.InspectId < 0) return "";
    if (!log.Inspected) return ",\"inspect\":{\"id\":" + std::to_string(log.InspectId) + ",\"found\":false}";
    return ",\"inspect\":" + ThingReportJson(log.Report, log.GoneAt);
}

// One frame as the window runs it, without the mirror. The words for this tick go into the
// bot's slots first, as the keyboard writes them between ticks.
void Frame(AIReality& reality, AIQuestrel* bot, const CommandScript* words, RunLog& log)
{
    int32_t lastJump = bot ? bot->LastJumpTick : 0;
    if (bot && words) words->WriteInto(*bot);
    reality.Tick();
    if (bot) {
        if (bot->LastJumpTick != lastJump) log.Jumps += 1;
        log.TopH = std::max(log.TopH, bot->Position->H);
    }
    AIThingList& things = *reality.Environment->ThingList;
    LogArrivals(things, reality.TickCount, log);
    for (int32_t i = 0; i < things.Departed->Count(); ++i) log.Gone[things.Departed->Thing(i)->Kind] += 1;
    // The recorder counts the things that went in Departed, so it looks before they are freed.
    if (log.Series) log.Series->Observe(things, reality.TickCount);
    if (log.InspectId >= 0) InspectAfterTick(things, reality.TickCount, log);
    if (!log.MirrorDraws) {
        things.EndFrame();
        return;
    }
    // The window's order: the departed are freed before the arrived are mirrored.
    things.PurgeDeparted();
    // With the "Textured" box ticked, as the window starts, bricks draw nothing.
    MakeMirrorDraws(things, true);
    things.ClearArrived();
}

template <typename Key> std::string TallyJson(const std::map<Key, int64_t>& tally, std::string (*name)(Key))
{
    std::string json = "{";
    for (const auto& [key, count] : tally)
        json += (json.size() > 1 ? ",\"" : "\"") + name(key) + "\":" + std::to_string(count);
    return json + "}";
}

// Everything the run adds to the line beyond the counts, the scores and the digest.
std::string RunJson(const RunLog& log, AIQuestrel* bot)
{
    const auto kindName = [](ThingKind k) { return std::string(KindName(k)); };
    std::string json = ",\"made\":" + TallyJson<ThingKind>(log.Made, kindName)
        + ",\"gone\":" + TallyJson<ThingKind>(log.Gone, kindName)
        + ",\"sounds\":" + TallyJson<int32_t>(log.Sounds, [](int32_t s) { return std::to_string(s); }) + ",\"goals\":["
        + log.Goals + "]";
    if (bot) {
        const AIThing* held = bot->HeldThing();
        json += ",\"bot\":{\"at\":" + PlaceJson(*bot->Position) + ",\"direction\":" + Real(bot->Position->Direction)
            + ",\"health\":" + std::to_string(bot->Health) + ",\"dead\":" + (bot->IsDead() ? "true" : "false")
            + ",\"holding\":\"" + (held ? KindName(held->Kind) : "") + "\",\"jumps\":" + std::to_string(log.Jumps)
            + ",\"top_h\":" + Real(log.TopH) + "}";
    }
    return json;
}

std::string CountsJson(const AIThingList& list)
{
    std::string json = "{";
    bool first = true;
    for (ThingKind k = 0; k <= tkLastKind; ++k) {
        if (*KindName(k) == '\0' || list.Counts[k] == 0) continue;
        if (!first) json += ",";
        json += '"';
        json += KindName(k);
        json += "\":";
        json += std::to_string(list.Counts[k]);
        first = false;
    }
    return json + "}";
}

// Each net's score, in the order the nets stand in the world.
std::string ScoresJson(const AIThingList& list)
{
    std::string json = "[";
    for (int32_t i = 0; i < list.Present->Count(); ++i) {
        const auto* net = dynamic_cast<const AINet*>(list.Present->Thing(i));
        if (!net) continue;
        if (json.size() > 1) json += ",";
        json += std::to_string(net->Score);
    }
    return json + "]";
}

// The process's peak resident size so far, in kilobytes (0 where the system does not say).
int64_t PeakResidentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtoll(line.c_str() + 6, nullptr, 10);
    return 0;
}

// The bytes the program holds from the heap now, in kB: steadier than the resident size, which
// keeps whatever the allocator does not give back. (The sanitizers' allocator reports none.)
int64_t HeapInUseKb()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>((info.uordblks + info.hblkhd) / 1024);
}

// The buttons a person presses now and then in a long run: "Castle" (the old bricks go, a new
// castle is dropped beside the user's bot), "Bomb", and "New Questrel" until the squads have as
// many bots as --questrels asked for, so that the match goes on. A user's bot that has gone is
// replaced as "New Control Bot" replaces it.
void PeriodicEvents(const Options& o, AIReality& reality, AIUserControl& control, AILink& botLink,
                    const std::function<void()>& frameStep)
{
    // Counted in the world's ticks, so that a run split by a world file presses them when the
    // whole run would.
    const int64_t t = static_cast<int64_t>(reality.TickCount) + 1;
    if (o.CastleEvery > 0 && t % o.CastleEvery == 0) {
        const int32_t levels = o.Castle.Given ? o.Castle.Levels : 3;
        const int32_t size = o.Castle.Given ? static_cast<int32_t>(o.Castle.Size) : 3;
        RebuildCastle(reality, control, levels, size, frameStep);
    }
    if (o.BombEvery > 0 && t % o.BombEvery == 0) {
        if (!control.UserBot()) {
            control.SetBotControl(false);
            if (AIQuestrel* bot = TakeControlBot(*reality.Environment->ThingList, control)) {
                bot->Controlled = true;
                botLink.LinkTo(bot);
            }
        }
        UserBotBomb(control);
    }
    if (o.QuestrelsEvery > 0 && t % o.QuestrelsEvery == 0) {
        AIThingList& things = *reality.Environment->ThingList;
        const int32_t wanted = o.Questrels + (control.UserBot() ? 1 : 0);
        while (things.Counts[tkQuestrelBot] < wanted && things.CreateThing(tkQuestrelBot)) {}
    }
}

// A journal played to its end: the line tells how many digests were checked and the tick of the
// first that differed.
int RunReplay(const Options& o)
{
    std::string text, reason;
    AIJournal journal;
    if (!ReadTextFile(o.ReplayFile, text, reason) || !ReadJournal(text, journal, reason)) {
        std::fprintf(stderr, "questrel-sim: %s%s\n",
                     reason.rfind(o.ReplayFile, 0) == 0 ? "" : (o.ReplayFile + ": ").c_str(), reason.c_str());
        return 2;
    }
    auto reality = std::make_unique<AIReality>();
    reality->SetLinearScans(o.Linear);
    AIJournalPlayer player;
    if (!player.Begin(journal, *reality, reason)) {
        std::fprintf(stderr, "questrel-sim: %s: %s\n", o.ReplayFile.c_str(), reason.c_str());
        return 2;
    }
    std::string digests;
    const int32_t first = reality->TickCount;
    auto start = std::chrono::steady_clock::now();
    while (player.Step()) {
        if (!o.DigestsFile.empty()) {
            char entry[48];
            std::snprintf(entry, sizeof entry, "%" PRId32 " %016" PRIx64 "\n", reality->TickCount, WorldHash());
            digests += entry;
        }
        if (!o.Check) continue;
        std::string broken = ValidateWorld();
        if (!broken.empty()) {
            std::fprintf(stderr, "invariant broken at tick %" PRId32 ": %s\n", reality->TickCount, broken.c_str());
            return 1;
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!o.DigestsFile.empty() && !WriteTextFile(o.DigestsFile, digests, reason)) {
        std::fprintf(stderr, "questrel-sim: %s\n", reason.c_str());
        return 2;
    }
    if (!o.SaveFile.empty()) {
        AIWorldSide side;
        side.UserBot = player.Control().UserBot();
        side.GlobalBot = player.Control().GlobalBot();
        side.BotControl = player.Control().BotControl();
        side.Dynamic = player.Dynamic;
        if (!WriteTextFile(o.SaveFile, WorldText(*reality, side), reason)) {
            std::fprintf(stderr, "questrel-sim: %s\n", reason.c_str());
            return 2;
        }
    }
    const int64_t ticks = reality->TickCount - first;
    const std::string mismatch = player.FirstMismatch < 0 ? "null" : std::to_string(player.FirstMismatch);
    std::printf("{\"ticks\":%" PRId64 ",\"tick_count\":%" PRId32
                ",\"counts\":%s,\"scores\":%s,\"replay\":{\"checks\":%" PRId32
                ",\"first_mismatch\":%s},\"hash\":\"%016" PRIx64 "\",\"ms_per_tick\":%.4f}\n",
                ticks, reality->TickCount, CountsJson(*reality->Environment->ThingList).c_str(),
                ScoresJson(*reality->Environment->ThingList).c_str(), player.Checks, mismatch.c_str(), WorldHash(),
                ticks > 0 ? ms / static_cast<double>(ticks) : 0.0);
    if (player.FirstMismatch >= 0) {
        std::fprintf(stderr, "questrel-sim: %s: the digest recorded at tick %" PRId32 " differs\n",
                     o.ReplayFile.c_str(), player.FirstMismatch);
        return 1;
    }
    return 0;
}

int Run(const Options& o)
{
    if (!o.ReplayFile.empty()) return RunReplay(o);
    auto reality = std::make_unique<AIReality>();
    AIWorldSide loaded;
    std::string windowSide; // what the window keeps after the world, handed on untouched
    uint64_t seed
        = o.SeedGiven ? o.Seed : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    if (!o.LoadFile.empty()) {
        std::string text, reason;
        AIWorldRead read;
        if (!ReadTextFile(o.LoadFile, text, reason) || !ReadWorld(text, read, reason)) {
            std::fprintf(stderr, "questrel-sim: %s%s\n",
                         reason.rfind(o.LoadFile, 0) == 0 ? "" : (o.LoadFile + ": ").c_str(), reason.c_str());
            return 2;
        }
        ReplaceWorld(*reality, read);
        loaded = read.Side;
        windowSide = std::move(read.Rest);
        seed = 0;
    } else {
        SeedRandom(seed);
    }
    AIJournalRecorder recorder;
    const bool journaled = !o.JournalFile.empty();
    if (journaled) recorder.StartStartup(RandomState());
    // The plain scans give the very same run; they are the reference and the slow way.
    reality->SetLinearScans(o.Linear);
    CommandScript script;
    const bool scripted = !o.CommandsFile.empty();
    std::string error;
    if (scripted && !(script.Open(o.CommandsFile, error) && script.Check(error))) {
        std::fprintf(stderr, "questrel-sim: %s\n", error.c_str());
        return 2;
    }
    // The full world comes first, from the run's seed; the other options add to it where the
    // limits leave room.
    if (o.Full) BuildFullWorld(*reality, seed);
    AIQuestrel* userBot = SetUpScenario(*reality->Environment, o, o.Bot && !loaded.UserBot);
    if (loaded.UserBot) userBot = loaded.UserBot;
    // The bot may leave the world (eaten, blown up and decayed): it is followed through a link.
    AILink* botLink = reality->Environment->Links->NewLink();
    botLink->LinkTo(userBot);
    const auto currentBot = [botLink] { return dynamic_cast<AIQuestrel*>(botLink->TargetThing()); };
    RunLog log;
    AIUserControl control(*reality->Environment);
    control.SetUserBot(userBot);
    control.SetBotControl(o.LoadFile.empty() || userBot != loaded.UserBot ? userBot != nullptr : loaded.BotControl);
    if (loaded.GlobalBot) control.SetGlobalBot(loaded.GlobalBot);
    const bool dynamic = o.Dynamic || loaded.Dynamic;
    const std::function<void()> frameStep = [&] { Frame(*reality, currentBot(), nullptr, log); };
    std::unique_ptr<AISeriesRecorder> series;
    if (!o.SeriesFile.empty()) {
        series = std::make_unique<AISeriesRecorder>(static_cast<int32_t>(o.Every));
        series->Start(*reality->Environment->ThingList, reality->TickCount);
        log.Series = series.get();
    }
    log.MirrorDraws = o.Startup || o.MirrorDraws;
    log.InspectId = o.InspectId;
    if (o.InspectId >= 0) InspectAfterTick(*reality->Environment->ThingList, reality->TickCount, log);
    // As the window does when its gravity bar is moved before the first tick.
    if (o.Gravity >= 0) SetGravityFromControl(*reality->Environment, o.Gravity);
    if (journaled) {
        recorder.Setting(reality->TickCount, AIJournalKind::Textured, true);
        recorder.Setting(reality->TickCount, AIJournalKind::Dynamic, dynamic);
        if (o.Gravity >= 0) {
            AIJournalEntry gravity;
            gravity.Kind = AIJournalKind::Gravity;
            gravity.A = o.Gravity;
            recorder.Action(reality->TickCount, control, gravity);
        }
    }
    std::string rss, heap;

    if (o.Check) {
        std::string broken = ValidateWorld();
        if (!broken.empty()) {
            std::fprintf(stderr, "invariant broken at tick 0: %s\n", broken.c_str());
            return 1;
        }
    }
    // One line per tick, "TICK DIGEST", for comparing runs tick for tick.
    std::string digests;
    auto start = std::chrono::steady_clock::now();
    for (int64_t t = 1; t <= o.Ticks; ++t) {
        // The window's "Dynamic World" button: the populations are topped up before each tick.
        if (dynamic) RunDynamicWorld(*reality);
        PeriodicEvents(o, *reality, control, *botLink, frameStep);
        // The file was whole when checked; it may have changed since.
        if (scripted && !script.Step(error)) {
            std::fprintf(stderr, "questrel-sim: %s\n", error.c_str());
            return 2;
        }
        if (journaled) {
            // The words stand in the slots as the window's keyboard leaves them before a tick.
            if (AIQuestrel* bot = currentBot(); bot && scripted) script.WriteInto(*bot);
            recorder.BeforeFrame(reality->TickCount, control);
        }
        Frame(*reality, currentBot(), scripted ? &script : nullptr, log);
        if (journaled) recorder.AfterFrame(reality->TickCount);
        if (!o.DigestsFile.empty()) {
            char entry[48];
            std::snprintf(entry, sizeof entry, "%" PRId32 " %016" PRIx64 "\n", reality->TickCount, WorldHash());
            digests += entry;
        }
        if (std::find(o.RssAt.begin(), o.RssAt.end(), t) != o.RssAt.end()) {
            const std::string at = (rss.empty() ? "\"" : ",\"") + std::to_string(t) + "\":";
            rss += at + std::to_string(PeakResidentKb());
            heap += at + std::to_string(HeapInUseKb());
        }
        if (!o.Check) continue;
        std::string broken = ValidateWorld();
        if (!broken.empty()) {
            std::fprintf(stderr, "invariant broken at tick %" PRId64 ": %s\n", t, broken.c_str());
            return 1;
        }
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (series) {
        std::string error;
        if (!SaveSeriesCsv(*series, o.SeriesFile, error)) {
            std::fprintf(stderr, "questrel-sim: %s\n", error.c_str());
            return 1;
        }
    }

    if (!o.DigestsFile.empty()) {
        std::string reason;
        if (!WriteTextFile(o.DigestsFile, digests, reason)) {
            std::fprintf(stderr, "questrel-sim: %s\n", reason.c_str());
            return 2;
        }
    }
    if (journaled) {
        std::string reason;
        if (!WriteTextFile(o.JournalFile, JournalText(recorder.Journal), reason)) {
            std::fprintf(stderr, "questrel-sim: %s\n", reason.c_str());
            return 2;
        }
    }
    if (!o.SaveFile.empty()) {
        AIWorldSide side;
        side.UserBot = currentBot();
        side.GlobalBot = control.GlobalBot();
        side.BotControl = control.BotControl();
        side.Dynamic = dynamic;
        std::string reason;
        if (!WriteTextFile(o.SaveFile, WorldText(*reality, side) + windowSide, reason)) {
            std::fprintf(stderr, "questrel-sim: %s\n", reason.c_str());
            return 2;
        }
    }

    // The numeric options given, so that a line of a batch says which run it is.
    std::string settings;
    for (const auto& [row, value] : o.Settings)
        settings += (settings.empty() ? ",\"settings\":{\"" : ",\"") + std::string(OptionTable[row].Name + 2)
            + "\":" + value;
    if (!settings.empty()) settings += "}";
    // The line ends with the digest and the timing, whatever else the run reports before them.
    std::printf("{\"seed\":%" PRIu64 ",\"ticks\":%" PRId64 ",\"tick_count\":%" PRId32
                ",\"counts\":%s,\"scores\":%s%s,\"hash\":\"%016" PRIx64 "\",\"ms_per_tick\":%.4f}\n",
                seed, o.Ticks, reality->TickCount, CountsJson(*reality->Environment->ThingList).c_str(),
                ScoresJson(*reality->Environment->ThingList).c_str(),
                (RunJson(log, currentBot()) + InspectJson(log)
                 + (rss.empty() ? "" : ",\"peak_rss_kb\":{" + rss + "},\"heap_kb\":{" + heap + "}") + settings)
                    .c_str(),
                WorldHash(), o.Ticks > 0 ? ms / static_cast<double>(o.Ticks) : 0.0);
    return 0;
}

// A value a batch may sweep NAME over: the option's own parser decides, and the value is given
// back as the run's line names it.
bool SweepValue(const std::string& name, const std::string& value, std::string& canonical, std::string& error)
{
    const OptionSpec* row = nullptr;
    for (const OptionSpec& spec : OptionTable)
        if (("--" + name) == spec.Name) row = &spec;
    if (!row) {
        error = "'" + name + "' is no option";
    } else if (name == "seed") {
        error = "seeds are given with --seeds";
    } else if (!IsSetting(*row) && name != "ticks") {
        error = "--" + name + " cannot be swept";
    } else {
        Options scratch;
        uint64_t number = 0;
        if (row->Parse(value.c_str(), scratch) && ParseUnsigned(value.c_str(), UINT64_MAX, number)) {
            canonical = std::to_string(number);
            return true;
        }
        error = "'" + value + "' is not a value of --" + name;
    }
    std::string names;
    for (const OptionSpec& spec : OptionTable)
        if (IsSetting(spec) || std::strcmp(spec.Name, "--ticks") == 0)
            names += std::string(names.empty() ? "" : ", ") + (spec.Name + 2);
    if (!row || name == "seed" || (!IsSetting(*row) && name != "ticks")) error += " (numeric options: " + names + ")";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "%s\n", UsageLine().c_str());
        return 2;
    }
    if (options.Help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (options.Version) {
        std::printf("questrel-sim %s\n", QUESTREL_VERSION);
        return 0;
    }
    BatchRequest& batch = options.Batch;
    const bool isBatch = batch.SeedsGiven || !batch.Sweeps.empty();
    if (!isBatch) {
        if (batch.Jobs > 0 || !batch.SeriesDir.empty() || !batch.SummaryFile.empty() || batch.Yes) {
            std::fprintf(
                stderr,
                "questrel-sim: --jobs, --series-dir, --summary and --yes belong to a batch (--seeds or --sweep)\n");
            return 2;
        }
        return Run(options);
    }
    if (!options.SeriesFile.empty()) {
        std::fprintf(stderr,
                     "questrel-sim: --series names one file; a batch writes each run's series into --series-dir DIR\n");
        return 2;
    }
    if (!options.SaveFile.empty() || !options.DigestsFile.empty()) {
        std::fprintf(
            stderr,
            "questrel-sim: --save and --digests name one file each, which the runs of a batch would write over\n");
        return 2;
    }
    // A loaded world goes on with its own generator: its runs take no seed.
    batch.Loaded = !options.LoadFile.empty();
    if (batch.Loaded && batch.SeedsGiven) {
        std::fprintf(
            stderr,
            "questrel-sim: a loaded world goes on from where it was saved; sweep its settings without --seeds\n");
        return 2;
    }
    // Each run gets the options of a single run as they were given; the batch adds its seed and
    // its settings after them, and the last of an option given twice counts.
    for (int i = 1; i < argc; ++i) {
        const OptionSpec* found = nullptr;
        for (const OptionSpec& spec : OptionTable)
            if (std::strcmp(argv[i], spec.Name) == 0) found = &spec;
        const bool own = IsBatchOption(argv[i]);
        if (!own) batch.RunArgs.emplace_back(argv[i]);
        if (found->Value && !own) batch.RunArgs.emplace_back(argv[i + 1]);
        if (found->Value) ++i;
    }
    batch.Program = argv[0];
    // Without --seeds every run takes the one seed: --seed's, or the clock's, taken once.
    batch.Seed = options.SeedGiven ? options.Seed
                                   : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return RunBatch(batch, SweepValue);
}
