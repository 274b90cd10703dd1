// Index: the window's side as text (writing, reading) - the window's world files (save, open,
// the menu entries) - autosaves.

#include "frontend/fWorldFile.h"

#include "frontend/fAssets.h"
#include "frontend/fEnvironment.h"
#include "frontend/fPrompts.h"
#include "frontend/fSaveText.h"
#include "world/cAIDynamicWorld.h"
#include "world/cAIWorldFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStatusBar>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "world/cAIWorld.h"

namespace {

// Upper bound for the "mirrors" count that ReadWindowSide accepts: 65536 is read, 65537 is refused
// before a single "look" line is taken.
constexpr int32_t MostThings = 65536;

// Appends a space, then the value, so that calls chain after an entry's word. Nine significant
// digits are enough for a float to come back exactly, and text of that length fits well within 32
// characters.
void Real(std::string& out, float value)
{
    char text[32];
    std::snprintf(text, sizeof text, " %.9g", static_cast<double>(value));
    out += text;
}

// Takes bools as well: they convert to 0 or 1, the two values Reader::Bool accepts.
void Int(std::string& out, int64_t value)
{
    out += ' ';
    out += std::to_string(value);
}

// Writes a whole line, word and newline included. The order X, Y, H, Direction is the one
// Reader::Place reads by index.
void Place(std::string& out, const char* word, const TPlaceSide& p)
{
    out += word;
    Real(out, p.X);
    Real(out, p.Y);
    Real(out, p.H);
    Real(out, p.Direction);
    out += '\n';
}

void Colour(std::string& out, const glm::vec4& c)
{
    for (int i = 0; i < 4; ++i)
        Real(out, c[i]);
}

// Walks the text one line at a time. Entry takes the next line, checks its word and splits the
// rest into Values; Int, Bool, Real and Colour then convert single values by index. Values are
// views into Text, so the text must outlive the reader, and they hold only until the next Entry.
class Reader {
public:
    Reader(std::string_view text, int32_t firstLine) : Text(text), Line(firstLine - 1) {}

    std::string Error;
    std::vector<std::string_view> Values;

    // Keeps only the first message, the one nearest the cause, and returns false so that a check
    // can fail and report in one statement.
    bool Fail(const std::string& what)
    {
        if (Error.empty())
            Error = "line " + std::to_string(Line) + ": " + what;
        return false;
    }

    // Takes the next line, which must begin with word and carry least to most values. False leaves
    // the reason in Error.
    bool Entry(const char* word, int32_t least, int32_t most)
    {
        // A line counts only with its newline, so text cut off in the middle of a line is reported
        // as ended, under the number of the line that should have come.
        if (Pos >= Text.size() || Text.find('\n', Pos) == std::string_view::npos) {
            Line += 1;
            return Fail("the window's part ends where '" + std::string(word) + "' should follow");
        }
        const size_t end = Text.find('\n', Pos);
        std::string_view line = Text.substr(Pos, end - Pos);
        // Files with Windows line ends read the same; otherwise the last value of each line would
        // carry a stray '\r' and fail to convert.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        Pos = end + 1;
        Line += 1;
        Values.clear();
        // Splits at spaces, a run of them counting as one: "camera 0 16 10 2.5" becomes the word
        // and four values.
        for (size_t at = 0; at < line.size();) {
            while (at < line.size() && line[at] == ' ')
                ++at;
            if (at >= line.size())
                break;
            size_t stop = line.find(' ', at);
            if (stop == std::string_view::npos)
                stop = line.size();
            Values.push_back(line.substr(at, stop - at));
            at = stop;
        }
        // The line is quoted up to 40 characters, which keeps the message short when the text is
        // not a window's part at all.
        if (Values.empty() || Values[0] != word)
            return Fail("expected '" + std::string(word) + "', found '" + std::string(line.substr(0, 40)) + "'");
        // With the word gone, index 0 is the entry's first value, as the callers count.
        Values.erase(Values.begin());
        const auto n = static_cast<int32_t>(Values.size());
        if (n < least || n > most)
            return Fail("'" + std::string(word) + "' takes " + std::to_string(least) + " values, found " + std::to_string(n));
        return true;
    }

    // Reads value i, which must exist: the least count given to Entry is what guarantees that.
    // value is left alone on failure.
    bool Int(size_t i, int32_t& value, int32_t low, int32_t high)
    {
        const std::string_view v = Values[i];
        // Parsed in 64 bits so that 3000000000 is reported as out of range instead of overflowing
        // an int32_t. Comparing end with the end of the view refuses trailing characters, as in
        // "12x".
        int64_t parsed = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
        if (ec != std::errc() || end != v.data() + v.size())
            return Fail("'" + std::string(v) + "' is not a whole number");
        if (parsed < low || parsed > high)
            return Fail(std::string(v) + " is out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")");
        value = static_cast<int32_t>(parsed);
        return true;
    }

    bool Bool(size_t i, bool& value)
    {
        int32_t n = 0;
        if (!Int(i, n, 0, 1))
            return false;
        value = n == 1;
        return true;
    }

    bool Real(size_t i, float& value)
    {
        // strtof needs a terminated string, which a view into the middle of the text is not, hence
        // the copy.
        const std::string v(Values[i]);
        char* end = nullptr;
        const float parsed = std::strtof(v.c_str(), &end);
        if (end == v.c_str() || *end != '\0')
            return Fail("'" + v + "' is not a number");
        // strtof accepts "nan" and "inf", and turns an overflow such as 1e999 into infinity; all
        // three are refused here.
        if (!std::isfinite(parsed))
            return Fail("'" + v + "' is not a finite number");
        value = parsed;
        return true;
    }

    bool Place(const char* word, TPlaceSide& p)
    {
        return Entry(word, 4, 4) && Real(0, p.X) && Real(1, p.Y) && Real(2, p.H) && Real(3, p.Direction);
    }

    bool Colour(size_t first, glm::vec4& c)
    {
        for (int i = 0; i < 4; ++i)
            if (!Real(first + static_cast<size_t>(i), c[i]))
                return false;
        return true;
    }

private:
    std::string_view Text;
    size_t Pos = 0;
    int32_t Line;
};

} // namespace

// The entries and their values must stay in the order ReadWindowSide asks for them, since it looks
// for each word at its place and skips nothing. A change to the form has to be made in both.
std::string WriteWindowSide(const TWindowSide& side)
{
    std::string out = "window 1\ncamera";
    Int(out, side.CameraMode == TCameraMode::Free ? 1 : 0);
    Real(out, side.CameraLag);
    Real(out, side.FollowDistance);
    Real(out, side.FollowHeight);
    out += '\n';
    Place(out, "position", side.CameraPosition);
    Place(out, "goal", side.CameraGoal);
    Place(out, "focus", side.CameraFocus);
    out += "target";
    Int(out, side.CameraTargetId);
    out += "\nfollow";
    Int(out, side.FollowId);
    out += "\nboxes";
    Int(out, side.Textured);
    Int(out, side.Football);
    Int(out, side.ShoulderCam);
    out += "\ncastle";
    Int(out, side.CastleSize);
    Int(out, side.CastleHeight);
    out += "\ngravity";
    Int(out, side.Gravity);
    out += "\nmirrors";
    Int(out, static_cast<int64_t>(side.Mirrors.size()));
    out += '\n';
    // A look line has 17 values: id, state, roll, pitch and the coloured flag, then three colours
    // of four. The material is an 18th, left out when empty, and the reader tells the two cases
    // apart by the count.
    for (const TAppearance& look : side.Mirrors) {
        out += "look";
        Int(out, look.Id);
        Int(out, look.State);
        Real(out, look.Roll);
        Real(out, look.Pitch);
        Int(out, look.Coloured);
        Colour(out, look.Colour.Emission);
        Colour(out, look.Colour.Ambient);
        Colour(out, look.Colour.Diffuse);
        if (!look.Material.empty()) {
            out += ' ';
            out += look.Material;
        }
        out += '\n';
    }
    out += "end\n";
    return out;
}

// Reads into a local side and copies it out only after "end" was found, so on failure the caller's
// side is unchanged.
bool ReadWindowSide(std::string_view text, int32_t firstLine, const AIThingList& things, TWindowSide& side,
                    std::string& reason)
{
    if (text.empty())
        return true;
    std::unordered_set<int32_t> ids;
    for (int32_t i = 0; i < things.Count(); ++i)
        ids.insert(things.Thing(i)->Id);
    Reader r(text, firstLine);
    TWindowSide s;
    int32_t version = 0, mode = 0, count = 0;
    // Each Entry has to come before the reads of its values, as those look at the line taken last.
    // The && chain stops at the first failure, so no value is read from a line that did not pass.
    bool ok = r.Entry("window", 1, 1) && r.Int(0, version, 1, 1) && r.Entry("camera", 4, 4) && r.Int(0, mode, 0, 1) &&
              r.Real(1, s.CameraLag) && r.Real(2, s.FollowDistance) && r.Real(3, s.FollowHeight) &&
              r.Place("position", s.CameraPosition) && r.Place("goal", s.CameraGoal) && r.Place("focus", s.CameraFocus) &&
              r.Entry("target", 1, 1) && r.Int(0, s.CameraTargetId, -1, INT32_MAX) &&
              r.Entry("follow", 1, 1) && r.Int(0, s.FollowId, -1, INT32_MAX) &&
              r.Entry("boxes", 3, 3) && r.Bool(0, s.Textured) && r.Bool(1, s.Football) && r.Bool(2, s.ShoulderCam) &&
              r.Entry("castle", 2, 2) && r.Int(0, s.CastleSize, 2, 15) && r.Int(1, s.CastleHeight, 1, 8) &&
              r.Entry("gravity", 1, 1) && r.Int(0, s.Gravity, 0, 100) && r.Entry("mirrors", 1, 1) &&
              r.Int(0, count, 0, MostThings);
    s.CameraMode = mode == 1 ? TCameraMode::Free : TCameraMode::Follow;
    for (int32_t i = 0; ok && i < count; ++i) {
        TAppearance look;
        ok = r.Entry("look", 17, 18) && r.Int(0, look.Id, 1, INT32_MAX) && r.Int(1, look.State, INT32_MIN, INT32_MAX) && r.Real(2, look.Roll) && r.Real(3, look.Pitch) &&
             r.Bool(4, look.Coloured) && r.Colour(5, look.Colour.Emission) && r.Colour(9, look.Colour.Ambient) &&
             r.Colour(13, look.Colour.Diffuse);
        if (ok && r.Values.size() == 18)
            look.Material = std::string(r.Values[17]);
        // A look for a thing that is gone is still read and checked, then dropped, which keeps the
        // reader in step with the count in "mirrors".
        if (ids.count(look.Id))
            s.Mirrors.push_back(look);
    }
    // The world may have run on headless since the window wrote its part: what names a thing
    // that has gone since is let go.
    if (!ids.count(s.CameraTargetId))
        s.CameraTargetId = -1;
    if (!ids.count(s.FollowId))
        s.FollowId = -1;
    ok = ok && r.Entry("end", 0, 0);
    if (!ok) {
        reason = r.Error;
        return false;
    }
    side = s;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The window's world files

namespace {

// 256 MiB. OpenWorldFile compares the file's size with it before reading, so a larger file is
// never loaded into memory.
constexpr qint64 LargestWorldFile = 256 * 1024 * 1024;
constexpr int AutosaveMinutes = 5;
constexpr int AutosavesKept = 3;

TPlaceSide PlaceOf(const AIPosition& p) { return {p.X, p.Y, p.H, p.Direction}; }

void SetPlace(AIPosition& p, const TPlaceSide& side)
{
    p.X = side.X;
    p.Y = side.Y;
    p.H = side.H;
    p.Direction = side.Direction;
}

// A thing that the window may hold a link to: one of Present, still in the world.
AIThing* StayingThing(const AIThingList& things, int32_t id)
{
    if (id < 0)
        return nullptr;
    for (int32_t i = 0; i < things.Present->Count(); ++i) {
        AIThing* t = things.Present->Thing(i);
        if (t->Id == id)
            return t->InWorld ? t : nullptr;
    }
    return nullptr;
}

} // namespace

// Gathers the world's side and the window's, turns both into one text, and hands that to
// SaveTextFile in a single call. The ids keep their default of -1 when the camera has no target or
// the follow link names nothing.
bool TfmEnvironment::SaveWorldFile(const QString& path, QString& reason)
{
    AIWorldSide world;
    world.UserBot = UserControl->UserBot();
    world.GlobalBot = UserControl->GlobalBot();
    world.BotControl = UserControl->BotControl();
    TWindowSide side;
    side.CameraPosition = PlaceOf(*CameraPosition);
    side.CameraGoal = PlaceOf(*CameraGoal);
    side.CameraFocus = PlaceOf(*CameraFocus);
    if (TCrossover* target = SceneMirror->CameraTarget; target && target->Thing)
        side.CameraTargetId = target->Thing->Id;
    if (AIThing* followed = FollowLink->TargetThing())
        side.FollowId = followed->Id;
    side.Textured = SceneMirror->Textured;
    side.Mirrors = SceneMirror->Appearances();
    // Runs last, before any text is made, so that what it fills in goes into the file.
    if (SaveSteering)
        SaveSteering(side, world);
    const std::string text = WorldText(*reality, world) + WriteWindowSide(side);

    if (!SaveTextFile(path, text, reason)) {
        reason = path + ": " + reason;
        return false;
    }
    return true;
}

// Works in two halves: the file is read and both its parts parsed into locals, then the live world
// is exchanged. Each failure returns in the first half, so a bad file leaves the running world as
// it was.
bool TfmEnvironment::OpenWorldFile(const QString& path, QString& reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = path + ": " + file.errorString();
        return false;
    }
    if (file.size() > LargestWorldFile) {
        reason = path + ": too large for a world file";
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll cannot report a failure itself and may return only part of the file, so the error is
    // asked for separately.
    if (file.error() != QFileDevice::NoError) {
        reason = path + ": " + file.errorString();
        return false;
    }
    AIWorldRead read;
    std::string why;
    if (!ReadWorld(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), read, why)) {
        reason = path + ": " + QString::fromStdString(why);
        return false;
    }
    TWindowSide side;
    // A file without a window part leaves side as it is, so the present setting is put in first
    // and survives such a file.
    side.Textured = SceneMirror->Textured;
    if (!ReadWindowSide(read.Rest, read.RestLine, *read.Reality->Environment->ThingList, side, why)) {
        reason = path + ": " + QString::fromStdString(why);
        return false;
    }

    // From here nothing can fail: the old world's mirrors and links go, the new world comes in.
    const bool running = RealityClock->isActive();
    RealityClock->stop();
    WindowAssets->SoundPool.ClearAll();
    // The mirrors point at things of the old world, so they are cleared before ReplaceWorld takes
    // it away.
    SceneMirror->ClearMirrors();
    ReplaceWorld(*reality, read);
    // Both the environment pointer and the follow link belong to the replaced world and are taken
    // anew. UserControl must be rebound to the new environment before its bots are set.
    environment = reality->Environment.get();
    AIThingList& things = *environment->ThingList;
    FollowLink = environment->Links->NewLink();
    UserControl->Rebind(*environment);
    UserControl->SetUserBot(read.Side.UserBot);
    UserControl->SetBotControl(read.Side.BotControl);
    if (read.Side.GlobalBot)
        UserControl->SetGlobalBot(read.Side.GlobalBot);
    // Stricter than the check in ReadWindowSide, which asks only that the id is in the list: a
    // link is made only to a thing present and still in the world.
    if (AIThing* followed = StayingThing(things, side.FollowId))
        FollowLink->LinkTo(followed);
    SetPlace(*CameraPosition, side.CameraPosition);
    SetPlace(*CameraGoal, side.CameraGoal);
    SetPlace(*CameraFocus, side.CameraFocus);

    SceneMirror->Textured = side.Textured;
    SceneMirror->MirrorOpenedWorld(things, side.Mirrors);
    // The mirrors were just made afresh, so the camera's target is found again by its thing's id.
    for (int32_t i = 0; i < SceneMirror->Crossovers.Count(); ++i) {
        TCrossover* mirror = SceneMirror->Crossovers.Crossover(i);
        if (mirror->Thing && mirror->Thing->Id == side.CameraTargetId)
            SceneMirror->CameraTarget = mirror;
    }
    if (RestoreSteering)
        RestoreSteering(side, read.Side);
    SeedKnown = false;
    emit WorldReplaced();
    UpdateClockControls();
    // The clock starts again only if it ran before the opening and the opened world flows; a
    // paused window stays paused.
    if (running && reality->IsFlowing()) {
        RealityClock->start();
        UpdateClockControls();
    }
    return true;
}

void TfmEnvironment::NameWorldFile(const QString& path)
{
    // The plain title is kept at the first call, so names replace each other instead of piling up:
    // "a.qworld - Title" becomes "b.qworld - Title". An empty path brings the plain title back.
    if (TitleBase.isEmpty())
        TitleBase = windowTitle();
    WorldFileName = path;
    setWindowTitle(path.isEmpty() ? TitleBase : QFileInfo(path).fileName() + " - " + TitleBase);
}

void TfmEnvironment::OpenWorld1Click()
{
    const QString path = Prompts().OpenWorldName(this, WorldFileName.isEmpty() ? QDir::homePath() : WorldFileName);
    if (path.isEmpty())
        return;
    QString reason;
    if (!OpenWorldFile(path, reason)) {
        Prompts().Warning(this, "The world could not be opened.\n" + reason);
        return;
    }
    NameWorldFile(path);
    StatusPanel->setText("Opened " + path);
    FocusView();
}

void TfmEnvironment::SaveWorld1Click()
{
    QString path = Prompts().SaveWorldName(this, WorldFileName.isEmpty() ? QDir::homePath() + "/world.qworld" : WorldFileName);
    if (path.isEmpty())
        return;
    // A world file always carries its ending, whatever the dialog let through.
    if (!path.endsWith(".qworld"))
        path += ".qworld";
    QString reason;
    if (!SaveWorldFile(path, reason)) {
        Prompts().Warning(this, "The world could not be saved.\n" + reason);
        return;
    }
    NameWorldFile(path);
    StatusPanel->setText("Saved " + path);
    FocusView();
}

void TfmEnvironment::OpenAutosave1Click()
{
    const QString path = NewestAutosave();
    // Stands as the message when there is no autosave, since OpenWorldFile is then not called;
    // otherwise a failed opening replaces it with its own.
    QString reason = AutosaveFolder() + ": no autosave yet";
    if (path.isEmpty() || !OpenWorldFile(path, reason)) {
        Prompts().Warning(this, "The autosave could not be opened.\n" + reason);
        return;
    }
    // The world is no longer the file named before, and Save World should not offer to overwrite it.
    NameWorldFile(QString());
    StatusPanel->setText("Opened the autosave " + path);
    FocusView();
}

// ---------------------------------------------------------------------------------------------
// Autosaves: autosave-<when>.qworld in the state folder, the newest three kept; "running" marks
// a run that has not ended yet.

QString TfmEnvironment::AutosaveFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The folder must be absolute to count; else the default stands.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + "/.local/state";
    return state + "/questrel";
}

// Goes by the name, not the file's time: the names hold the time with the largest unit first, so
// reversed name order puts the newest in front. Empty when there is none.
QString TfmEnvironment::NewestAutosave()
{
    const QStringList names =
        QDir(AutosaveFolder()).entryList({"autosave-*.qworld"}, QDir::Files, QDir::Name | QDir::Reversed);
    return names.isEmpty() ? QString() : QDir(AutosaveFolder()).filePath(names.first());
}

// Older autosaves are removed only after the new one is written, so a failed save costs none of
// them.
bool TfmEnvironment::Autosave(QString& reason)
{
    QDir folder(AutosaveFolder());
    if (!folder.mkpath(".")) {
        reason = folder.path() + ": cannot be made";
        return false;
    }
    // Named by the time to the millisecond, so that the names sort as the saves were made.
    const QString name = "autosave-" + QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss-zzz") + ".qworld";
    if (!SaveWorldFile(folder.filePath(name), reason))
        return false;
    const QStringList names = folder.entryList({"autosave-*.qworld"}, QDir::Files, QDir::Name | QDir::Reversed);
    // The list is newest first, so with four files only index 3, the oldest, is removed.
    for (int i = AutosavesKept; i < names.size(); ++i)
        folder.remove(names[i]);
    return true;
}

// Looks for the marker of an earlier run, offers a restore, then sets its own marker and starts
// the timer. The marker must be looked for before it is written, or each start would seem to
// follow an unclean end.
void TfmEnvironment::StartAutosave()
{
    if (AutosaveClock)
        return;
    const QString marker = QDir(AutosaveFolder()).filePath("running");
    const QString newest = NewestAutosave();
    if (QFile::exists(marker) && !newest.isEmpty() &&
        Prompts().Confirm(this, "Questrel did not end cleanly last time. Restore the world autosaved at " +
                                    QFileInfo(newest).lastModified().toString("yyyy-MM-dd hh:mm") + "?")) {
        QString reason;
        if (!OpenWorldFile(newest, reason))
            Prompts().Warning(this, "The autosave could not be opened.\n" + reason);
    }
    QDir().mkpath(AutosaveFolder());
    QFile running(marker);
    if (running.open(QIODevice::WriteOnly))
        running.write(QByteArray::number(QCoreApplication::applicationPid()));
    AutosaveClock = new QTimer(this);
    // In milliseconds: 5 * 60 * 1000 = 300000.
    AutosaveClock->setInterval(AutosaveMinutes * 60 * 1000);
    connect(AutosaveClock, &QTimer::timeout, this, [this] {
        QString reason;
        if (!Autosave(reason))
            StatusPanel->setText("Autosave failed: " + reason);
    });
    AutosaveClock->start();
    // The last autosave, and the mark of a clean end, come with the shut-down.
    connect(this, &TfmEnvironment::ShuttingDown, this, [this, marker] {
        QString reason;
        if (Autosave(reason))
            QFile::remove(marker);
    });
}
