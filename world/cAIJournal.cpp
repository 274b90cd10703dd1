// Journals.
//   1. writing
//   2. reading
//   3. recording
//   4. playing

#include "world/cAIJournal.h"

#include "world/cAIDynamicWorld.h"
#include "world/cAIWorld.h"
#include "world/cAIWorldFile.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One table serves both directions: JournalText looks up the word for a kind, ReadJournal the kind
// for a word. A kind missing here would be written with no word after its tick, and its line could
// not be read back.
struct NamedKind {
    AIJournalKind Kind;
    const char* Name;
};
const NamedKind KindNames[] = {
    {AIJournalKind::Frames, "frames"},       {AIJournalKind::Frame, "frame"},
    {AIJournalKind::Hash, "hash"},           {AIJournalKind::Control, "control"},
    {AIJournalKind::Dynamic, "dynamic"},     {AIJournalKind::Textured, "textured"},
    {AIJournalKind::Football, "football"},   {AIJournalKind::Place, "place"},
    {AIJournalKind::Ball, "ball"},           {AIJournalKind::Heap, "heap"},
    {AIJournalKind::Castle, "castle"},       {AIJournalKind::Structure, "structure"},
    {AIJournalKind::ControlBot, "controlbot"}, {AIJournalKind::Errand, "errand"},
    {AIJournalKind::Gravity, "gravity"},     {AIJournalKind::Clear, "clear"},
    {AIJournalKind::World, "world"},
};

// The position is the value: ReadValues stores the index in A, JournalText indexes with it and
// Apply casts it to AIJournalErrand. The order must therefore follow that enum, so "fetchbird" is
// 2 and FetchBird is 2. ReadValues passes the table's length as a literal 4, which has to grow
// with the table.
const char* const ErrandNames[] = {"fetch", "kickreturn", "fetchbird", "fetchapple"};
// Apply tests the index directly: 0 clears the bricks, anything else clears everything. Swapping
// the words would change what existing journals do.
const char* const ClearNames[] = {"bricks", "everything"};

// The kinds the toolbar's buttons place one at a time.
bool IsPlaceable(int64_t kind) {
    // ReadValues asks this before a "place" entry is accepted, so a kind left out here makes the
    // whole journal unreadable at that line.
    for (ThingKind k : {tkBrick, tkApple, tkAppleTree, tkBird, tkQuestrelBot, tkGlobalBot, tkCrab, tkHawk, tkGrazer,
                        tkTrex, tkNet, tkWeapon})
        if (kind == k) return true;
    return false;
}

// The castle's up-downs: levels 1 .. 8, brick size 2 .. 15.
constexpr int32_t MinLevels = 1, MaxLevels = 8, MinSize = 2, MaxSize = 15;
// Bounds one Frames entry on both sides. BeforeFrame starts a new entry once a run has this many
// steps, so a recorded count stays within what ReadValues accepts.
constexpr int64_t MaxFrames = 100000000;

// Nine significant digits are enough for a 32-bit float to come back as the same value through
// strtof. With fewer, a ball could be placed slightly elsewhere on replay and the digests after it
// would differ.
std::string Real(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

}  // namespace

// Only frame entries carry the world past their own tick. A last entry "300 frames 50" gives 350,
// "300 frame ..." gives 301, and any other kind gives its own tick. With no entries the result is
// 0, even when the journal starts from a world at a later tick.
int32_t AIJournal::EndTick() const {
    if (Entries.empty()) return 0;
    const AIJournalEntry& last = Entries.back();
    return last.Tick + (last.Kind == AIJournalKind::Frames ? last.Count : last.Kind == AIJournalKind::Frame ? 1 : 0);
}

// Searches from the back, so the result is the digest recorded last, which after a World entry
// with an older tick need not be the highest tick. -1 means that no digest was recorded.
int32_t AIJournal::LastHashTick() const {
    for (auto e = Entries.rbegin(); e != Entries.rend(); ++e)
        if (e->Kind == AIJournalKind::Hash) return e->Tick;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// 1. Writing

std::string JournalText(const AIJournal& journal) {
    std::string text = "questrel-journal " + std::to_string(JournalVersion) + "\n";
    if (journal.StartFromWorld) {
        std::string world = journal.StartWorld;
        // The reader takes a world as a number of whole lines, so the last one must be closed
        // before the newlines are counted. "a\nb" becomes "a\nb\n" and is announced as 2 lines;
        // without the added newline the count would be 1 and "b" would be read as an entry.
        if (!world.empty() && world.back() != '\n') world += '\n';
        size_t lines = 0;
        for (char c : world) lines += c == '\n';
        text += "start world " + std::to_string(lines) + "\n" + world;
    } else {
        char line[48];
        // Padded to 16 digits in lower case because Hex accepts exactly that form. A state of 255
        // is written as 00000000000000ff.
        std::snprintf(line, sizeof line, "start startup %016" PRIx64 "\n", journal.StartRandomState);
        text += line;
    }
    for (const AIJournalEntry& e : journal.Entries) {
        text += std::to_string(e.Tick);
        for (const NamedKind& named : KindNames)
            if (named.Kind == e.Kind) text += std::string(" ") + named.Name;
        // The values go out in the order in which ReadValues picks them up from f[2] onwards, so a
        // change to one switch needs the same change in the other.
        switch (e.Kind) {
            case AIJournalKind::Frames: text += " " + std::to_string(e.Count); break;
            case AIJournalKind::Frame:
                for (const std::string& word : e.Words) text += " " + word;
                break;
            case AIJournalKind::Hash: {
                char hex[24];
                std::snprintf(hex, sizeof hex, " %016" PRIx64, e.Hash);
                text += hex;
                break;
            }
            case AIJournalKind::Control: text += " " + std::to_string(e.A) + " " + std::to_string(e.B); break;
            case AIJournalKind::Dynamic:
            case AIJournalKind::Textured:
            case AIJournalKind::Football:
            case AIJournalKind::Place:
            case AIJournalKind::Gravity: text += " " + std::to_string(e.A); break;
            case AIJournalKind::Ball:
                text += " " + Real(e.X) + " " + Real(e.Y) + " " + Real(e.H) + " " + Real(e.Direction) + " " +
                        std::to_string(e.A);
                break;
            case AIJournalKind::Castle:
            case AIJournalKind::Structure: text += " " + std::to_string(e.A) + " " + std::to_string(e.B); break;
            // A is used as an index without a check here. ReadValues guarantees 0 to 3 for entries
            // that were read; code that builds an Errand entry itself has to keep the same range.
            case AIJournalKind::Errand: text += std::string(" ") + ErrandNames[e.A]; break;
            case AIJournalKind::Clear: text += std::string(" ") + ClearNames[e.A]; break;
            case AIJournalKind::World: {
                std::string world = e.Text;
                if (!world.empty() && world.back() != '\n') world += '\n';
                size_t lines = 0;
                for (char c : world) lines += c == '\n';
                text += " " + std::to_string(lines) + "\n" + world;
                // The world's text already ends in a newline. Falling through to the common
                // newline below would add an empty line, which ReadJournal refuses as an entry.
                continue;
            }
            case AIJournalKind::Heap:
            case AIJournalKind::ControlBot: break;
        }
        text += "\n";
    }
    return text + "end\n";
}

// ---------------------------------------------------------------------------------------------
// 2. Reading

namespace {

// Hands out views into the text it was given and copies nothing, so that text must outlive the
// reader and the lines taken from it.
class LineReader {
public:
    explicit LineReader(std::string_view text) : Text(text) {}

    // The next line without its newline; false at the end of the text.
    bool Next(std::string_view& line) {
        if (At >= Text.size()) return false;
        const size_t end = Text.find('\n', At);
        // A last line without a newline still counts as a line, while a newline at the very end
        // does not produce an extra empty one: "a\nb" and "a\nb\n" both give two lines.
        const size_t stop = end == std::string_view::npos ? Text.size() : end;
        line = Text.substr(At, stop - At);
        At = end == std::string_view::npos ? Text.size() : end + 1;
        ++Number;
        return true;
    }
    // The start of the next unread line. ReadJournal takes this before and after skipping a
    // world's lines and cuts the text between the two offsets, which keeps the world byte for
    // byte, newlines included.
    size_t Offset() const { return At; }
    int32_t Number = 0;

private:
    std::string_view Text;
    size_t At = 0;
};

// Runs of spaces count as one separator and spaces at either end are dropped. A tab or a carriage
// return is not a separator and stays inside its field, where the later checks see it.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

bool Integer(std::string_view field, int64_t min, int64_t max, int64_t& out) {
    // Eighteen digits stay below the limit of int64_t, so the loop cannot overflow and the range
    // can be tested afterwards. Signs are refused by the digit test, which leaves no negative
    // numbers; leading zeros pass. On failure out keeps its value.
    if (field.empty() || field.size() > 18) return false;
    int64_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max) return false;
    out = value;
    return true;
}

bool Hex(std::string_view field, uint64_t& out) {
    // Exactly 16 digits fill the 64 bits, with no overflow and no shortened form to consider.
    // Capital letters are refused, so a value has a single spelling.
    if (field.size() != 16) return false;
    uint64_t value = 0;
    for (char c : field) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    out = value;
    return true;
}

// A finite float as the writer writes it: a plain decimal or exponent form, nothing after it.
bool Float(std::string_view field, float& out) {
    if (field.empty() || field.size() > 31) return false;
    // strtof alone would also take leading blanks, "inf", "nan" and hexadecimal forms. This filter
    // leaves the characters that "%.9g" can produce for a finite value, plus a capital E.
    for (char c : field)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return false;
    // strtof needs a terminating zero, which a view into the middle of the journal does not have.
    const std::string copy(field);
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    // A character left over refuses fields such as "1-2" or a lone "-", which pass the filter
    // above. The finite test refuses numbers too large for a float, such as 1e99.
    if (*end || !std::isfinite(value)) return false;
    out = value;
    return true;
}

int Named(std::string_view field, const char* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (field == names[i]) return i;
    return -1;
}

// One entry's fields after its tick and kind word.
bool ReadValues(AIJournalEntry& e, const std::vector<std::string_view>& f, std::string& why) {
    // The subtraction is unsigned and needs at least two fields; ReadJournal refuses shorter lines
    // before it calls this.
    const size_t n = f.size() - 2;
    // Checks the number of values before any of them is touched, which is what makes f[2] and the
    // later indexes valid in the cases below.
    auto want = [&](size_t count) {
        if (n == count) return true;
        why = "'" + std::string(f[1]) + "' takes " + std::to_string(count) + " value" + (count == 1 ? "" : "s");
        return false;
    };
    int64_t a = 0, b = 0;
    switch (e.Kind) {
        case AIJournalKind::Frames:
            if (!want(1)) return false;
            // The assignment binds tighter than the comma, so this stores the reason and then
            // returns false. The other cases use the same form.
            if (!Integer(f[2], 1, MaxFrames, a)) return why = "bad frame count '" + std::string(f[2]) + "'", false;
            e.Count = static_cast<int32_t>(a);
            return true;
        case AIJournalKind::Frame:
            // Four is the number of command slots BeforeFrame reads. A step with no words belongs
            // in a Frames entry, so zero words is an error here.
            if (n == 0 || n > 4) return why = "a frame takes one to four words", false;
            for (size_t i = 2; i < f.size(); ++i) {
                std::string word(f[i].substr(0, 40));
                // The word is cut to 40 characters to keep the message short, so the full length
                // has to be tested as well: otherwise a long field whose first 40 characters
                // happened to be a known word would be accepted.
                if (f[i].size() > 40 || AIBot::SlotOfWord(word) == AIBotSlot::None)
                    return why = "unknown word '" + word + (f[i].size() > 40 ? "...'" : "'"), false;
                e.Words.push_back(std::move(word));
            }
            return true;
        case AIJournalKind::Hash:
            if (!want(1)) return false;
            if (!Hex(f[2], e.Hash)) return why = "bad digest '" + std::string(f[2].substr(0, 40)) + "'", false;
            return true;
        case AIJournalKind::Control:
        case AIJournalKind::Castle:
        case AIJournalKind::Structure: {
            if (!want(2)) return false;
            const bool control = e.Kind == AIJournalKind::Control;
            // Three kinds share the shape of two integers but not the ranges: "control" takes two
            // flags of 0 or 1, while "castle" and "structure" take 1 to 8 levels and sizes 2 to
            // 15. "castle 0 5" is refused, "control 0 1" is not.
            if (!Integer(f[2], control ? 0 : MinLevels, control ? 1 : MaxLevels, a) ||
                !Integer(f[3], control ? 0 : MinSize, control ? 1 : MaxSize, b))
                return why = "bad values for '" + std::string(f[1]) + "'", false;
            e.A = static_cast<int32_t>(a);
            e.B = static_cast<int32_t>(b);
            return true;
        }
        case AIJournalKind::Dynamic:
        case AIJournalKind::Textured:
        case AIJournalKind::Football:
            if (!want(1)) return false;
            if (!Integer(f[2], 0, 1, a)) return why = "'" + std::string(f[1]) + "' takes 0 or 1", false;
            e.A = static_cast<int32_t>(a);
            return true;
        case AIJournalKind::Place:
            if (!want(1)) return false;
            // The range keeps the number small enough for the cast to A; IsPlaceable makes the
            // actual choice.
            if (!Integer(f[2], 0, 1000, a) || !IsPlaceable(a))
                return why = "no thing of kind '" + std::string(f[2].substr(0, 40)) + "' is placed", false;
            e.A = static_cast<int32_t>(a);
            return true;
        case AIJournalKind::Gravity:
            if (!want(1)) return false;
            if (!Integer(f[2], 0, 100, a)) return why = "gravity runs from 0 to 100", false;
            e.A = static_cast<int32_t>(a);
            return true;
        case AIJournalKind::Ball:
            if (!want(5)) return false;
            if (!Float(f[2], e.X) || !Float(f[3], e.Y) || !Float(f[4], e.H) || !Float(f[5], e.Direction) ||
                !Integer(f[6], 0, 1, a))
                return why = "bad values for 'ball'", false;
            // The camera's focus stays near the world; a spot beyond it is no spot of a window's.
            if (std::fabs(e.X) > 1e6f || std::fabs(e.Y) > 1e6f || std::fabs(e.H) > 1e6f || std::fabs(e.Direction) > 1e6f)
                return why = "a ball placed too far away", false;
            e.A = static_cast<int32_t>(a);
            return true;
        case AIJournalKind::Errand:
        case AIJournalKind::Clear: {
            if (!want(1)) return false;
            const bool errand = e.Kind == AIJournalKind::Errand;
            const int i = errand ? Named(f[2], ErrandNames, 4) : Named(f[2], ClearNames, 2);
            if (i < 0) return why = "unknown " + std::string(errand ? "errand" : "clearing") + " '" + std::string(f[2].substr(0, 40)) + "'", false;
            e.A = i;
            return true;
        }
        case AIJournalKind::World:
            if (!want(1)) return false;
            if (!Integer(f[2], 1, 100000000, a)) return why = "bad line count of the world", false;
            // For the moment Count holds the number of lines that follow. ReadJournal uses it to
            // take the world's text and then sets it back to 1.
            e.Count = static_cast<int32_t>(a);
            return true;
        case AIJournalKind::Heap:
        case AIJournalKind::ControlBot: return want(0);
    }
    return false;
}

}  // namespace

bool ReadJournal(std::string_view text, AIJournal& journal, std::string& reason) {
    // Everything is built in a local journal and moved out at the very end, so on failure the
    // caller's journal is unchanged and only reason is set.
    AIJournal read;
    LineReader lines(text);
    std::string_view line;
    auto fail = [&](const std::string& why) {
        reason = "line " + std::to_string(lines.Number) + ": " + why;
        return false;
    };
    // The text ended where a line was wanted: the line it lacks is named.
    auto short_ = [&](const std::string& why) {
        lines.Number += 1;
        return fail(why);
    };
    if (!lines.Next(line)) return short_("empty, not a journal");
    if (line.rfind("questrel-journal ", 0) != 0) return fail("not a journal (no 'questrel-journal' line)");
    int64_t version = 0;
    // 17 is the length of the prefix with its space. The rest of the line has to be the number
    // alone, so even a trailing space is refused.
    if (!Integer(line.substr(17), 0, 1000000, version) || version != JournalVersion)
        return fail("journal version '" + std::string(line.substr(17, 20)) + "' is not " +
                    std::to_string(JournalVersion));

    if (!lines.Next(line)) return short_("the journal ends before its start");
    std::vector<std::string_view> f = Fields(line);
    if (f.size() != 3 || f[0] != "start") return fail("expected 'start startup STATE' or 'start world N'");
    if (f[1] == "startup") {
        if (!Hex(f[2], read.StartRandomState)) return fail("bad generator state");
    } else if (f[1] == "world") {
        int64_t count = 0;
        if (!Integer(f[2], 1, 100000000, count)) return fail("bad line count of the world");
        const size_t from = lines.Offset();
        // The lines are only stepped over, not examined. Their text may thus contain "end" or
        // anything that looks like an entry without disturbing the journal around it.
        for (int64_t i = 0; i < count; ++i)
            if (!lines.Next(line)) return short_("the journal ends inside its world");
        read.StartFromWorld = true;
        read.StartWorld.assign(text.substr(from, lines.Offset() - from));
    } else {
        return fail("expected 'start startup STATE' or 'start world N'");
    }

    // While first is set, the next entry's tick is taken as the current one. A start-up journal
    // leaves it false with now at 0, so its first entry must be at tick 0.
    bool first = read.StartFromWorld;
    int64_t now = 0;
    while (true) {
        if (!lines.Next(line)) return short_("the journal ends without its 'end' line");
        if (line == "end") break;
        f = Fields(line);
        if (f.size() < 2) return fail("expected 'TICK WORD ...'");
        AIJournalEntry e;
        int64_t tick = 0;
        if (!Integer(f[0], 0, INT32_MAX, tick)) return fail("bad tick '" + std::string(f[0].substr(0, 20)) + "'");
        // A world start begins at the world's own tick, and so does a world that replaced it.
        if (first || f[1] == "world") now = tick;
        first = false;
        // Demands that the ticks join without gap or overlap. After "0 frames 250" now is 250, so
        // "250 hash ..." is accepted, while an entry at 249 or 251 is refused.
        if (tick != now)
            return fail("an entry at tick " + std::to_string(tick) + " where the journal is at tick " +
                        std::to_string(now));
        e.Tick = static_cast<int32_t>(tick);
        bool known = false;
        for (const NamedKind& named : KindNames)
            if (f[1] == named.Name) {
                e.Kind = named.Kind;
                known = true;
            }
        if (!known) return fail("unknown entry '" + std::string(f[1].substr(0, 40)) + "'");
        std::string why;
        if (!ReadValues(e, f, why)) return fail(why);
        if (e.Kind == AIJournalKind::World) {
            const size_t from = lines.Offset();
            for (int32_t i = 0; i < e.Count; ++i)
                if (!lines.Next(line)) return short_("the journal ends inside a world");
            e.Text.assign(text.substr(from, lines.Offset() - from));
            e.Count = 1;
            // The entry after a replaced world sets the current tick anew, just as the first entry
            // after a world start does.
            first = true;
        }
        if (e.Kind == AIJournalKind::Frames) now += e.Count;
        if (e.Kind == AIJournalKind::Frame) now += 1;
        // now is 64 bits wide, so adding a full run to a tick near the 32-bit limit cannot
        // overflow before this test. Passing it makes the cast of later ticks safe from
        // truncation.
        if (now > INT32_MAX) return fail("too many ticks");
        read.Entries.push_back(std::move(e));
    }
    // Empty lines after "end" are tolerated; any other text there makes the whole read fail.
    while (lines.Next(line))
        if (!line.empty()) return fail("text after the 'end' line");
    journal = std::move(read);
    return true;
}

// ---------------------------------------------------------------------------------------------
// 3. Recording

void AIJournalRecorder::StartStartup(uint64_t randomState) {
    // Replaces the whole journal, settings and entries alike. Clearing HaveControl with it makes
    // the next frame or action write a Control entry, so the new journal states its handles from
    // the beginning.
    Journal = AIJournal();
    Journal.StartRandomState = randomState;
    HaveControl = false;
}

void AIJournalRecorder::StartWorld(std::string worldText) {
    Journal = AIJournal();
    Journal.StartFromWorld = true;
    Journal.StartWorld = std::move(worldText);
    HaveControl = false;
}

// Appends to the running journal instead of starting a new one. The new world brings its own
// handles, so the remembered ones are forgotten and the next entry states them again, even if they
// look the same.
void AIJournalRecorder::ReplacedWorld(std::string worldText, int32_t tick) {
    AIJournalEntry e;
    e.Tick = tick;
    e.Kind = AIJournalKind::World;
    e.Text = std::move(worldText);
    Journal.Entries.push_back(std::move(e));
    HaveControl = false;
}

void AIJournalRecorder::SyncControl(int32_t tick, const AIUserControl& control) {
    const AIQuestrel* bot = control.UserBot();
    const bool keyboard = control.BotControl();
    const bool controlled = bot && bot->Controlled;
    const int32_t id = bot ? bot->Id : -1;
    // The bot's Id is compared although it is not written. Switching to another bot with equal
    // flags thus still adds a Control entry, which sets the flags on the bot that is then the
    // user's. Without a bot the state counts as not controlled with Id -1.
    if (HaveControl && keyboard == LastKeyboard && controlled == LastControlled && id == LastBotId) return;
    HaveControl = true;
    LastKeyboard = keyboard;
    LastControlled = controlled;
    LastBotId = id;
    AIJournalEntry e;
    e.Tick = tick;
    e.Kind = AIJournalKind::Control;
    e.A = keyboard;
    e.B = controlled;
    Journal.Entries.push_back(e);
}

// Has to run before the world ticks, with the tick not yet advanced, since it copies the words
// standing in the slots at that moment.
void AIJournalRecorder::BeforeFrame(int32_t tick, const AIUserControl& control) {
    SyncControl(tick, control);
    AIJournalEntry e;
    e.Tick = tick;
    if (const AIQuestrel* bot = control.UserBot())
        for (const std::string* slot : {&bot->MoveCommand, &bot->TurnCommand, &bot->JumpCommand, &bot->ActionCommand})
            if (!slot->empty()) e.Words.push_back(*slot);
    if (e.Words.empty()) {
        std::vector<AIJournalEntry>& entries = Journal.Entries;
        // A run grows only if it is the last entry and ends exactly at this tick: Tick 100 with
        // Count 20 takes the step at 120 and becomes 21. Any entry in between, such as a digest or
        // a control change, ends the run, which keeps the entries in the order of events.
        if (!entries.empty() && entries.back().Kind == AIJournalKind::Frames &&
            entries.back().Tick + entries.back().Count == tick && entries.back().Count < MaxFrames) {
            entries.back().Count += 1;
            return;
        }
        e.Kind = AIJournalKind::Frames;
        e.Count = 1;
    } else {
        e.Kind = AIJournalKind::Frame;
    }
    Journal.Entries.push_back(std::move(e));
}

void AIJournalRecorder::AfterFrame(int32_t tick) {
    // The tick is the one just reached, and the digest is taken from the world as it stands during
    // this call, so nothing may change the world between the step and here.
    if (tick % 100 != 0) return;
    AIJournalEntry e;
    e.Tick = tick;
    e.Kind = AIJournalKind::Hash;
    e.Hash = WorldHash();
    Journal.Entries.push_back(e);
}

// Add the entry before carrying out the action. A castle, a structure or clearing everything steps
// frames of its own, and the player expects their entries behind the action's. The tick in the
// entry passed in is overwritten.
void AIJournalRecorder::Action(int32_t tick, const AIUserControl& control, AIJournalEntry entry) {
    SyncControl(tick, control);
    entry.Tick = tick;
    Journal.Entries.push_back(std::move(entry));
}

void AIJournalRecorder::Setting(int32_t tick, AIJournalKind kind, bool on) {
    AIJournalEntry e;
    e.Tick = tick;
    e.Kind = kind;
    e.A = on;
    Journal.Entries.push_back(e);
}

void AIJournalRecorder::TruncateAfter(int32_t tick) {
    // What reaches the tick stays: the frames before it (a run of frames is cut at it), every
    // action before it and the digest taken on reaching it; the actions at the tick go.
    std::vector<AIJournalEntry>& entries = Journal.Entries;
    size_t keep = 0;
    for (; keep < entries.size(); ++keep) {
        AIJournalEntry& e = entries[keep];
        // A run that straddles the tick is shortened and is then the last entry kept: Tick 200
        // with Count 100 cut at 250 keeps Count 50. A run ending exactly at the tick does not come
        // here and stays whole.
        if (e.Kind == AIJournalKind::Frames && e.Tick < tick && e.Tick + e.Count > tick) {
            e.Count = tick - e.Tick;
            ++keep;
            break;
        }
        if (e.Tick > tick || (e.Tick == tick && e.Kind != AIJournalKind::Hash)) break;
    }
    entries.resize(keep);
    // The control state is recorded anew with the next entry.
    HaveControl = false;
}

// ---------------------------------------------------------------------------------------------
// 4. Playing

void MakeMirrorDraws(const AIThingList& list, bool textured) {
    // The numbers drawn are thrown away; what counts is that the world's generator advances as it
    // did when the window showed these things. Changing the order, the number or the bounds of the
    // calls can shift later draws and make the digests differ.
    for (int32_t i = 0; i < list.Arrived->Count(); ++i) {
        const AIThing* thing = list.Arrived->Thing(i);
        switch (thing->Kind) {
            case tkBall: Random(2); break;
            case tkApple:
            case tkAppleTree: Random(360); break;
            case tkBomb:
                if (static_cast<const AIBomb*>(thing)->Style == 0) {
                    Random(360);
                    Random(360);
                }
                break;
            case tkBrick:
                // Emission, then ambient, each red, blue and green.
                if (!textured)
                    for (int32_t k = 0; k < 6; ++k) Random();
                break;
            default: break;
        }
    }
}

AIJournalPlayer::AIJournalPlayer() = default;
AIJournalPlayer::~AIJournalPlayer() = default;

// Takes over a world that has already been read, for Begin and for World entries. The new control
// is built on the environment that ReplaceWorld leaves behind, so it has to come after it. Dynamic
// comes from the world's file, whereas Textured and Football keep their values.
void AIJournalPlayer::Adopt(AIWorldRead& read) {
    // The handles' links live in the environment that goes.
    UserControl.reset();
    ReplaceWorld(*Reality, read);
    UserControl = std::make_unique<AIUserControl>(*Reality->Environment);
    UserControl->SetUserBot(read.Side.UserBot);
    UserControl->SetBotControl(read.Side.BotControl);
    if (read.Side.GlobalBot) UserControl->SetGlobalBot(read.Side.GlobalBot);
    Dynamic = read.Side.Dynamic;
}

void AIJournalPlayer::HeadlessFrame() {
    if (Dynamic) RunDynamicWorld(*Reality);
    Reality->Tick();
    AIThingList& things = *Reality->Environment->ThingList;
    // The window's order: the departed are freed before the arrived are mirrored.
    things.PurgeDeparted();
    MakeMirrorDraws(things, Textured);
    // Without this the same things would make their draws again after the next step. Things placed
    // by an action between steps wait in Arrived and make their draws after the following tick.
    things.ClearArrived();
}

bool AIJournalPlayer::Begin(const AIJournal& journal, AIReality& reality, std::string& reason) {
    // Both are kept as plain pointers. The journal must stay alive and unaltered, and the reality
    // alive, until End or the next Begin.
    Played = &journal;
    Reality = &reality;
    Next = 0;
    FramesDone = 0;
    Checks = 0;
    FirstMismatch = -1;
    Dynamic = false;
    Textured = true;
    Football = false;
    if (journal.StartFromWorld) {
        AIWorldRead read;
        if (!ReadWorld(journal.StartWorld, read, reason)) {
            // The world's lines start at the journal's third.
            if (reason.rfind("line ", 0) == 0) {
                const int64_t n = std::strtoll(reason.c_str() + 5, nullptr, 10);
                reason = "line " + std::to_string(n + 2) + reason.substr(reason.find(':'));
            }
            reason = "the journal's world: " + reason;
            return false;
        }
        // Compared before Adopt, so a mismatch leaves the reality with its old world. A journal
        // without entries compares the world's tick with itself and passes.
        const int32_t first = journal.Entries.empty() ? read.Reality->TickCount : journal.Entries[0].Tick;
        if (read.Reality->TickCount != first) {
            reason = "the journal's world is at tick " + std::to_string(read.Reality->TickCount) +
                     " but its entries start at tick " + std::to_string(first);
            return false;
        }
        Adopt(read);
        return true;
    }
    // The window's start-up world: the user's bot, mirrored at once (a bot makes no draws), then
    // a ball at the camera's first goal, mirrored after the first tick; the errands go to the
    // first squad.
    SetRandomState(journal.StartRandomState);
    UserControl = std::make_unique<AIUserControl>(*reality.Environment);
    AIThingList& things = *reality.Environment->ThingList;
    auto* bot = dynamic_cast<AIQuestrel*>(things.CreateThing(tkQuestrelBot));
    if (bot) bot->Controlled = true;
    UserControl->SetUserBot(bot);
    UserControl->SetBotControl(true);
    MakeMirrorDraws(things, Textured);
    // Emptied before the ball is made, so the ball alone remains in Arrived and makes its draw in
    // the first HeadlessFrame, after the tick.
    things.ClearArrived();
    AIPosition goal(nullptr);
    goal.SetLocation(5, 5, 2);
    if (AIThing* ball = things.CreateThing(tkBall)) ball->Position->CopyFrom(goal);
    UserControl->TakeFirstGlobalBot();
    return true;
}

// Afterwards AtEnd is true, and Step and RunTo do nothing. Control() must not be called until a
// Begin has succeeded, because it dereferences the handle released here. Checks and FirstMismatch
// can still be read.
void AIJournalPlayer::End() {
    UserControl.reset();
    Played = nullptr;
    Reality = nullptr;
}

// Next stays on a Frames entry until its last step has run, so a half-played run is not the end.
// This does not tell a full play from one that stopped at a wrong digest on the last entry;
// FirstMismatch does.
bool AIJournalPlayer::AtEnd() const {
    return !Played || Next >= Played->Entries.size();
}

void AIJournalPlayer::CheckHashes() {
    const std::vector<AIJournalEntry>& entries = Played->Entries;
    // Consumes the digests that belong to the tick just reached and leaves later ones in place. At
    // tick 300 "300 hash" is checked, while a digest for 400 waits.
    while (Next < entries.size() && entries[Next].Kind == AIJournalKind::Hash && entries[Next].Tick == Reality->TickCount) {
        Checks += 1;
        if (entries[Next].Hash != WorldHash() && FirstMismatch < 0) FirstMismatch = entries[Next].Tick;
        ++Next;
    }
}

// Called by Step for a recorded frame and, through the callback in Apply, by actions that step the
// world themselves. In both cases it takes its words from the entry at Next. If no frame entry
// stands there, the step still runs, with no words set.
void AIJournalPlayer::RunFrame() {
    const std::vector<AIJournalEntry>& entries = Played->Entries;
    // A frame step run by an action records the handles as they stood before it, as any does.
    while (Next < entries.size() && entries[Next].Kind == AIJournalKind::Control) Apply(entries[Next++]);
    if (Next < entries.size()) {
        const AIJournalEntry& e = entries[Next];
        if (e.Kind == AIJournalKind::Frame) {
            // The words go into the slots before the step, as they stood when BeforeFrame recorded
            // them.
            if (AIQuestrel* bot = UserControl->UserBot())
                for (const std::string& word : e.Words) bot->SetCommand(word);
            ++Next;
        } else if (e.Kind == AIJournalKind::Frames) {
            // FramesDone counts the steps taken from the entry at Next. With Count 3, the first
            // two calls leave Next where it is; the third sets the counter back to 0 and moves on.
            if (++FramesDone >= e.Count) {
                FramesDone = 0;
                ++Next;
            }
        }
    }
    if (FrameStep)
        FrameStep();
    else
        HeadlessFrame();
    CheckHashes();
}

void AIJournalPlayer::Apply(const AIJournalEntry& e) {
    AIThingList& things = *Reality->Environment->ThingList;
    AIUserControl& control = *UserControl;
    // Castle, structure and clear-everything call this for the frames they run. Those calls
    // consume the entries behind the action, which works because Next has already moved past the
    // action itself.
    const std::function<void()> frame = [this] { RunFrame(); };
    switch (e.Kind) {
        case AIJournalKind::Frames:
        case AIJournalKind::Frame:
        case AIJournalKind::Hash: break;
        case AIJournalKind::Control:
            // Sets flags only and does not choose a bot; the second flag goes to whichever bot is
            // the user's at this point.
            control.SetBotControl(e.A != 0);
            if (AIQuestrel* bot = control.UserBot()) bot->Controlled = e.B != 0;
            break;
        case AIJournalKind::Dynamic:
        case AIJournalKind::Textured:
        case AIJournalKind::Football:
            (e.Kind == AIJournalKind::Dynamic ? Dynamic : e.Kind == AIJournalKind::Textured ? Textured : Football) = e.A != 0;
            if (SettingChanged) SettingChanged(e.Kind, e.A != 0);
            break;
        case AIJournalKind::Place: things.CreateThing(e.A); break;
        case AIJournalKind::Ball: {
            AIPosition spot(nullptr);
            spot.SetLocation(e.X, e.Y, e.H);
            spot.SetDirection(e.Direction);
            PlaceBall(things, spot, e.A != 0);
            break;
        }
        case AIJournalKind::Heap: PlaceBrickHeap(things); break;
        case AIJournalKind::Castle: RebuildCastle(*Reality, control, e.A, e.B, frame); break;
        case AIJournalKind::Structure: RebuildStructure(*Reality, e.A, e.B, frame); break;
        case AIJournalKind::ControlBot:
            // The entry has no effect while the keyboard drives the user's bot, so the Control
            // entry that SyncControl may have written just before it decides the outcome.
            if (!control.BotControl()) TakeControlBot(things, control);
            break;
        case AIJournalKind::Errand:
            switch (static_cast<AIJournalErrand>(e.A)) {
                case AIJournalErrand::Fetch: FetchBallErrand(things, control); break;
                case AIJournalErrand::KickReturn: KickReturnErrand(things, control); break;
                case AIJournalErrand::FetchBird: FetchBirdErrand(things, control); break;
                case AIJournalErrand::FetchApple: FetchAppleErrand(things, control); break;
            }
            break;
        case AIJournalKind::Gravity: SetGravityFromControl(*Reality->Environment, e.A); break;
        case AIJournalKind::World: {
            AIWorldRead read;
            std::string reason;
            // A world that does not read stops the play where it stands, as a wrong digest does.
            if (!ReadWorld(e.Text, read, reason)) {
                // Any value from 0 up ends the loop in Step, so the old world stays in place and
                // no further entries run. The text of the reason is dropped.
                FirstMismatch = e.Tick;
                break;
            }
            // Destroys the control and replaces the world, so the references things and control
            // taken at the top must not be used after this line.
            Adopt(read);
            if (SettingChanged) SettingChanged(AIJournalKind::Dynamic, Dynamic);
            break;
        }
        case AIJournalKind::Clear:
            if (e.A == 0) {
                ClearBricks(things);
            } else {
                ClearEverything(*Reality, control, frame);
                // The window mirrors the new bot at once.
                if (MirrorNow) {
                    MirrorNow();
                } else {
                    // Without a window the new things' draws are made here, before the next tick,
                    // and Arrived is emptied so that HeadlessFrame does not repeat them.
                    MakeMirrorDraws(things, Textured);
                    things.ClearArrived();
                }
            }
            break;
    }
}

// Applies actions until a frame has run, and returns true only if that frame ended without a
// mismatch. Actions after the last frame are still carried out, but that call returns false.
bool AIJournalPlayer::Step() {
    if (!Played) return false;
    const std::vector<AIJournalEntry>& entries = Played->Entries;
    while (Next < entries.size() && FirstMismatch < 0) {
        const AIJournalEntry& e = entries[Next];
        if (e.Kind == AIJournalKind::Frames || e.Kind == AIJournalKind::Frame) {
            RunFrame();
            return FirstMismatch < 0;
        }
        if (e.Kind == AIJournalKind::Hash) {
            CheckHashes();
            // A digest of another tick than the world's stands where it cannot be checked.
            if (Next < entries.size() && &entries[Next] == &e) {
                if (FirstMismatch < 0) FirstMismatch = e.Tick;
                ++Next;
            }
            continue;
        }
        // Moved before Apply because an action may run frames itself, and RunFrame must then find
        // the entries behind this one. The reference e stays valid, as playing does not alter the
        // journal.
        ++Next;
        Apply(e);
    }
    return false;
}

void AIJournalPlayer::RunTo(int32_t tick) {
    // Does nothing when the world is already at or past the tick. A single Step can cover several
    // ticks when an action runs frames of its own, so the world may come to stand beyond the tick
    // asked for.
    while (Reality && Reality->TickCount < tick && Step()) {
    }
}
