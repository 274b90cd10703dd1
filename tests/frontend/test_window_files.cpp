// World files in the real window: saved, the window closed, opened in a new one and run on, a
// world goes as a headless load of the same file does; a castle keeps its bricks and colours; a
// bad file leaves the running world and names itself; autosaves keep the newest three; the
// window's journal replays headless through a tick where things left the world.

#include "ShownWindow.h"
#include "frontend/fEnvironment.h"
#include "frontend/fMirror.h"
#include "frontend/fPrompts.h"
#include "frontend/fToolbar.h"
#include "world/cAIWorld.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

namespace {

QString Hex(uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return QString::fromLatin1(text);
}

TToolbars& ToolbarsOf(TfmEnvironment& window) { return *window.findChild<TToolbars*>("Toolbars"); }

void Steps(TfmEnvironment& window, int count)
{
    for (int i = 0; i < count; ++i)
        window.FrameStep();
}

using Look = std::tuple<int32_t, float, float, float, std::string>;
// Every brick's look by id: its colours' red, green and blue emission and its material.
std::map<int32_t, Look> BrickLooks(TfmEnvironment& window)
{
    std::map<int32_t, Look> looks;
    const TCrossoverList& mirrors = window.Mirror().Crossovers;
    for (const TAppearance& a : window.Mirror().Appearances())
        for (int32_t i = 0; i < mirrors.Count(); ++i)
            if (mirrors.Crossover(i)->Thing && mirrors.Crossover(i)->Thing->Id == a.Id &&
                mirrors.Crossover(i)->Thing->Kind == tkBrick)
                looks[a.Id] = {a.Id, a.Colour.Emission.r, a.Colour.Emission.g, a.Colour.Emission.b, a.Material};
    return looks;
}

} // namespace

class TWindowFiles : public QObject {
    Q_OBJECT
private:
    QTemporaryDir Folder;
    QString At(const char* name) const { return QDir(Folder.path()).filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase()
    {
        QVERIFY(Folder.isValid());
        // Autosaves of these tests go to a folder of their own.
        qputenv("XDG_STATE_HOME", QDir(Folder.path()).filePath("state").toLocal8Bit());
    }
    void cleanup() { Prompts() = TPrompts::Defaults(); }

    void fileMenuOpensAndSavesBeforeExit()
    {
        auto window = ShowWindow();
        QVERIFY(window);
        QStringList entries;
        for (QAction* a : window->File1->actions())
            if (!a->isSeparator())
                entries << a->text().remove('&');
        QVERIFY2(entries.indexOf("Open World...") >= 0 && entries.indexOf("Open World...") < entries.indexOf("Exit"),
                 qPrintable(entries.join(", ")));
        QVERIFY(entries.indexOf("Save World...") >= 0 && entries.indexOf("Save World...") < entries.indexOf("Exit"));
        QCOMPARE(window->OpenWorld1->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(window->SaveWorld1->shortcut(), QKeySequence(QKeySequence::Save));
    }

    void savedWorldOpensInANewWindowAndRunsOnAsAHeadlessLoad()
    {
        const QString file = At("played.qworld");
        uint64_t saved = 0;
        std::vector<TAppearance> looks;
        {
            auto window = ShowWindow();
            QVERIFY(window);
            window->StopTime();
            TToolbars& bars = ToolbarsOf(*window);
            Steps(*window, 30);
            bars.tbNewBall->click();
            bars.tbApple->click();
            bars.tbTree->click();
            Steps(*window, 40);
            // One ball made just before the save: it waits for its mirror, which draws then.
            bars.tbNewBall->click();
            // Through the menu entry, the dialog answered with a name that lacks the ending.
            Prompts().SaveWorldName = [&](QWidget*, const QString&) { return At("played"); };
            window->SaveWorld1->trigger();
            QVERIFY(QFile::exists(file));
            QVERIFY(window->windowTitle().contains("played.qworld"));
            saved = WorldHash();
            looks = window->Mirror().Appearances();
        }
        auto window = ShowWindow();
        QVERIFY(window);
        window->StopTime();
        QString reason;
        QVERIFY2(window->OpenWorldFile(file, reason), qPrintable(reason));
        QCOMPARE(Hex(WorldHash()), Hex(saved));
        const std::vector<TAppearance> again = window->Mirror().Appearances();
        QCOMPARE(again.size(), looks.size());
        for (size_t i = 0; i < looks.size(); ++i) {
            QCOMPARE(again[i].Id, looks[i].Id);
            QCOMPARE(again[i].Material, looks[i].Material);
            QCOMPARE(again[i].Roll, looks[i].Roll);
        }
        Steps(*window, 300);
        const QString inWindow = Hex(WorldHash());

        QProcess sim;
        sim.start(QCoreApplication::applicationDirPath() + "/questrel-sim",
                  {"--load", file, "--ticks", "300", "--mirror-draws"});
        QVERIFY(sim.waitForFinished(60000));
        const QString line = QString::fromUtf8(sim.readAllStandardOutput());
        QVERIFY2(line.contains("\"hash\":\"" + inWindow + "\""), qPrintable(line + " vs " + inWindow));
    }

    // The digest at a tick where things left the world: the window takes it as the replay does,
    // once the departed are freed.
    void journalReplaysThroughATickWhereThingsLeave()
    {
        auto window = ShowWindow();
        QVERIFY(window);
        window->StopTime();
        Steps(*window, 99 - window->reality->TickCount);
        QCOMPARE(window->reality->TickCount, 99);
        // Clearing runs a frame over the removed things, to tick 100 and its digest.
        ToolbarsOf(*window).miClearEverything->trigger();
        Steps(*window, 5);
        const QString file = At("leaving.qjournal");
        QString reason;
        QVERIFY2(window->SaveJournalFile(file, reason), qPrintable(reason));
        QProcess sim;
        sim.start(QCoreApplication::applicationDirPath() + "/questrel-sim", {"--replay", file});
        QVERIFY(sim.waitForFinished(60000));
        const QString line = QString::fromUtf8(sim.readAllStandardOutput() + sim.readAllStandardError());
        QVERIFY2(line.contains("\"replay\":{\"checks\":1,\"first_mismatch\":null}"), qPrintable(line));
    }

    // A file written headless has no window's part: its things are mirrored plainly, still
    // without a draw, and the window runs on as the simulator does.
    void headlessFileOpensWithoutDrawsAndRunsAsTheSimulator()
    {
        const QString file = At("headless.qworld");
        const QString sim = QCoreApplication::applicationDirPath() + "/questrel-sim";
        QCOMPARE(QProcess::execute(sim, {"--full", "--seed", "3", "--ticks", "100", "--save", file}), 0);
        auto window = ShowWindow();
        QVERIFY(window);
        window->StopTime();
        QString reason;
        QVERIFY2(window->OpenWorldFile(file, reason), qPrintable(reason));
        QVERIFY(window->Mirror().Crossovers.Count() > 500);
        Steps(*window, 100);
        QProcess run;
        run.start(sim, {"--load", file, "--ticks", "100", "--mirror-draws"});
        QVERIFY(run.waitForFinished(60000));
        const QString line = QString::fromUtf8(run.readAllStandardOutput());
        QVERIFY2(line.contains("\"hash\":\"" + Hex(WorldHash()) + "\""), qPrintable(line));
    }

    // Opening a world in a window that has long run another leaves nothing of the old one: the
    // opened world runs on exactly as the simulator runs it from the same file.
    void fileOpenedInAUsedWindowRunsAsTheSimulator()
    {
        const QString file = At("opened-late.qworld");
        const QString sim = QCoreApplication::applicationDirPath() + "/questrel-sim";
        QCOMPARE(QProcess::execute(sim, {"--full", "--seed", "5", "--ticks", "50", "--save", file}), 0);
        auto window = ShowWindow();
        QVERIFY(window);
        window->StopTime();
        BuildFullWorld(*window->reality, 31);
        Steps(*window, 1500);
        QString reason;
        QVERIFY2(window->OpenWorldFile(file, reason), qPrintable(reason));
        Steps(*window, 300);
        QProcess run;
        run.start(sim, {"--load", file, "--ticks", "300", "--mirror-draws"});
        QVERIFY(run.waitForFinished(60000));
        const QString line = QString::fromUtf8(run.readAllStandardOutput());
        QVERIFY2(line.contains("\"hash\":\"" + Hex(WorldHash()) + "\""), qPrintable(line));
    }

    void castleFromTheToolbarKeepsItsBricksAndColours()
    {
        const QString file = At("castle.qworld");
        std::map<int32_t, Look> bricks;
        uint64_t saved = 0;
        {
            auto window = ShowWindow();
            QVERIFY(window);
            window->StopTime();
            TToolbars& bars = ToolbarsOf(*window);
            bars.cbTextured->setChecked(false);
            bars.tbCastle->click();
            Steps(*window, 5);
            bricks = BrickLooks(*window);
            QVERIFY(bricks.size() > 20);
            QString reason;
            QVERIFY2(window->SaveWorldFile(file, reason), qPrintable(reason));
            saved = WorldHash();
        }
        auto window = ShowWindow();
        QVERIFY(window);
        window->StopTime();
        QString reason;
        QVERIFY2(window->OpenWorldFile(file, reason), qPrintable(reason));
        QCOMPARE(Hex(WorldHash()), Hex(saved));
        QVERIFY(BrickLooks(*window) == bricks);
        QVERIFY(!ToolbarsOf(*window).cbTextured->isChecked());
    }

    void badFileIsNamedWithItsLineAndTheWorldRunsOn()
    {
        const QString file = At("bad.qworld");
        {
            QFile bad(file);
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("questrel-world 1\ntick x\n");
        }
        auto window = ShowWindow();
        QVERIFY(window);
        window->StopTime();
        Steps(*window, 10);
        const int32_t ticks = window->reality->TickCount;
        const uint64_t before = WorldHash();
        const int mirrors = window->Mirror().Crossovers.Count();
        QString warned;
        Prompts().OpenWorldName = [&](QWidget*, const QString&) { return file; };
        Prompts().Warning = [&](QWidget*, const QString& text) { warned = text; };
        window->OpenWorld1->trigger();
        QVERIFY2(warned.contains(file + ": line 2: 'x' is not a whole number"), qPrintable(warned));
        QCOMPARE(Hex(WorldHash()), Hex(before));
        QCOMPARE(window->Mirror().Crossovers.Count(), mirrors);
        Steps(*window, 10);
        QCOMPARE(window->reality->TickCount, ticks + 10);
    }

    void autosavesKeepTheNewestThreeAndAreOfferedAfterAnUncleanEnd()
    {
        QDir(TfmEnvironment::AutosaveFolder()).removeRecursively();
        uint64_t newest = 0;
        int32_t newestTick = 0;
        {
            auto window = ShowWindow();
            QVERIFY(window);
            window->StopTime();
            for (int i = 0; i < 4; ++i) {
                Steps(*window, 5);
                QString reason;
                QVERIFY2(window->Autosave(reason), qPrintable(reason));
                QTest::qWait(2);
            }
            newest = WorldHash();
            newestTick = window->reality->TickCount;
        }
        QDir folder(TfmEnvironment::AutosaveFolder());
        QCOMPARE(folder.entryList({"autosave-*.qworld"}, QDir::Files).size(), 3);
        // A run that never came to its end leaves its mark behind.
        {
            QFile mark(folder.filePath("running"));
            QVERIFY(mark.open(QIODevice::WriteOnly));
        }
        auto window = ShowWindow();
        QVERIFY(window);
        window->StopTime();
        QString asked;
        Prompts().Confirm = [&](QWidget*, const QString& question) {
            asked = question;
            return true;
        };
        window->StartAutosave();
        QVERIFY(asked.contains("did not end cleanly"));
        QCOMPARE(Hex(WorldHash()), Hex(newest));
        QCOMPARE(window->reality->TickCount, newestTick);
        // A clean end saves once more and takes the mark away.
        window.reset();
        QVERIFY(!QFile::exists(folder.filePath("running")));
        QCOMPARE(folder.entryList({"autosave-*.qworld"}, QDir::Files).size(), 3);
    }
};

QTEST_MAIN(TWindowFiles)
#include "test_window_files.moc"
