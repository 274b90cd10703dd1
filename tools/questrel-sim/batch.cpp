// Batch runs: the plan (seeds, sweeps, the runs' order) - the files (series folder, summary) -
// the workers (starting, reading, stopping) - the batch loop.

#include "batch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "world/cAIKinds.h"
#include "world/cAISeries.h"

namespace {

// --- the plan

struct SeedRange {
    // Both ends are inclusive, so a range holds Last - First + 1 seeds and a single seed has First
    // equal to Last.
    uint64_t First = 0;
    uint64_t Last = 0;
};

// Once ParseSweep has succeeded, Values holds at least one value, all distinct and in the
// canonical spelling that the check returned. RunAt divides by the size of this list, so it must
// not be empty.
struct Sweep {
    std::string Name;
    std::vector<std::string> Values;
};

// The counts build up from these defaults, so MakePlan needs a fresh Plan. Without sweeps Settings
// stays 1, and Runs is then simply the number of seeds.
struct Plan {
    std::vector<SeedRange> Seeds;
    std::vector<Sweep> Sweeps;
    uint64_t Settings = 1; ///< combinations of the swept values
    uint64_t Runs = 0;
    bool Loaded = false;
};

// The character test comes first because strtoull by itself accepts leading spaces and a sign.
// Twenty digits is the length of the largest 64-bit value, and a 20-digit number above it is
// caught by ERANGE. On failure out is left alone.
bool Digits(const std::string& text, uint64_t& out)
{
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoull does not reset errno when it succeeds, so an old ERANGE would otherwise refuse a
    // good number.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    out = value;
    return true;
}

// Empty items are kept: "1,,2" gives "1", "" and "2", and a trailing comma gives a last empty
// item. The callers can then refuse these instead of silently skipping them.
std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> items;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        items.push_back(text.substr(start, comma - start));
    items.push_back(text.substr(start));
    return items;
}

// Adds b to a, or says it would not fit.
bool AddRuns(uint64_t& a, uint64_t b) { return !__builtin_add_overflow(a, b, &a); }
// Same contract as AddRuns. The builtin stores the wrapped product even when it does not fit, so
// after false the value in a must not be used.
bool MultiplyRuns(uint64_t& a, uint64_t b) { return !__builtin_mul_overflow(a, b, &a); }

bool ParseSeeds(const std::string& text, std::vector<SeedRange>& out, std::string& error)
{
    const std::string given = "--seeds '" + text + "': ";
    if (text.empty()) {
        error = given + "names no seeds";
        return false;
    }
    for (const std::string& item : SplitCommas(text)) {
        SeedRange range;
        const size_t dash = item.find('-');
        // A lone seed becomes a range of one. With a dash, the text is cut at the first one, so
        // "5-", "-5" and "1-2-3" all fail in Digits: each leaves a part that is empty or still has
        // a dash in it.
        const bool ok = dash == std::string::npos
            ? Digits(item, range.First) && ((range.Last = range.First), true)
            : Digits(item.substr(0, dash), range.First) && Digits(item.substr(dash + 1), range.Last);
        if (!ok) {
            error = given + "'" + item + "' is neither a seed nor a range A-B of seeds";
            return false;
        }
        if (range.Last < range.First) {
            error = given + "the range " + item + " runs backwards";
            return false;
        }
        out.push_back(range);
    }
    // The runs go in seed order, however the list was written. A seed named twice would run the
    // same world twice and write its series over itself.
    std::sort(out.begin(), out.end(), [](const SeedRange& a, const SeedRange& b) { return a.First < b.First; });
    // After the sort, comparing neighbours is enough to find an overlap. "8,1-10" sorts to 1-10
    // and 8, and since 8 <= 10 seed 8 is reported. RunAt relies on the ranges being sorted and
    // disjoint.
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i].First <= out[i - 1].Last) {
            error = given + "seed " + std::to_string(out[i].First) + " is named twice";
            return false;
        }
    return true;
}

// The name is everything before the first '=', and each value goes through the caller's check,
// which decides whether the name and value are acceptable and supplies the spelling to keep.
bool ParseSweep(const std::string& text, SweepCheck check, Sweep& out, std::string& error)
{
    const std::string given = "--sweep '" + text + "': ";
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        error = given + "expected NAME=V1,V2,...";
        return false;
    }
    out.Name = text.substr(0, equals);
    const std::string list = text.substr(equals + 1);
    if (list.empty()) {
        error = given + "names no values";
        return false;
    }
    for (const std::string& value : SplitCommas(list)) {
        std::string canonical, reason;
        if (!check(out.Name, value, canonical, reason)) {
            error = given + reason;
            return false;
        }
        // The comparison uses the canonical form, so two spellings of one value count as a
        // duplicate. They would otherwise lead to two runs with the same label and the same series
        // file.
        if (std::find(out.Values.begin(), out.Values.end(), canonical) != out.Values.end()) {
            error = given + canonical + " is named twice";
            return false;
        }
        out.Values.push_back(canonical);
    }
    return true;
}

// Turns the request into a counted plan or a message in error. Nothing is started or written here,
// so a refused request leaves no trace on disk.
bool MakePlan(const BatchRequest& request, SweepCheck check, Plan& plan, std::string& error)
{
    plan.Loaded = request.Loaded;
    if (request.SeedsGiven) {
        if (!ParseSeeds(request.Seeds, plan.Seeds, error)) return false;
    } else {
        // A loaded world's line gives the seed as 0.
        const uint64_t seed = request.Loaded ? 0 : request.Seed;
        plan.Seeds.push_back({seed, seed});
    }
    for (const std::string& text : request.Sweeps) {
        Sweep sweep;
        if (!ParseSweep(text, check, sweep, error)) return false;
        for (const Sweep& earlier : plan.Sweeps)
            if (earlier.Name == sweep.Name) {
                error = "--sweep " + sweep.Name + " is given twice; give all its values in one list";
                return false;
            }
        plan.Sweeps.push_back(sweep);
    }
    uint64_t seeds = 0;
    bool fits = true;
    // The size of the range 0 to 2^64-1 wraps round to 0. As ranges are disjoint, that one can
    // only stand alone, so seeds would still be 0 and the last test refuses it.
    for (const SeedRange& range : plan.Seeds) fits = fits && AddRuns(seeds, range.Last - range.First + 1) && seeds != 0;
    for (const Sweep& sweep : plan.Sweeps) fits = fits && MultiplyRuns(plan.Settings, sweep.Values.size());
    plan.Runs = seeds;
    // Runs is seeds times settings: 3 seeds with sweeps of 2 and 4 values make 8 settings and 24
    // runs. The && chain stops at the first overflow, so a wrapped count never reaches the limit
    // below.
    fits = fits && MultiplyRuns(plan.Runs, plan.Settings);
    if (!fits) {
        error = "too many runs to count";
        return false;
    }
    if (plan.Runs > MaxRunsUnasked && !request.Yes) {
        error = std::to_string(plan.Runs) + " runs (" + std::to_string(seeds) + " seeds x "
            + std::to_string(plan.Settings) + " settings) are more than " + std::to_string(MaxRunsUnasked)
            + "; add --yes to run them all";
        return false;
    }
    return true;
}

// Index is the run's place in the plan's order, and output is sorted by it. Values points into the
// Plan's sweeps, so the Plan must outlive the run and its sweeps must not change meanwhile.
struct Run {
    uint64_t Index = 0;
    uint64_t Seed = 0;
    std::vector<const std::string*> Values; ///< one per sweep
};

// Seed-major: every setting of the first seed, then of the next.
Run RunAt(const Plan& plan, uint64_t index)
{
    Run run;
    run.Index = index;
    // With seeds 5-6 and 9 and 6 settings, index 13 gives seedIndex 2. The range 5-6 takes two off
    // it, leaving 0 in the next range, which is seed 9.
    uint64_t seedIndex = index / plan.Settings;
    for (const SeedRange& range : plan.Seeds) {
        const uint64_t size = range.Last - range.First + 1;
        if (seedIndex < size) {
            run.Seed = range.First + seedIndex;
            break;
        }
        seedIndex -= size;
    }
    uint64_t setting = index % plan.Settings;
    run.Values.resize(plan.Sweeps.size());
    // The setting is read as a number with one digit per sweep, the last sweep changing fastest.
    // With sweeps of 2 and 3 values, setting 4 picks value 4 % 3 = 1 of the second sweep, then 4 /
    // 3 = 1 picks value 1 of the first.
    for (size_t i = plan.Sweeps.size(); i-- > 0;) {
        const auto& values = plan.Sweeps[i].Values;
        run.Values[i] = &values[setting % values.size()];
        setting /= values.size();
    }
    return run;
}

// "seed 5, birds 3" for messages; "seed5_birds3" for file names (the values are plain numbers).
// The runs of a loaded world have no seed of their own.
std::string Label(const Plan& plan, const Run& run, const char* between, const char* joint)
{
    std::string label = plan.Loaded ? "" : std::string("seed") + between + std::to_string(run.Seed);
    for (size_t i = 0; i < plan.Sweeps.size(); ++i)
        label += (label.empty() ? "" : joint) + plan.Sweeps[i].Name + between + *run.Values[i];
    return label;
}

// --- the files

// Makes the folder and any missing folders above it.
bool MakeFolder(const std::string& folder, std::string& error)
{
    // For "a/b/c" this makes "a", "a/b" and "a/b/c" in turn. The search starts at 1 so that the
    // leading slash of an absolute path does not yield an empty name.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        // EEXIST is not an error here, but it is also what mkdir says when a plain file has the
        // name. The stat below tells the two apart.
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            error = part + ": cannot be made (" + std::strerror(errno) + ")";
            return false;
        }
        if (slash == std::string::npos) break;
    }
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = folder + ": is not a folder";
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        error = folder + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

// The summary: a row per finished run, written into a temporary file beside the named one and
// moved over it once the batch ends, so that a reader never sees half a table.
class Summary {
public:
    // File is still set only if Close was not reached, as when RunBatch returns early. The
    // unfinished table is then removed and any earlier summary under the real name stays as it
    // was.
    ~Summary()
    {
        if (File) {
            std::fclose(File);
            unlink(Temporary.c_str());
        }
    }

    bool Open(const std::string& file, const Plan& plan, std::string& error)
    {
        Name = file;
        Temporary = file + ".XXXXXX";
        // The call replaces the X's inside Temporary itself, so the string afterwards holds the
        // real name for the later rename or unlink. Lying in the same folder as the target keeps
        // that rename within one file system.
        const int fd = mkostemp(Temporary.data(), O_CLOEXEC);
        if (fd < 0) {
            error = file + ": cannot be written (" + std::strerror(errno) + ")";
            return false;
        }
        // mkstemp makes it private; the summary is an ordinary file.
        const mode_t mask = umask(0);
        // The mask can only be read by setting it, so it is put back at once. With a mask of 022
        // the file ends up with mode 0644.
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        File = fdopen(fd, "w");
        if (!File) {
            error = file + ": cannot be written (" + std::strerror(errno) + ")";
            close(fd);
            unlink(Temporary.c_str());
            return false;
        }
        // Add must write its columns in exactly this order: swept values, seed, ticks, the kinds
        // with a name, scores, made, gone, hash.
        std::string header;
        for (const Sweep& sweep : plan.Sweeps) header += sweep.Name + ",";
        header += "seed,ticks";
        for (ThingKind k = 0; k <= tkLastKind; ++k)
            if (*KindName(k)) header += std::string(",") + KindName(k);
        for (int32_t n = 0; n < AISeriesRecorder::NetColumns; ++n) header += ",score" + std::to_string(n);
        header += ",made,gone,hash\n";
        std::fputs(header.c_str(), File);
        return true;
    }

    // Takes a run's finished JSON line and picks out the fields by plain text search instead of a
    // full parse. Fields that are missing give 0, or an empty hash.
    void Add(const Run& run, const std::string& line)
    {
        // No file is open when no summary was asked for, so callers can add rows without checking.
        if (!File) return;
        std::string row;
        for (const std::string* value : run.Values) row += *value + ",";
        row += std::to_string(run.Seed) + "," + std::to_string(Number(line, "\"ticks\":"));
        const std::map<std::string, int64_t> counts = Tally(line, "\"counts\":{");
        for (ThingKind k = 0; k <= tkLastKind; ++k)
            if (*KindName(k)) {
                // A kind that the line does not mention still needs its column, so it is written
                // as 0.
                const auto found = counts.find(KindName(k));
                row += "," + std::to_string(found == counts.end() ? 0 : found->second);
            }
        std::vector<int64_t> scores = List(line, "\"scores\":[");
        // Pads with zeros or cuts, so that the row has as many score columns as the header.
        scores.resize(AISeriesRecorder::NetColumns, 0);
        for (int64_t score : scores) row += "," + std::to_string(score);
        row += "," + std::to_string(Sum(Tally(line, "\"made\":{"))) + ","
            + std::to_string(Sum(Tally(line, "\"gone\":{")));
        // The key is 8 characters long, quotes and colon included, and the 16 characters after it
        // are taken as the hash.
        const size_t hash = line.find("\"hash\":\"");
        row += "," + (hash == std::string::npos ? std::string() : line.substr(hash + 8, 16)) + "\n";
        std::fputs(row.c_str(), File);
    }

    bool Close(std::string& error)
    {
        if (!File) return true;
        // The data is forced to disk before the rename, so that after a crash the final name does
        // not stand for a table whose contents were never stored.
        const bool written = std::fflush(File) == 0 && fsync(fileno(File)) == 0 && !std::ferror(File);
        const int writeErrno = errno;
        std::FILE* file = File;
        // Cleared before fclose so that the destructor does not close the same stream again,
        // whichever way this method returns.
        File = nullptr;
        if (std::fclose(file) != 0 || !written) {
            error = Name + ": cannot be written (" + std::strerror(written ? errno : writeErrno) + ")";
            unlink(Temporary.c_str());
            return false;
        }
        // rename replaces an existing file in one step: a reader opens either the old table or the
        // complete new one.
        if (std::rename(Temporary.c_str(), Name.c_str()) != 0) {
            error = Name + ": cannot be put in place (" + std::strerror(errno) + ")";
            unlink(Temporary.c_str());
            return false;
        }
        return true;
    }

private:
    // The line's fields are found by their first appearance: counts, scores, made and gone come
    // before anything that could repeat their names (the bot, an inspected thing).
    static int64_t Number(const std::string& line, const char* key)
    {
        const size_t at = line.find(key);
        return at == std::string::npos ? 0 : std::strtoll(line.c_str() + at + std::strlen(key), nullptr, 10);
    }

    static std::map<std::string, int64_t> Tally(const std::string& line, const char* key)
    {
        std::map<std::string, int64_t> tally;
        size_t at = line.find(key);
        if (at == std::string::npos) return tally;
        at += std::strlen(key);
        // Each round reads one "name":number pair and the comma after it. From "a":3,"b":5} it
        // takes a = 3 and b = 5, then stops because '}' is not a quote.
        while (at < line.size() && line[at] == '"') {
            const size_t close = line.find('"', at + 1);
            if (close == std::string::npos || close + 1 >= line.size() || line[close + 1] != ':') break;
            char* end = nullptr;
            tally[line.substr(at + 1, close - at - 1)] = std::strtoll(line.c_str() + close + 2, &end, 10);
            at = static_cast<size_t>(end - line.c_str());
            if (at < line.size() && line[at] == ',') ++at;
        }
        return tally;
    }

    static std::vector<int64_t> List(const std::string& line, const char* key)
    {
        std::vector<int64_t> list;
        size_t at = line.find(key);
        if (at == std::string::npos) return list;
        at += std::strlen(key);
        while (at < line.size() && line[at] != ']') {
            char* end = nullptr;
            list.push_back(std::strtoll(line.c_str() + at, &end, 10));
            // Where no number could be read strtoll does not advance, and without this break the
            // loop would go on forever.
            if (end == line.c_str() + at) break;
            at = static_cast<size_t>(end - line.c_str());
            if (at < line.size() && line[at] == ',') ++at;
        }
        return list;
    }

    static int64_t Sum(const std::map<std::string, int64_t>& tally)
    {
        int64_t sum = 0;
        for (const auto& [name, count] : tally) sum += count;
        return sum;
    }

    std::string Name;
    std::string Temporary;
    std::FILE* File = nullptr;
};

// --- the workers

volatile sig_atomic_t Stopping = 0;
// Must hold the pipe's write end before the handlers are installed, since the handler writes to
// it.
int WakeWrite = -1; ///< the signal handler's way to end the batch's wait at once

// Runs in the middle of whatever the batch was doing, so it only sets a flag and calls write,
// which is allowed in a signal handler. The flag is set before the byte, so the woken loop sees
// it. errno is restored for the interrupted code, and a full pipe does not block because it is
// non-blocking.
void OnStopSignal(int)
{
    Stopping = 1;
    const int saved = errno;
    const char byte = 0;
    if (write(WakeWrite, &byte, 1) < 0) {}
    errno = saved;
}

// Out and Err are the reading ends of the run's pipes and become -1 once closed. A worker with
// both at -1 has nothing more to say and is ready for finish.
struct Worker {
    pid_t Pid = -1;
    Run Job;
    int Out = -1;
    int Err = -1;
    std::string OutText;
    std::string ErrText;
};

// Starts the run as a new questrel-sim with its own options. Its output goes into two pipes; it
// reads nothing, and the system kills it should the batch die without stopping it.
bool Start(const std::vector<std::string>& args, Worker& worker, std::string& error)
{
    // Built before the fork, so that the child need not allocate memory. The pointers refer to the
    // strings in args, which stay alive throughout the call.
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe (") + std::strerror(errno) + ")";
        return false;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe (") + std::strerror(errno) + ")";
        close(out[0]);
        close(out[1]);
        return false;
    }
    const pid_t batch = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the batch died between fork and prctl, no death signal would ever come. The changed
        // parent process shows this, and the child leaves.
        if (getppid() != batch) _exit(127);
        const int nothing = open("/dev/null", O_RDONLY);
        // The copies made by dup2 on 0, 1 and 2 do not carry the close-on-exec flag, so they
        // survive the exec while the original pipe ends close.
        if (nothing < 0 || dup2(nothing, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) _exit(127);
        // The batch's handlers are gone with the exec; its blocked signals would not be.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // An ignored signal stays ignored across exec, and the batch ignores SIGPIPE, so the run
        // is given the default back.
        std::signal(SIGPIPE, SIG_DFL);
        // This starts the very program that is running, wherever it lies. The first argument is
        // only the name the run sees.
        execv("/proc/self/exe", argv.data());
        const char* message = "questrel-sim: cannot start a run\n";
        if (write(2, message, std::strlen(message)) < 0) {}
        // _exit rather than exit, because the child holds a copy of the batch's unflushed output
        // and would write it a second time.
        _exit(127);
    }
    const int forkErrno = errno;
    // The batch must give up its writing ends, or the reads would never report the end of the
    // run's output.
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        error = std::string("cannot start a run (") + std::strerror(forkErrno) + ")";
        return false;
    }
    worker.Pid = pid;
    worker.Out = out[0];
    worker.Err = err[0];
    return true;
}

// Reads what is there; false once the pipe has closed.
bool Drain(int& fd, std::string& into)
{
    // The pipes block, so there is one read per call and only after poll has reported the
    // descriptor. A longer output is collected over several rounds.
    char buffer[65536];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
        into.append(buffer, static_cast<size_t>(got));
        return true;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    close(fd);
    fd = -1;
    return false;
}

// Every entry must be a started process: kill with the Pid -1 of an unstarted Worker would signal
// every process it may. All are killed before the first wait, so that they end side by side, and
// each wait reaps its process.
void StopWorkers(std::vector<Worker>& workers)
{
    for (Worker& worker : workers) kill(worker.Pid, SIGKILL);
    for (Worker& worker : workers) {
        while (waitpid(worker.Pid, nullptr, 0) < 0 && errno == EINTR) {}
        if (worker.Out >= 0) close(worker.Out);
        if (worker.Err >= 0) close(worker.Err);
    }
    workers.clear();
}

int32_t Cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask comes first because the batch may be confined to fewer cores than the
    // machine has. The count of online cores is the fallback if the call fails.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int32_t>(online) : 1;
}

// --- the progress

class Progress {
public:
    Progress(uint64_t runs) : Runs(runs), Terminal(isatty(2) == 1), Begun(Clock::now()) {}

    // On a terminal the line is rewritten in place; into a file or pipe a line now and then.
    void Show(uint64_t done, bool last = false)
    {
        const auto now = Clock::now();
        // The last message goes out whatever the time since the one before.
        if (!last && now - Shown < (Terminal ? std::chrono::milliseconds(200) : std::chrono::seconds(10))) return;
        Shown = now;
        const double elapsed = std::chrono::duration<double>(now - Begun).count();
        std::string line = "questrel-sim: " + std::to_string(done) + " of " + std::to_string(Runs) + " runs done";
        if (last) {
            line += " in " + Duration(elapsed);
        } else if (done > 0) {
            // Assumes that the remaining runs take as long on average as those done: 10 of 40 runs
            // in 30 s gives 3 s each, so 90 s are left, shown as "1 min 30 s".
            line += ", about " + Duration(elapsed / static_cast<double>(done) * static_cast<double>(Runs - done))
                + " left";
        }
        std::fprintf(stderr, Terminal ? "\r\033[K%s%s" : "%s%s", line.c_str(), Terminal && !last ? "" : "\n");
        std::fflush(stderr);
    }

    // A message of its own goes on a fresh line.
    void Clear()
    {
        if (Terminal) std::fputs("\r\033[K", stderr);
    }

private:
    using Clock = std::chrono::steady_clock;

    static std::string Duration(double seconds)
    {
        char text[32];
        // From 10 s on, the time is rounded before a unit is chosen, so 59.6 s shows as "1 min 0
        // s" and not as "60 s". 3725 s shows as "1 h 2 min".
        if (seconds < 10)
            std::snprintf(text, sizeof text, "%.1f s", seconds);
        else if (const long long whole = std::llround(seconds); whole < 60)
            std::snprintf(text, sizeof text, "%lld s", whole);
        else if (whole < 3600)
            std::snprintf(text, sizeof text, "%lld min %lld s", whole / 60, whole % 60);
        else
            std::snprintf(text, sizeof text, "%lld h %lld min", whole / 3600, whole % 3600 / 60);
        return text;
    }

    uint64_t Runs;
    bool Terminal;
    Clock::time_point Begun;
    Clock::time_point Shown{};
};

} // namespace

// --- the batch

int RunBatch(const BatchRequest& request, SweepCheck check)
{
    Plan plan;
    std::string error;
    // The plan is checked before the folder is made, so a mistyped request creates nothing. Exit
    // code 2 stands for a request or files that cannot be used, 1 for trouble after that.
    if (!MakePlan(request, check, plan, error)
        || (!request.SeriesDir.empty() && !MakeFolder(request.SeriesDir, error))) {
        std::fprintf(stderr, "questrel-sim: %s\n", error.c_str());
        return 2;
    }
    Summary summary;
    if (!request.SummaryFile.empty() && !summary.Open(request.SummaryFile, plan, error)) {
        std::fprintf(stderr, "questrel-sim: %s\n", error.c_str());
        return 2;
    }

    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "questrel-sim: cannot make a pipe (%s)\n", std::strerror(errno));
        return 1;
    }
    // Set before sigaction below, so that the earliest signal already finds the pipe.
    WakeWrite = wake[1];
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &stop, nullptr);
    // A reader that goes away (a pipe into head) ends the batch as a failed write, so that the
    // workers are stopped and the summary's temporary file does not stay behind.
    std::signal(SIGPIPE, SIG_IGN);

    const uint64_t jobs = static_cast<uint64_t>(request.Jobs > 0 ? request.Jobs : Cores());
    std::vector<Worker> workers;
    std::map<uint64_t, std::string> waiting; // finished lines behind an unfinished run
    uint64_t started = 0, done = 0, printed = 0;
    bool failed = false;
    Progress progress(plan.Runs);

    // Each line goes out once every run before it has.
    const auto printReady = [&] {
        // If runs 2 and 1 finish before run 0, both wait here. When 0 arrives all three go out in
        // order, and each also becomes its row in the summary.
        for (auto next = waiting.begin(); next != waiting.end() && next->first == printed; next = waiting.erase(next)) {
            std::fputs(next->second.c_str(), stdout);
            summary.Add(RunAt(plan, printed), next->second);
            ++printed;
        }
        if (std::fflush(stdout) != 0 && !failed) {
            progress.Clear();
            std::fprintf(stderr, "questrel-sim: the lines cannot be written (%s)\n", std::strerror(errno));
            failed = true;
        }
    };
    const auto finish = [&](Worker& worker) {
        int status = 0;
        // Both pipes are closed by now, so the process has ended or is about to, and this wait
        // collects its status.
        while (waitpid(worker.Pid, &status, 0) < 0 && errno == EINTR) {}
        const std::string& line = worker.OutText;
        // The first newline must also be the last character, so an empty output, a missing newline
        // or a second line counts as a failed run.
        const bool oneLine = !line.empty() && line.find('\n') == line.size() - 1;
        const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && oneLine;
        // A Ctrl+C reaches the runs too; their end then says nothing about them.
        if (!ok && Stopping) return;
        // Messages from a run that succeeded are passed on as well, but only a failed one stops
        // the batch.
        if (!worker.ErrText.empty() || !ok) {
            progress.Clear();
            std::string said = worker.ErrText;
            while (!said.empty() && said.back() == '\n') said.pop_back();
            std::fprintf(stderr, "questrel-sim: the run with %s", Label(plan, worker.Job, " ", ", ").c_str());
            if (ok)
                std::fprintf(stderr, " says: %s\n", said.c_str());
            else if (WIFSIGNALED(status))
                std::fprintf(stderr, " was killed by signal %d%s%s\n", WTERMSIG(status), said.empty() ? "" : ": ",
                             said.c_str());
            else
                std::fprintf(stderr, " failed (exit %d)%s%s\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                             said.empty() ? "" : ": ", said.c_str());
        }
        if (!ok) {
            failed = true;
            return;
        }
        waiting[worker.Job.Index] = line;
        ++done;
        printReady();
        progress.Show(done);
    };

    while (!Stopping && !failed && (started < plan.Runs || !workers.empty())) {
        // Fills the free places, so that at most jobs processes run at once. Runs start in index
        // order, although they may finish in another.
        while (!Stopping && !failed && started < plan.Runs && workers.size() < jobs) {
            Worker worker;
            worker.Job = RunAt(plan, started);
            std::vector<std::string> args;
            args.push_back(request.Program);
            args.insert(args.end(), request.RunArgs.begin(), request.RunArgs.end());
            if (!plan.Loaded) args.insert(args.end(), {"--seed", std::to_string(worker.Job.Seed)});
            for (size_t i = 0; i < plan.Sweeps.size(); ++i)
                args.insert(args.end(), {"--" + plan.Sweeps[i].Name, *worker.Job.Values[i]});
            if (!request.SeriesDir.empty())
                args.insert(args.end(),
                            {"--series", request.SeriesDir + "/" + Label(plan, worker.Job, "", "_") + ".csv"});
            if (!Start(args, worker, error)) {
                progress.Clear();
                std::fprintf(stderr, "questrel-sim: %s\n", error.c_str());
                failed = true;
                break;
            }
            workers.push_back(std::move(worker));
            ++started;
        }
        if (Stopping || failed) break;

        // The wake pipe comes first and is skipped when reading below, because a byte in it only
        // has to end the wait. Streams already closed are left out.
        std::vector<pollfd> fds{{wake[0], POLLIN, 0}};
        for (const Worker& worker : workers) {
            if (worker.Out >= 0) fds.push_back({worker.Out, POLLIN, 0});
            if (worker.Err >= 0) fds.push_back({worker.Err, POLLIN, 0});
        }
        // The timeout of a second lets the progress line move on while no run says anything. After
        // EINTR the revents are still 0, so nothing is read in that round.
        if (poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) {
            progress.Clear();
            std::fprintf(stderr, "questrel-sim: cannot wait for the runs (%s)\n", std::strerror(errno));
            failed = true;
            break;
        }
        progress.Show(done);
        for (size_t f = 1; f < fds.size(); ++f) {
            // POLLHUP can come without POLLIN when a run closes its end, and it takes a read to
            // see the end of the stream and close our side.
            if (!(fds[f].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            for (Worker& worker : workers) {
                if (worker.Out == fds[f].fd) Drain(worker.Out, worker.OutText);
                if (worker.Err == fds[f].fd) Drain(worker.Err, worker.ErrText);
            }
        }
        for (auto worker = workers.begin(); worker != workers.end();) {
            // One stream may close well before the other, so the worker stays until both are at
            // their end and its texts are complete.
            if (worker->Out >= 0 || worker->Err >= 0) {
                ++worker;
                continue;
            }
            finish(*worker);
            worker = workers.erase(worker);
        }
    }

    const bool interrupted = Stopping;
    StopWorkers(workers);
    // The handlers go before the pipe they write to is closed. From here on another Ctrl+C ends
    // the batch in the usual way.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
    close(wake[0]);
    close(wake[1]);
    // What finished behind a run that did not is printed too, still in order.
    const bool complete = printed == plan.Runs;
    // Anything still waiting lies behind a gap in the indexes. The map is ordered by index, so the
    // lines keep their order around the gap.
    for (const auto& [index, line] : waiting) {
        std::fputs(line.c_str(), stdout);
        summary.Add(RunAt(plan, index), line);
    }
    std::fflush(stdout);
    progress.Clear();
    if (complete) {
        progress.Show(done, true);
    } else {
        std::fprintf(stderr, "questrel-sim: %s: %" PRIu64 " of %" PRIu64 " runs finished\n",
                     interrupted ? "interrupted" : "stopped", done, plan.Runs);
    }
    // The summary is put in place after a stopped batch too, with the rows of the runs that
    // finished. Failing to write it outranks the interruption in the exit code.
    if (!summary.Close(error)) {
        std::fprintf(stderr, "questrel-sim: %s\n", error.c_str());
        return 1;
    }
    // 130 is the shell's convention for a program ended by Ctrl+C, 128 plus signal 2. It is
    // returned for SIGTERM and SIGHUP as well.
    if (interrupted) return 130;
    return failed ? 1 : 0;
}
