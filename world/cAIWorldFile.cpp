// Index: the globals a read must keep - writing (values, blocks, one thing, the world) - reading
// (lines and values, one thing, references, the checks that keep a read world safe to run) -
// swapping realities - files.

#include "world/cAIWorldFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "world/cAIWorld.h"

namespace {

// --- the globals

// What makes a world besides its objects lives in process-wide variables; a read that fails
// puts them all back.
struct Globals {
    // The member initializers take the snapshot, so merely declaring a Globals records the state
    // of that moment. The pointers are not owned: the world they name must still be alive when
    // Restore puts them back.
    AIReality* Reality = TheReality;
    AIEnvironment* Environment = TheEnvironment;
    AIForce* TheGravity = ::Gravity;
    uint64_t Random = RandomState();
    int32_t Id = LastId();

    // Const, so one snapshot can be put back from any exit path. The generator state and the id
    // counter go back too, which undoes the draws made and the ids taken while another world was
    // being built.
    void Restore() const {
        TheReality = Reality;
        TheEnvironment = Environment;
        ::Gravity = TheGravity;
        SetRandomState(Random);
        SetLastId(Id);
    }
};

// --- writing

// Nine significant digits give every float back exactly.
void Real(std::string& out, float value) {
    // The longest text is a space, a sign, nine digits, a point and a four-character exponent,
    // well within 32. For example 0.1f is written as " 0.100000001".
    char text[32];
    std::snprintf(text, sizeof text, " %.9g", static_cast<double>(value));
    out += text;
}

// Puts the space in front of the number, so an entry is its word followed by calls of Int and
// Real, with the line break added by the caller. Bools go through here as well and come out as 0
// or 1.
void Int(std::string& out, int64_t value) {
    out += ' ';
    out += std::to_string(value);
}

// Appends one thing at a time to a string held by the caller. Entries are recognised by their
// order as well as their word, so any change to the sequence here needs the same change in
// WorldReader::ReadThing.
class Writer {
public:
    explicit Writer(std::string& out) : Out(out) {}

    // The class's own text form as a block: "word N" and its N lines.
    void Form(const char* word, const AIBaseObject& object) {
        // The stream is shared by all blocks, so the previous block's text has to be emptied out
        // first.
        Scratch.str(std::string());
        object.WriteToText(Scratch);
        const std::string lines = Scratch.str();
        Out += word;
        // The line count is the number of line breaks, so a form "a\nb\n" goes out as "form 2" and
        // its two lines. Reader::Form takes counts from 1 to 64 only.
        Int(Out, std::count(lines.begin(), lines.end(), '\n'));
        Out += '\n';
        Out += lines;
    }

    // A whole entry for one link: "hand 12 1" is a hand whose target is thing 12 and whose source
    // is set. A null link is written as "hand -1 0", so the entry has two values in either case.
    void Link(const char* word, const AILink* link) {
        Out += word;
        LinkValues(link);
        Out += '\n';
    }

    void LinkValues(const AILink* link) {
        Int(Out, link != nullptr ? link->TargetId : -1);
        // Only whether there is a source is kept, not which one: on reading, the source becomes
        // the object that owns the link.
        Int(Out, link != nullptr && link->Source != nullptr ? 1 : 0);
    }

    void Word(const char* word, const std::string& value) {
        Out += word;
        // An empty value leaves the word alone on its line, without a trailing space. WordEntry
        // reads that back as an empty string, and "move a b" back as "a b".
        if (!value.empty()) {
            Out += ' ';
            Out += value;
        }
        Out += '\n';
    }

    // Place and heading through the position's form; the rest of it after.
    void Position(const AIPosition& p) {
        // Three blocks and then seven values on the "shape" line, the number WorldReader::Position
        // insists on.
        Form("place", p);
        Form("velocity", *p.Velocity);
        Form("applied", *p.AppliedForce);
        Out += "shape";
        Real(Out, p.Mass);
        Real(Out, p.SizeX);
        Real(Out, p.SizeY);
        Real(Out, p.SizeH);
        Int(Out, p.Solid);
        Int(Out, p.Held);
        // A pointer cannot be stored, so the holder goes out by id, with -1 for none, and is
        // looked up again once all things have been read.
        Int(Out, p.Holder != nullptr ? p.Holder->Id : -1);
        Out += '\n';
    }

    // The count comes before the ids, as in "members 3 7 9 12", which lets the reader notice a
    // line that lost some of them. List order is kept because the reader adds the ids in file
    // order.
    void Ids(const char* word, const AIThingReferenceList& list) {
        Out += word;
        Int(Out, list.Count());
        for (int32_t i = 0; i < list.Count(); ++i) Int(Out, list.Thing(i)->Id);
        Out += '\n';
    }

    // The kind name leads because the reader must construct the object before it can read anything
    // into it. The casts below are independent of one another: a thing that passes several of them
    // writes several sections, in this order.
    void Thing(const AIThing& t) {
        Out += "thing ";
        Out += KindName(t.Kind);
        Out += '\n';
        // The reader takes the thing's id straight after this block, before anything else about
        // the thing.
        Form("form", t);
        Position(*t.Position);
        Out += "age";
        Int(Out, t.Age);
        Int(Out, t.InWorld);
        Out += '\n';
        if (const auto* living = dynamic_cast<const AILivingThing*>(&t)) {
            Out += "life";
            Int(Out, living->DeathTicks);
            Int(Out, living->Health);
            Out += '\n';
        }
        if (const auto* c = dynamic_cast<const AICreature*>(&t)) {
            Link("hand", c->Holding);
            Link("focus", c->Focus);
            Out += "creature";
            Int(Out, c->NextKickAge);
            Int(Out, c->Mood);
            Out += '\n';
        }
        if (const auto* bird = dynamic_cast<const AIBird*>(&t)) {
            Link("flock", bird->Flock);
            Out += "flying";
            Int(Out, bird->Flying);
            Out += '\n';
        }
        if (const auto* bot = dynamic_cast<const AIBot*>(&t)) {
            Word("move", bot->MoveCommand);
            Word("turn", bot->TurnCommand);
            Word("jump", bot->JumpCommand);
            Word("action", bot->ActionCommand);
            Out += "bot";
            Real(Out, bot->KickCharge);
            Int(Out, bot->LastJumpTick);
            Int(Out, bot->LastBombTick);
            Out += '\n';
        }
        if (const auto* q = dynamic_cast<const AIQuestrel*>(&t)) {
            Out += "squad";
            // The squad is named by id, and its own "members" entry names the bot in turn. Both
            // sides are written, and a read refuses a file in which they disagree.
            Int(Out, q->Squad != nullptr ? q->Squad->Id : -1);
            Int(Out, q->Controlled);
            Int(Out, q->Role);
            Out += '\n';
            const AIGoalList& plan = *q->Plan;
            Out += "plan";
            Int(Out, plan.CurrentIndex);
            Int(Out, plan.Finished);
            // The number of goals is needed up front, since the goals follow as groups of entries
            // with no end mark of their own.
            Int(Out, plan.Count());
            Out += '\n';
            for (int32_t i = 0; i < plan.Count(); ++i) {
                const AIGoal& g = *plan.Goal(i);
                Out += "goal";
                Int(Out, g.Action);
                Real(Out, g.Reach);
                Out += '\n';
                Form("form", g);
                Link("object", g.GoalObject);
                Link("destination", g.Destination);
                // A goal's spot is a full position, written with the same four entries as a
                // thing's place.
                Position(*g.Spot);
            }
        }
        if (const auto* group = dynamic_cast<const AILivingGroup*>(&t)) Ids("members", *group->Members);
        if (const auto* squad = dynamic_cast<const AIGlobalBot*>(&t)) {
            // Five values: target and source flag of the own net, the same for the opponent's net,
            // then the side. For example "nets 12 1 -1 1 0" has thing 12 as own net, no opponent's
            // net yet and side 0.
            Out += "nets";
            LinkValues(squad->OwnNet);
            LinkValues(squad->OpponentNet);
            Int(Out, squad->Side);
            Out += '\n';
        }
        if (const auto* tree = dynamic_cast<const AITree*>(&t)) {
            Out += "tree";
            Int(Out, tree->Growth);
            Int(Out, tree->FruitCountdown);
            Out += '\n';
        }
        if (const auto* tool = dynamic_cast<const AITool*>(&t)) {
            Out += "ready";
            Int(Out, tool->ReadyAt);
            Out += '\n';
        }
        // The squad link shares the line with the score and the radius, which makes four values,
        // the link's two being the last.
        if (const auto* net = dynamic_cast<const AINet*>(&t)) {
            Out += "net";
            Int(Out, net->Score);
            Real(Out, net->CatchRadius);
            LinkValues(net->Squad);
            Out += '\n';
        }
        if (const auto* blast = dynamic_cast<const AIExplosion*>(&t)) {
            Out += "radius";
            Real(Out, blast->Radius);
            Out += '\n';
        }
        if (const auto* bomb = dynamic_cast<const AIBomb*>(&t)) {
            Out += "bomb";
            Int(Out, bomb->FuseTime);
            Int(Out, bomb->Style);
            Real(Out, bomb->Strength);
            Real(Out, bomb->Decay);
            Real(Out, bomb->Radius);
            Out += '\n';
        }
        if (const auto* vibe = dynamic_cast<const AIVibe*>(&t)) {
            Out += "vibe";
            Int(Out, vibe->SoundIndex);
            Int(Out, vibe->Lifetime);
            Int(Out, vibe->Style);
            Out += '\n';
        }
    }

    // Refers to the caller's string, which must outlive the writer.
    std::string& Out;

private:
    std::ostringstream Scratch;
};

// Writes the header and clock, then the things, then the lists that name them. The id counter and
// the generator state are taken from the process-wide variables and not from the reality passed
// in, so that reality must be the one the globals belong to.
void WriteAll(const AIReality& reality, const AIWorldSide& side, std::string& out) {
    const AIEnvironment& env = *reality.Environment;
    const AIThingList& list = *env.ThingList;
    // Only an estimate to spare reallocations: 100 things reserve 90512 bytes beyond what is
    // already there. The string still grows when a world needs more.
    out.reserve(out.size() + static_cast<size_t>(list.Count()) * 900 + 512);
    Writer w(out);
    out += "questrel-world " + std::to_string(WorldFileVersion) + "\n";
    out += "tick";
    Int(out, reality.TickCount);
    out += "\nclock";
    Int(out, reality.Mode);
    Int(out, reality.Interval);
    out += "\nids";
    Int(out, LastId());
    // Eight characters before the digits, sixteen digits, a line break and the terminator make 26.
    // The zero padding matters, as the reader demands exactly sixteen digits: a state of 255 is
    // written as 00000000000000ff.
    char random[32];
    std::snprintf(random, sizeof random, "\nrandom %016llx\n", static_cast<unsigned long long>(RandomState()));
    out += random;
    w.Form("gravity", *env.Gravity());
    out += "user";
    // -1 stands for no bot, and likewise for no squad in the next value.
    Int(out, side.UserBot != nullptr ? side.UserBot->Id : -1);
    Int(out, side.GlobalBot != nullptr ? side.GlobalBot->Id : -1);
    Int(out, side.BotControl);
    Int(out, side.Dynamic);
    out += "\nthings";
    Int(out, list.Count());
    out += '\n';
    // All things come before the four id lists, so ReadIds can look up its ids at once. Links
    // inside the things may still name a thing further down, which is why the reader defers those.
    for (int32_t i = 0; i < list.Count(); ++i) w.Thing(*list.Thing(i));
    w.Ids("present", *list.Present);
    w.Ids("solids", *list.Solids);
    w.Ids("departed", *list.Departed);
    w.Ids("arrived", *list.Arrived);
    // Marks the end of the world's part. Whatever a caller appends after this line comes back from
    // a read as the rest.
    out += "end\n";
}

// --- reading

constexpr int32_t MostThings = 65536;
// Bounds the count read from a file, so that an absurd number is refused before the loop starts
// making goals.
constexpr int32_t MostGoals = 4096;

// A reference met before the thing it names may have been read. Apply keeps pointers to the link,
// position or list to fill in, so those objects must stay where they are until Resolve has run.
struct Ref {
    int32_t Line;
    int32_t Id;
    std::function<bool(AIThing*)> Apply;  // false when the thing is of the wrong kind
    const char* What;
    bool InPresent = false;  // the thing must be one of Present
};

// Walks the text once, line by line, and counts the lines for its messages. Its methods return
// false on failure, so callers chain them with || and stop at the first one that fails. Values are
// views into the text, which must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view text) : Text(text) {}

    std::string Error;
    int32_t Line = 0;

    // Keeps the first message only, so a caller that fails again on the way out does not hide the
    // real cause. Returning false lets a check end in "return Fail(...)".
    bool Fail(int32_t line, const std::string& what) {
        if (Error.empty()) Error = "line " + std::to_string(line) + ": " + what;
        return false;
    }
    bool Fail(const std::string& what) { return Fail(Line, what); }

    // False at the end of the text, and also for a last line without a line break. In that case
    // the position moves to the end, so later calls fail as well, and the line is still counted so
    // that the message points at it.
    bool NextLine(std::string_view& line) {
        if (Pos >= Text.size()) return false;
        const size_t end = Text.find('\n', Pos);
        if (end == std::string_view::npos) {
            // The last line of a whole file ends with a line break; one without was cut off.
            Line += 1;
            Pos = Text.size();
            return false;
        }
        line = Text.substr(Pos, end - Pos);
        // Drops the carriage return, so a file with Windows line ends reads the same.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Pos = end + 1;
        Line += 1;
        return true;
    }

    // The next line, which must start with the word and hold exactly count values after it
    // (any number when count is negative).
    bool Entry(const char* word, int32_t count) {
        std::string_view line;
        if (!NextLine(line)) return Fail("the file ends where '" + std::string(word) + "' should follow");
        Values.clear();
        // Values from the previous entry are lost here, so they must be used before the next entry
        // is read.
        size_t at = 0;
        while (at < line.size()) {
            while (at < line.size() && line[at] == ' ') ++at;
            if (at >= line.size()) break;
            size_t end = line.find(' ', at);
            if (end == std::string_view::npos) end = line.size();
            Values.push_back(line.substr(at, end - at));
            // The outer loop skips any run of spaces before the next value, so doubled or trailing
            // spaces make no empty values. Tabs do not separate.
            at = end;
        }
        if (Values.empty() || Values[0] != word)
            return Fail("expected '" + std::string(word) + "', found '" + Shown(line) + "'");
        // With the word gone, index 0 is the first value, which is how Int, Bool and Real are
        // addressed.
        Values.erase(Values.begin());
        if (count >= 0 && static_cast<int32_t>(Values.size()) != count)
            return Fail("'" + std::string(word) + "' takes " + std::to_string(count) + " values, found " +
                        std::to_string(Values.size()));
        return true;
    }

    // A command word: the rest of the line after the entry's word, possibly empty.
    bool WordEntry(const char* word, std::string& value) {
        std::string_view line;
        if (!NextLine(line)) return Fail("the file ends where '" + std::string(word) + "' should follow");
        const std::string_view w(word);
        // The word must be followed by a space or by the end of the line, otherwise "movement"
        // would pass for "move".
        if (line.substr(0, w.size()) != w || (line.size() > w.size() && line[w.size()] != ' '))
            return Fail("expected '" + std::string(word) + "', found '" + Shown(line) + "'");
        // Only the one separating space is skipped. Further spaces belong to the command and are
        // kept.
        value = std::string(line.size() > w.size() ? line.substr(w.size() + 1) : std::string_view());
        return true;
    }

    // The index must exist, which the callers ensure through Entry's count or their own check of
    // the list length. The value is left alone unless the number is whole and lies between low and
    // high, both included.
    bool Int(size_t i, int32_t& value, int32_t low = INT32_MIN, int32_t high = INT32_MAX) {
        const std::string_view v = Values[i];
        // Parsed in 64 bits so that a number such as 3000000000 gets the range message instead of
        // wrapping around.
        int64_t parsed = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
        if (ec != std::errc() || end != v.data() + v.size() || v.empty())
            return Fail("'" + std::string(v) + "' is not a whole number");
        if (parsed < low || parsed > high)
            return Fail(std::string(v) + " is out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")");
        value = static_cast<int32_t>(parsed);
        return true;
    }

    // Accepts 0 and 1 only; a 2 is an error and not taken as true.
    bool Bool(size_t i, bool& value) {
        int32_t n = 0;
        if (!Int(i, n, 0, 1)) return false;
        value = n == 1;
        return true;
    }

    bool Real(size_t i, float& value) {
        // strtof needs a terminated string, which a view into the middle of the text is not.
        const std::string v(Values[i]);
        const char* start = v.c_str();
        char* end = nullptr;
        errno = 0;
        const float parsed = std::strtof(start, &end);
        // No progress means there was no number; a character left over means something like
        // "1.5x".
        if (end == start || *end != '\0') return Fail("'" + v + "' is not a number");
        // Besides "inf" and "nan" this refuses a number too large for a float: "1e50" parses to
        // infinity.
        if (!std::isfinite(parsed)) return Fail("'" + v + "' is not a finite number");
        value = parsed;
        return true;
    }

    // A block "word N" and its N lines, read by the object's own text form.
    bool Form(const char* word, AIBaseObject& object, const char* what) {
        int32_t count = 0;
        // At least one line and at most 64, so a wrong count cannot swallow the rest of the file.
        if (!Entry(word, 1) || !Int(0, count, 1, 64)) return false;
        // Kept for the messages, since by the time the object rejects the block, Line stands at
        // the block's end.
        const int32_t first = Line + 1;
        const size_t start = Pos;
        std::string_view line;
        for (int32_t i = 0; i < count; ++i) {
            if (!NextLine(line)) return Fail("the file ends inside the lines of " + std::string(what));
            // The object parses its numbers itself, out of reach of the check in Real, so the raw
            // lines are searched beforehand.
            if (NotFinite(line)) return Fail(std::string("a number that is not finite in the lines of ") + what);
        }
        // A previous read can leave the stream at its end or failed, and setting a new string does
        // not clear those flags. Without this the next block would fail unread.
        Scratch.clear();
        Scratch.str(std::string(Text.substr(start, Pos - start)));
        if (!object.ReadFromText(Scratch))
            return Fail(first, std::string("the ") + std::to_string(count) + " lines of " + what + " do not read");
        // The object must use up the whole block. A count that is too large would otherwise
        // swallow lines of the next entry unnoticed.
        if (Scratch.peek() != std::char_traits<char>::eof())
            return Fail(first, std::string("the lines of ") + what + " hold more than its values");
        return true;
    }

    std::string Rest() const { return std::string(Text.substr(std::min(Pos, Text.size()))); }

    std::vector<std::string_view> Values;

private:
    // Cuts a quoted line to 40 characters, so that a binary or very long line does not flood the
    // message.
    static std::string Shown(std::string_view line) {
        return std::string(line.substr(0, 40)) + (line.size() > 40 ? "..." : "");
    }
    // Spaces are dropped and capitals lowered first, so that "NaN", "INF" and "Infinity" are all
    // found by the two searches.
    static bool NotFinite(std::string_view line) {
        std::string lower;
        for (char c : line)
            if (c != ' ') lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return lower.find("inf") != std::string::npos || lower.find("nan") != std::string::npos;
    }

    // A view only; the text belongs to the caller of ReadWorld.
    std::string_view Text;
    size_t Pos = 0;
    std::istringstream Scratch;
};

// Builds a world in stages: header and clock, the things with their references put aside, the four
// lists, then the references, and at last the checks that need everything in place. On failure the
// reality is left half filled, for ReadWorld to free.
class WorldReader {
public:
    WorldReader(std::string_view text, AIReality& reality) : R(text), Reality(reality), Env(*reality.Environment) {}

    Reader R;

    // Where the rest begins in the whole file, so that whoever parses it can still report true
    // line numbers.
    int32_t RestLine = 0;

    bool Read(AIWorldSide& side, std::string& rest) {
        std::string_view header;
        if (!R.NextLine(header)) return R.Fail(1, "the file is empty");
        // Fifteen characters, the space included, so the version starts at index 15.
        if (header.substr(0, 15) != "questrel-world ") return R.Fail("not a world file (it should start with 'questrel-world')");
        int32_t version = 0;
        const std::string_view v = header.substr(15);
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), version);
        // The number must reach the end of the line: "1a" or a missing version is refused here.
        if (ec != std::errc() || end != v.data() + v.size()) return R.Fail("the version '" + std::string(v) + "' is not a number");
        if (version > WorldFileVersion)
            return R.Fail("the file is of version " + std::to_string(version) + ", newer than this program reads (" +
                          std::to_string(WorldFileVersion) + ")");
        if (version != WorldFileVersion) return R.Fail("unknown version " + std::to_string(version));

        // Held in locals until the whole file is accepted. Making the things takes ids and may
        // draw random numbers, so setting the counters any earlier would let that spoil them.
        int32_t tick = 0, mode = 0, interval = 0, lastId = 0;
        if (!R.Entry("tick", 1) || !R.Int(0, tick, 0)) return false;
        if (!R.Entry("clock", 2) || !R.Int(0, mode, Flowing, Ticking) || !R.Int(1, interval, 1, 60000)) return false;
        if (!R.Entry("ids", 1) || !R.Int(0, lastId, 0)) return false;
        // Remembered because the ids can only be compared with the counter after all things are
        // read.
        const int32_t idsLine = R.Line;
        if (!R.Entry("random", 1)) return false;
        uint64_t random = 0;
        {
            const std::string_view h = R.Values[0];
            const auto [e, c] = std::from_chars(h.data(), h.data() + h.size(), random, 16);
            // A shorter number would parse too, but is taken as a damaged line.
            if (c != std::errc() || e != h.data() + h.size() || h.size() != 16)
                return R.Fail("the generator's state '" + std::string(h) + "' is not 16 hexadecimal digits");
        }
        if (!R.Form("gravity", *Env.Gravity(), "the gravity")) return false;

        int32_t userBot = -1, globalBot = -1;
        if (!R.Entry("user", 4) || !R.Int(0, userBot, -1) || !R.Int(1, globalBot, -1) || !R.Bool(2, side.BotControl) ||
            !R.Bool(3, side.Dynamic))
            return false;
        // The reference is resolved much later, when Line has moved on, so the line is copied now.
        const int32_t userLine = R.Line;
        if (userBot != -1)
            Refs.push_back({userLine, userBot, [&side](AIThing* t) {
                                // The cast gives null for a thing of another class, and the false
                                // that follows turns into a message naming its kind. The lambda
                                // refers to the caller's side, which is still alive because
                                // Resolve runs within this same call.
                                side.UserBot = dynamic_cast<AIQuestrel*>(t);
                                return side.UserBot != nullptr;
                            }, "the user's bot", true});
        if (globalBot != -1)
            Refs.push_back({userLine, globalBot, [&side](AIThing* t) {
                                side.GlobalBot = dynamic_cast<AIGlobalBot*>(t);
                                return side.GlobalBot != nullptr;
                            }, "the errand squad", true});

        int32_t count = 0;
        if (!R.Entry("things", 1) || !R.Int(0, count, 0, MostThings)) return false;
        AIThingList& list = *Env.ThingList;
        for (int32_t i = 0; i < count; ++i)
            if (!ReadThing(list)) return false;
        // A counter below an id in use could hand the same id out again later. With ids up to 40,
        // "ids 40" passes and "ids 39" is refused.
        for (const auto& [id, line] : IdLines)
            if (id > lastId)
                return R.Fail(line, "thing " + std::to_string(id) + " has an id above the counter's " +
                                        std::to_string(lastId) + " (line " + std::to_string(idsLine) + ")");

        // The lists are filled directly and not through Enter, which would pick solids by kind and
        // put new things among the arrived. This way they hold exactly what the file says, in its
        // order.
        if (!ReadIds("present", *list.Present) || !ReadIds("solids", *list.Solids) ||
            !ReadIds("departed", *list.Departed) || !ReadIds("arrived", *list.Arrived))
            return false;
        if (!R.Entry("end", 0)) return false;
        // Has to follow the lists, because many references must name a member of Present.
        if (!Resolve(*list.Present)) return false;
        // Has to follow Resolve, because it compares the pointers and links that Resolve fills in.
        if (!CheckGroupsAndHands(list)) return false;

        // The counts are those of Present, and no kind may stand above its limit.
        for (ThingKind k = 0; k <= tkLastKind; ++k)
            list.Limits[k] = Limits[static_cast<size_t>(k)];
        // Must come before the comparison below, as the things were added without being counted.
        list.Recount();
        for (ThingKind k = 0; k <= tkLastKind; ++k)
            if (list.Counts[k] > list.Limits[k])
                return R.Fail(PresentLine, std::to_string(list.Counts[k]) + " things of kind '" + KindName(k) +
                                               "' in the world, above its limit of " + std::to_string(list.Limits[k]));

        Reality.TickCount = tick;
        Reality.Mode = mode;
        Reality.Interval = interval;
        // From here on the counter and the generator are those of the file, until ReadWorld copies
        // them and restores its own.
        SetLastId(lastId);
        SetRandomState(random);
        rest = R.Rest();
        RestLine = R.Line + 1;
        return true;
    }

    // Taken away while the things are made, so that no constructor can make another.
    std::vector<int32_t> Limits;

private:
    AIThing* Find(int32_t id) const {
        const auto found = ById.find(id);
        return found == ById.end() ? nullptr : found->second;
    }

    // "word TARGET SOURCE" values at i, i + 1: the link's target by id and whether its source is
    // still the object that owns it.
    bool LinkValues(size_t i, AILink* link, AIBaseObject& owner, const char* what,
                    bool (*accept)(const AIThing*) = nullptr) {
        // Both values are read before the link is touched. The caller's entry has already checked
        // that they exist.
        int32_t target = -1;
        bool source = false;
        if (!R.Int(i, target, -1) || !R.Bool(i + 1, source)) return false;
        // For an object without this link the values still have to be valid, but they are dropped.
        if (link == nullptr) return true;
        if (source) {
            link->Source = &owner;
            // The pointer and the id of the source are set together. The owner's id is already the
            // file's, because its form was read first.
            link->SetSourceId(owner.Id);
        } else {
            link->ClearSource();
        }
        // Drops any target the constructor may have set, so a file value of -1 really leaves the
        // link empty.
        link->ClearTarget();
        // A link names only things that stay until it is cut: those of Present.
        if (target != -1) Refs.push_back({R.Line, target, [link, accept](AIThing* t) {
                                              // Refused before the target is set, so a thing of
                                              // the wrong class never gets into the link.
                                              if (accept != nullptr && !accept(t)) return false;
                                              link->SetTarget(t);
                                              return true;
                                          }, what, true});
        return true;
    }

    bool Link(const char* word, AILink* link, AIBaseObject& owner, const char* what) {
        return R.Entry(word, 2) && LinkValues(0, link, owner, what);
    }

    bool Position(AIPosition& p) {
        if (!R.Form("place", p, "a place") || !R.Form("velocity", *p.Velocity, "a velocity") ||
            !R.Form("applied", *p.AppliedForce, "an applied force"))
            return false;
        int32_t holder = -1;
        if (!R.Entry("shape", 7) || !R.Real(0, p.Mass) || !R.Real(1, p.SizeX) || !R.Real(2, p.SizeY) ||
            !R.Real(3, p.SizeH) || !R.Bool(4, p.Solid) || !R.Bool(5, p.Held) || !R.Int(6, holder, -1))
            return false;
        // Null until Resolve, so that a failure in between leaves no half-read pointer behind.
        p.Holder = nullptr;
        // This reference need not name a member of Present; CheckGroupsAndHands later asks whether
        // the holder really holds the thing.
        if (holder != -1) Refs.push_back({R.Line, holder, [&p](AIThing* t) {
                                              p.Holder = t;
                                              return t->AsCreature() != nullptr;
                                          }, "the holder"});
        return true;
    }

    // Reads the entries in the order Writer::Thing writes them, with the same casts deciding which
    // sections a thing has.
    bool ReadThing(AIThingList& list) {
        if (!R.Entry("thing", 1)) return false;
        const std::string name(R.Values[0]);
        ThingKind kind = -1;
        // Kinds with an empty name are passed over, so they cannot be asked for from a file.
        for (ThingKind k = 0; k <= tkLastKind; ++k)
            if (*KindName(k) != '\0' && name == KindName(k)) kind = k;
        if (kind < 0) return R.Fail("unknown kind '" + name + "'");
        // The constructors that join or found a group find none and can make none while the
        // reader builds (Present is empty and every limit 0); their draws and ids are put right
        // once the whole world is read.
        AIThing* t = MakeBlankThing(kind, &list);
        // Owned by the list from here, so that a failure further on frees it with the world.
        list.Add(t);
        const std::string what = "the " + name;
        if (!R.Form("form", *t, what.c_str())) return false;
        const int32_t idLine = R.Line - 1;
        if (t->Id <= 0) return R.Fail(idLine, "thing id " + std::to_string(t->Id) + " is not positive");
        // emplace refuses a key already there, so the first thing keeps the id and the second one
        // is reported.
        if (!ById.emplace(t->Id, t).second) return R.Fail(idLine, "thing id " + std::to_string(t->Id) + " is used twice");
        IdLines.emplace_back(t->Id, idLine);
        if (!Position(*t->Position)) return false;
        // InWorld is assigned directly. SetInWorld(false) would also append the thing to Departed,
        // which has its own list in the file.
        if (!R.Entry("age", 2) || !R.Int(0, t->Age) || !R.Bool(1, t->InWorld)) return false;
        if (auto* living = dynamic_cast<AILivingThing*>(t))
            if (!R.Entry("life", 2) || !R.Int(0, living->DeathTicks) || !R.Int(1, living->Health)) return false;
        if (auto* c = dynamic_cast<AICreature*>(t)) {
            if (!Link("hand", c->Holding, *c, "the hand") || !Link("focus", c->Focus, *c, "the focus")) return false;
            if (!R.Entry("creature", 2) || !R.Int(0, c->NextKickAge) || !R.Int(1, c->Mood)) return false;
        }
        if (auto* bird = dynamic_cast<AIBird*>(t)) {
            if (!Link("flock", bird->Flock, *bird, "the flock")) return false;
            if (!R.Entry("flying", 1) || !R.Bool(0, bird->Flying)) return false;
        }
        if (auto* bot = dynamic_cast<AIBot*>(t)) {
            // Commands go through WordEntry because they may be empty or contain spaces, which
            // Entry would split.
            if (!R.WordEntry("move", bot->MoveCommand) || !R.WordEntry("turn", bot->TurnCommand) ||
                !R.WordEntry("jump", bot->JumpCommand) || !R.WordEntry("action", bot->ActionCommand))
                return false;
            if (!R.Entry("bot", 3) || !R.Real(0, bot->KickCharge) || !R.Int(1, bot->LastJumpTick) ||
                !R.Int(2, bot->LastBombTick))
                return false;
        }
        if (auto* q = dynamic_cast<AIQuestrel*>(t))
            if (!ReadQuestrel(*q)) return false;
        if (auto* group = dynamic_cast<AILivingGroup*>(t))
            if (!ReadMembers(*group)) return false;
        if (auto* squad = dynamic_cast<AIGlobalBot*>(t)) {
            // Values 0 and 1 belong to the own net, 2 and 3 to the opponent's net, and 4 is the
            // side.
            if (!R.Entry("nets", 5) || !LinkValues(0, squad->OwnNet, *squad, "the own net") ||
                !LinkValues(2, squad->OpponentNet, *squad, "the opponent's net") || !R.Int(4, squad->Side))
                return false;
        }
        if (auto* tree = dynamic_cast<AITree*>(t))
            if (!R.Entry("tree", 2) || !R.Int(0, tree->Growth) || !R.Int(1, tree->FruitCountdown)) return false;
        if (auto* tool = dynamic_cast<AITool*>(t))
            if (!R.Entry("ready", 1) || !R.Int(0, tool->ReadyAt)) return false;
        if (auto* net = dynamic_cast<AINet*>(t)) {
            if (!R.Entry("net", 4) || !R.Int(0, net->Score) || !R.Real(1, net->CatchRadius)) return false;
            // The net reads its squad without asking what it is.
            if (!LinkValues(2, net->Squad, *net, "the net's squad",
                            [](const AIThing* s) { return dynamic_cast<const AIGlobalBot*>(s) != nullptr; }))
                return false;
        }
        if (auto* blast = dynamic_cast<AIExplosion*>(t))
            if (!R.Entry("radius", 1) || !R.Real(0, blast->Radius)) return false;
        if (auto* bomb = dynamic_cast<AIBomb*>(t)) {
            if (!R.Entry("bomb", 5) || !R.Int(0, bomb->FuseTime) || !R.Int(1, bomb->Style) ||
                !R.Real(2, bomb->Strength) || !R.Real(3, bomb->Decay) || !R.Real(4, bomb->Radius))
                return false;
        }
        if (auto* vibe = dynamic_cast<AIVibe*>(t)) {
            if (!R.Entry("vibe", 3) || !R.Int(0, vibe->SoundIndex) || !R.Int(1, vibe->Lifetime) || !R.Int(2, vibe->Style))
                return false;
        }
        return true;
    }

    bool ReadQuestrel(AIQuestrel& q) {
        int32_t squad = -1;
        if (!R.Entry("squad", 3) || !R.Int(0, squad, -1) || !R.Bool(1, q.Controlled) || !R.Int(2, q.Role)) return false;
        // Any squad found by the constructor is dropped; the one from the file is put in by
        // Resolve.
        q.Squad = nullptr;
        if (squad != -1) Refs.push_back({R.Line, squad, [&q](AIThing* s) {
                                             q.Squad = dynamic_cast<AIGlobalBot*>(s);
                                             return q.Squad != nullptr;
                                         }, "the bot's squad"});
        AIGoalList& plan = *q.Plan;
        int32_t goals = 0;
        if (!R.Entry("plan", 3) || !R.Int(0, plan.CurrentIndex) || !R.Bool(1, plan.Finished) ||
            !R.Int(2, goals, 0, MostGoals))
            return false;
        for (int32_t i = 0; i < goals; ++i) {
            // The goal is added to the plan before it is filled, so a failure in the middle frees
            // it along with the bot.
            AIGoal* g = plan.AddGoal();
            if (!R.Entry("goal", 2) || !R.Int(0, g->Action) || !R.Real(1, g->Reach)) return false;
            if (!R.Form("form", *g, "a goal")) return false;
            if (!Link("object", g->GoalObject, *g, "the goal's object") ||
                !Link("destination", g->Destination, *g, "the goal's destination"))
                return false;
            if (!Position(*g->Spot)) return false;
        }
        // A plan that runs must have a goal under its cursor.
        if (!plan.Finished && (plan.CurrentIndex < 0 || plan.CurrentIndex >= plan.Count()))
            return R.Fail("the plan's cursor " + std::to_string(plan.CurrentIndex) + " is not one of its " +
                          std::to_string(plan.Count()) + " goals");
        return true;
    }

    bool ReadMembers(AILivingGroup& group) {
        // The number of values varies, so Entry checks only the word and the length is compared
        // with the count below.
        if (!R.Entry("members", -1)) return false;
        int32_t count = 0;
        // Int leaves its own message when the count is bad; only an entry without any value needs
        // one here.
        if (R.Values.empty() || !R.Int(0, count, 0, MostThings)) return R.Error.empty() ? R.Fail("'members' needs a count") : false;
        if (static_cast<int32_t>(R.Values.size()) != count + 1)
            return R.Fail("'members' counts " + std::to_string(count) + " but lists " + std::to_string(R.Values.size() - 1));
        // Checked again in CheckGroupsAndHands, which reports the line of this entry.
        Groups.push_back({&group, R.Line});
        AIThingReferenceList* members = group.Members.get();
        for (int32_t i = 0; i < count; ++i) {
            int32_t id = 0;
            // Value 0 is the count, so the ids start at 1.
            if (!R.Int(static_cast<size_t>(i) + 1, id)) return false;
            // Filled in file order once every thing is known.
            Refs.push_back({R.Line, id, [members](AIThing* m) {
                                members->Add(m);
                                return true;
                            }, "a member"});
        }
        return true;
    }

    bool ReadIds(const char* word, AIThingReferenceList& sub) {
        if (!R.Entry(word, -1)) return false;
        int32_t count = 0;
        if (R.Values.empty()) return R.Fail(std::string("'") + word + "' needs a count");
        if (!R.Int(0, count, 0, MostThings)) return false;
        if (static_cast<int32_t>(R.Values.size()) != count + 1)
            return R.Fail(std::string("'") + word + "' counts " + std::to_string(count) + " but lists " +
                          std::to_string(R.Values.size() - 1));
        // Only the line of Present is kept, for the message about a kind above its limit.
        if (sub.Owner == Env.ThingList.get() && &sub == Env.ThingList->Present.get()) PresentLine = R.Line;
        // Duplicates count within one list only: a brick is rightly in both Present and Solids.
        std::unordered_set<int32_t> seen;
        for (int32_t i = 0; i < count; ++i) {
            int32_t id = 0;
            if (!R.Int(static_cast<size_t>(i) + 1, id)) return false;
            AIThing* t = Find(id);
            if (t == nullptr) return R.Fail(std::string(word) + " names id " + std::to_string(id) + ", which is no thing of the file");
            if (!seen.insert(id).second) return R.Fail(std::string(word) + " names id " + std::to_string(id) + " twice");
            sub.Add(t);
        }
        return true;
    }

    bool Resolve(const AIThingReferenceList& present) {
        // A set, since scanning the list for each reference would grow with things times
        // references.
        std::unordered_set<const AIThing*> inPresent;
        for (int32_t i = 0; i < present.Count(); ++i) inPresent.insert(present.Thing(i));
        // Runs in the order the references were met, which is what gives group members back in
        // file order.
        for (const Ref& ref : Refs) {
            AIThing* t = Find(ref.Id);
            if (t == nullptr)
                return R.Fail(ref.Line, std::string(ref.What) + " names id " + std::to_string(ref.Id) + ", which is no thing of the file");
            // Tested before Apply, so a link is never pointed at a thing that waits to be freed.
            if (ref.InPresent && !inPresent.count(t))
                return R.Fail(ref.Line, std::string(ref.What) + " names thing " + std::to_string(ref.Id) + ", which has left the world");
            if (!ref.Apply(t))
                return R.Fail(ref.Line, std::string(ref.What) + " names thing " + std::to_string(ref.Id) + ", a " +
                                            KindName(t->Kind) + ", which cannot be one");
        }
        return true;
    }

    // What the world keeps by plain pointer must agree both ways, or a freed thing would stay
    // named: a member names its group, a bot's squad counts it, a holder holds what names it.
    bool CheckGroupsAndHands(const AIThingList& list) {
        for (const auto& [group, line] : Groups) {
            // Two kinds of group are told apart: a flock, whose members must be birds, and
            // otherwise a squad, whose members must be bots.
            const bool flock = group->Kind == tkFlock;
            std::unordered_set<const AIThing*> seen;
            for (int32_t i = 0; i < group->Members->Count(); ++i) {
                const AIThing* m = group->Members->Thing(i);
                const std::string named = "member " + std::to_string(m->Id);
                if (!seen.insert(m).second) return R.Fail(line, named + " is listed twice");
                if (flock) {
                    const auto* bird = dynamic_cast<const AIBird*>(m);
                    // Being listed is not enough; the bird's own link must lead back to this very
                    // flock.
                    if (bird == nullptr || bird->Flock->TargetThing() != group)
                        return R.Fail(line, named + " is no bird of this flock");
                } else {
                    const auto* bot = dynamic_cast<const AIQuestrel*>(m);
                    if (bot == nullptr || bot->Squad != group) return R.Fail(line, named + " is no bot of this squad");
                }
            }
        }
        // The opposite direction. If squad 5 lists only bot 7 while bot 8 also names squad 5, the
        // loop above finds nothing wrong and this one refuses the file.
        for (int32_t i = 0; i < list.Count(); ++i) {
            const AIThing* t = list.Thing(i);
            if (const auto* q = dynamic_cast<const AIQuestrel*>(t); q != nullptr && q->Squad != nullptr &&
                                                                    !q->Squad->Members->Contains(q))
                return R.Fail(IdLine(t->Id), "bot " + std::to_string(t->Id) + " names squad " + std::to_string(q->Squad->Id) +
                                                 ", which does not count it");
            const AIPosition& p = *t->Position;
            if (p.Holder != nullptr) {
                const auto* holder = static_cast<const AIThing*>(p.Holder);
                const auto* c = dynamic_cast<const AICreature*>(holder);
                // The hand must point at this thing. Two things naming the same creature as holder
                // therefore cannot both pass, as a hand has one target.
                if (c == nullptr || c->Holding->TargetThing() != t)
                    return R.Fail(IdLine(t->Id), "thing " + std::to_string(t->Id) + " names holder " +
                                                     std::to_string(holder->Id) + ", which does not hold it");
            }
        }
        return true;
    }

    // A plain search is enough, because it runs once at most, for the message of a failed read.
    int32_t IdLine(int32_t id) const {
        for (const auto& [i, line] : IdLines)
            if (i == id) return line;
        return 0;
    }

    AIReality& Reality;
    AIEnvironment& Env;
    std::unordered_map<int32_t, AIThing*> ById;
    // Pairs of id and line, in file order.
    std::vector<std::pair<int32_t, int32_t>> IdLines;
    std::vector<Ref> Refs;
    std::vector<std::pair<AILivingGroup*, int32_t>> Groups;
    int32_t PresentLine = 0;
};

// A world that failed to read may name things every which way: every pointer and link
// between things is let go before it is freed, so that no destructor follows one.
void Defuse(AIThingList& list) {
    // Works on the environment the global names, so it must be called while that is still the
    // failed world, before the globals are restored.
    AIEnvironment& env = *TheEnvironment;
    // Links and attachments are two containers, and both may point into the list.
    for (AILinkContainer* links : {static_cast<AILinkContainer*>(env.Links.get()), static_cast<AILinkContainer*>(env.Attachments.get())})
        for (int32_t i = 0; i < links->Count(); ++i) {
            links->Link(i)->ClearTarget();
            links->Link(i)->ClearSource();
        }
    for (int32_t i = 0; i < list.Count(); ++i) {
        AIThing* t = list.Thing(i);
        // Set directly, because SetInWorld would append to Departed. With the flag down, the
        // destructor of AIThing no longer goes looking for links to cut.
        t->InWorld = false;
        t->Position->Holder = nullptr;
        t->Position->Held = false;
        // Empties the list of references; the members themselves are freed by the thing list.
        if (auto* group = dynamic_cast<AILivingGroup*>(t)) group->Members->Clear();
        if (auto* q = dynamic_cast<AIQuestrel*>(t)) q->Squad = nullptr;
    }
}

}  // namespace

// --- the entry points

void WriteWorld(const AIReality& reality, const AIWorldSide& side, std::ostream& out) {
    out << WorldText(reality, side);
}

std::string WorldText(const AIReality& reality, const AIWorldSide& side) {
    std::string text;
    WriteAll(reality, side, text);
    return text;
}

// Builds a complete second world beside the running one and hands it over only when it is sound.
// Whether it succeeds or fails, the globals end as they were. On failure only the reason is
// written and the result is left untouched.
bool ReadWorld(std::string_view text, AIWorldRead& read, std::string& reason) {
    // Must stand before the new reality is made, because constructing it changes the globals.
    const Globals before;
    auto reality = std::make_unique<AIReality>();
    AIThingList& list = *reality->Environment->ThingList;
    // The index is built once from the finished lists; while reading, nothing files anything.
    list.SetIndexed(false);
    WorldReader reader(text, *reality);
    // Sets the real limits aside and makes them 0, so CanCreate refuses all kinds during the read.
    // Read puts them back before it compares the counts.
    for (ThingKind k = 0; k <= tkLastKind; ++k) {
        reader.Limits.push_back(list.Limits[k]);
        list.Limits[k] = 0;
    }
    // Filled locally, so a failed read leaves the caller's side alone.
    AIWorldSide side;
    std::string rest;
    bool ok = reader.Read(side, rest);
    if (ok) {
        // Looks at the world the global names, so it has to run before Restore. It covers the
        // invariants the reader does not check itself, such as no thing missing from both Present
        // and Departed.
        const std::string broken = ValidateWorld();
        if (!broken.empty()) ok = reader.R.Fail(reader.R.Line, "the world does not hold together: " + broken);
    }
    if (!ok) {
        reason = reader.R.Error;
        // Has to come before the reality is freed, since the destructors would otherwise follow
        // pointers of a world that was only partly read.
        Defuse(list);
        // Freed in its own world, then the world before is put back as it was.
        reality.reset();
        before.Restore();
        return false;
    }
    list.SetIndexed(true);
    // Copied before Restore overwrites them. ReplaceWorld installs them if the world is taken
    // over.
    read.RandomState = RandomState();
    read.LastId = LastId();
    before.Restore();
    read.Reality = std::move(reality);
    read.Side = side;
    read.Rest = std::move(rest);
    read.RestLine = reader.RestLine;
    return true;
}

// Frees a world that was read but not taken over. After ReplaceWorld the pointer is empty and
// nothing happens.
AIWorldRead::~AIWorldRead() {
    if (!Reality) return;
    const Globals now;
    // The destructors reach their world through the globals, so these name the dying world while
    // it is freed and are put back afterwards.
    TheReality = Reality.get();
    TheEnvironment = Reality->Environment.get();
    ::Gravity = Reality->Environment->Gravity();
    Reality.reset();
    now.Restore();
}

// Exchanges the environments and keeps the running reality object, so pointers to that object stay
// valid. Pointers to its former environment or things do not. The side and the rest of the file
// are left in the result for the caller.
void ReplaceWorld(AIReality& running, AIWorldRead& read) {
    if (!read.Reality) return;
    AIReality& fresh = *read.Reality;
    std::swap(running.Environment, fresh.Environment);
    // Each environment carries a pointer to its reality, which the swap has left pointing at the
    // other one.
    running.Environment->Owner = &running;
    fresh.Environment->Owner = &fresh;
    running.TickCount = fresh.TickCount;
    running.Mode = fresh.Mode;
    running.Interval = fresh.Interval;
    // The old things are freed with the globals naming their own world, so that their
    // destructors cut links there and nowhere else; freeing makes no draws and takes no ids.
    TheReality = &fresh;
    // After the swap the fresh reality holds the old environment, so this is the world about to be
    // freed.
    TheEnvironment = fresh.Environment.get();
    ::Gravity = fresh.Environment->Gravity();
    read.Reality.reset();
    TheReality = &running;
    TheEnvironment = running.Environment.get();
    ::Gravity = running.Environment->Gravity();
    // Set last, so the new world goes on with the draws and ids of the file and not with those of
    // the world it replaces.
    SetRandomState(read.RandomState);
    SetLastId(read.LastId);
}

bool ReadTextFile(const std::string& path, std::string& text, std::string& reason) {
    // Binary mode keeps the bytes as they are; the reader deals with carriage returns itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = path + ": cannot be opened";
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    // An empty file is no error here: it gives an empty text, which ReadWorld then reports.
    if (in.bad()) {
        reason = path + ": cannot be read";
        return false;
    }
    text = all.str();
    return true;
}

// Writes to a neighbouring file and renames it over the target, so a failure while writing leaves
// an existing file at the path as it was.
bool WriteTextFile(const std::string& path, std::string_view text, std::string& reason) {
    namespace fs = std::filesystem;
    const std::string partial = path + ".partial";
    {
        // The stream lives in its own block so that it is closed before the rename, which some
        // platforms refuse for an open file.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) {
            reason = path + ": cannot be written (" + std::strerror(errno) + ")";
            return false;
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Pushes buffered data out now, so that a full disk shows in the check below and not
        // unseen in the destructor.
        out.flush();
        if (!out) {
            reason = path + ": writing failed (" + std::strerror(errno) + ")";
            std::error_code ignored;
            fs::remove(partial, ignored);
            return false;
        }
    }
    // With an error code the filesystem calls report failure without throwing.
    std::error_code error;
    fs::rename(partial, path, error);
    if (error) {
        // The message is built before the removal, which reuses the same error object and would
        // overwrite it.
        reason = path + ": cannot be put in place (" + error.message() + ")";
        fs::remove(partial, error);
        return false;
    }
    return true;
}
