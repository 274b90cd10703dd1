// Looking into the running world from the real window: clicking things, the inspector, the
// plots' numbers against questrel-sim, and that looking changes nothing.

#include "ShownWindow.h"
#include "frontend/fCrossover.h"
#include "frontend/fLooking.h"
#include "frontend/fMirror.h"
#include "frontend/fPicking.h"
#include "frontend/fPrompts.h"
#include "scene/SceneObject.h"
#include "world/cAIWorld.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <glm/mat4x4.hpp>

#include <memory>

namespace {

TLooking* LookingOf(TfmEnvironment& w) { return w.findChild<TLooking*>(QStringLiteral("Looking")); }

/// The window in ticking mode with the clock stopped and the camera held where the test puts it.
std::unique_ptr<TfmEnvironment> StillWindow()
{
    auto w = ShowWindow();
    if (!w)
        return nullptr;
    QTest::mouseClick(w->btnStop, Qt::LeftButton);
    QTest::mouseClick(w->radTicking, Qt::LeftButton);
    return w;
}

/// The view's pixel where the middle of the thing's box shows.
QPoint PixelOf(TfmEnvironment& w, const AIThing& thing)
{
    glm::vec3 low, high;
    ShownBox(thing, low, high);
    const glm::vec3 middle = (low + high) * 0.5f;
    const TCamera& camera = *w.Mirror().GLCamera;
    const float width = static_cast<float>(w.View->width());
    const float height = static_cast<float>(w.View->height());
    const glm::vec4 clip = camera.ProjectionMatrix(width / height) * camera.ViewMatrix() *
                           glm::vec4(middle.x, middle.z, middle.y, 1);
    return {static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * width),
            static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * height)};
}

/// Prompts that answer without a person, put back when the test ends.
struct TAnswers {
    TAnswers() { Prompts() = TPrompts::Defaults(); }
    ~TAnswers() { Prompts() = TPrompts::Defaults(); }
    QStringList Warnings;
    void Answer(const QString& text, const QString& file)
    {
        Prompts().AskText = [text](QWidget*, const QString&, QString& answer) {
            answer = text;
            return true;
        };
        Prompts().SaveCsvFileName = [file](QWidget*, const QString&) { return file; };
        Prompts().Confirm = [](QWidget*, const QString&) { return true; };
        Prompts().Warning = [this](QWidget*, const QString& message) { Warnings << message; };
    }
};

} // namespace

class TestLooking : public QObject {
    Q_OBJECT
private slots:
    void clicksSelectTheThingUnderTheCursor();
    void theInspectorFollowsABotsPlanThroughAGoal();
    void exportedSeriesEqualTheSimulatorsForTheSameSeed();
    void docksOpenOrClosedGiveTheSameWorld();
    void aNewWorldForgetsTheOldOne();
};

void TestLooking::clicksSelectTheThingUnderTheCursor()
{
    auto w = StillWindow();
    QVERIFY(w);
    TLooking* looking = LookingOf(*w);
    QVERIFY(looking);
    w->UpdateCamera = [] {};
    AIThingList& things = *w->environment->ThingList;
    AIThing* bird = things.CreateThing(tkBird);
    AIThing* brick = things.CreateThing(tkBrick);
    QVERIFY(bird && brick);
    QTest::mouseClick(w->btnGo, Qt::LeftButton);  // mirrors the new things

    // Three things well apart on open land, seen from above and to the south.
    AIThing* bot = w->UserBot();
    QVERIFY(bot);
    const struct {
        AIThing* Thing;
        float X, Y, H;
    } places[] = {{bot, -8, 0, 0}, {bird, 0, 0, 4}, {brick, 8, 0, 0}};
    for (const auto& p : places) {
        p.Thing->Position->SetLocation(p.X, p.Y, p.H);
        p.Thing->Position->Velocity->Clear();
    }
    if (AIThing* ball = things.Present->FirstOfKind(tkBall))
        ball->Position->SetLocation(60, 60, 0);
    w->Mirror().UpdateMirrors();
    TSceneMirror& m = w->Mirror();
    m.GLCamera->Position = {0, 20, -30};
    m.FocusCube->Position = {0, 1, 0};
    m.GLCamera->TargetObject.Set(m.FocusCube.get());
    w->View->RenderNow();

    const struct {
        AIThing* Thing;
        const char* Kind;
    } rows[] = {{bot, "questrelbot"}, {bird, "bird"}, {brick, "brick"}};
    for (const auto& row : rows) {
        const QPoint at = PixelOf(*w, *row.Thing);
        QVERIFY2(w->View->rect().contains(at), row.Kind);
        QTest::mouseClick(w->View, Qt::LeftButton, {}, at);
        QCOMPARE(looking->SelectedId(), int64_t(row.Thing->Id));
        QCOMPARE(looking->labTitle->text(), QStringLiteral("%1 #%2").arg(row.Kind).arg(row.Thing->Id));
        QCOMPARE(looking->Report().KindName, std::string(row.Kind));
    }
    // A right click keeps the selection (the right button turns the camera); the land clears it.
    QTest::mouseClick(w->View, Qt::RightButton, {}, PixelOf(*w, *bot));
    QCOMPARE(looking->SelectedId(), int64_t(brick->Id));
    QTest::mouseClick(w->View, Qt::LeftButton, {}, PixelOf(*w, *bot) + QPoint(0, 120));
    QCOMPARE(looking->SelectedId(), int64_t(-1));
    QCOMPARE(looking->labTitle->text(), QStringLiteral("Nothing selected"));
}

void TestLooking::theInspectorFollowsABotsPlanThroughAGoal()
{
    auto w = StillWindow();
    QVERIFY(w);
    TLooking* looking = LookingOf(*w);
    w->findChild<QAction*>(QStringLiteral("Inspector1"))->trigger();
    QVERIFY(looking->InspectorDock->isVisible());

    AIThingList& things = *w->environment->ThingList;
    auto* bot = static_cast<AIQuestrel*>(things.CreateThing(tkQuestrelBot));
    QVERIFY(bot);
    AIThing* ball = things.Present->FirstOfKind(tkBall);
    AIThing* net = things.Present->FirstOfKind(tkNet);
    QVERIFY(ball && net);
    QTest::mouseClick(w->btnGo, Qt::LeftButton);
    bot->Controlled = true;  // only the plan given here
    bot->Position->SetLocation(0, -6, 0);
    ball->Position->SetLocation(0, 0, 0);
    ball->Position->Velocity->Clear();
    bot->Plan->PlanKickTo(1, ball, net);
    looking->Select(bot);

    const auto marked = [&] { return looking->MarkedStep; };
    QCOMPARE(looking->PlanSteps.size(), 2);
    QCOMPARE(marked(), 0);
    QCOMPARE(looking->PlanSteps[0], QStringLiteral("go to ball #%1").arg(ball->Id));
    QVERIFY(looking->lstPlan->text().contains(QStringLiteral("<b>&#9654; go to ball")));
    QCOMPARE(looking->Value("Role")->text().left(7), QStringLiteral("striker"));

    // Controlled bots make no plans, but one that has a plan works through it: the mark moves as
    // the bot's own cursor does, frame by frame.
    bot->Controlled = false;
    QList<int> seen{0};
    for (int frame = 0; frame < 400 && bot->Plan->IsActive(); ++frame) {
        if (bot->Plan->Goal(0)->GoalObject->TargetThing() != ball)
            break;  // the bot has planned anew for itself
        w->FrameStep();
        const int want = bot->Plan->IsActive() ? bot->Plan->CurrentIndex : -1;
        if (bot->Plan->Goal(0)->GoalObject->TargetThing() == ball)
            QCOMPARE(marked(), want);
        if (seen.last() != want)
            seen << want;
    }
    QVERIFY2(seen.size() >= 2 && seen[1] >= 1, qPrintable(QString("steps seen: %1").arg(seen.size())));

    // Follow hands the bot's mirror to the camera.
    QTest::mouseClick(looking->btnFollow, Qt::LeftButton);
    QCOMPARE(w->Mirror().CameraTarget, bot->Crossover);

    // When it leaves, the inspector says so and keeps its last values.
    const int32_t id = bot->Id;
    bot->Remove();
    w->FrameStep();
    QCOMPARE(looking->SelectedId(), int64_t(id));
    QCOMPARE(looking->labGone->text(), QStringLiteral("gone at tick %1").arg(w->reality->TickCount));
    QCOMPARE(looking->labTitle->text(), QStringLiteral("questrelbot #%1").arg(id));
    QVERIFY(!looking->btnFollow->isEnabled());
}

void TestLooking::exportedSeriesEqualTheSimulatorsForTheSameSeed()
{
    auto w = StillWindow();
    QVERIFY(w);
    TLooking* looking = LookingOf(*w);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString windowCsv = dir.filePath("window.csv");
    TAnswers answers;

    answers.Answer(QStringLiteral("x12"), windowCsv);
    w->findChild<QAction*>(QStringLiteral("NewWorld1"))->trigger();
    QCOMPARE(answers.Warnings.size(), 1);

    answers.Answer(QStringLiteral(" 4242 "), windowCsv);
    w->findChild<QAction*>(QStringLiteral("NewWorld1"))->trigger();
    QCOMPARE(w->Seed, uint64_t(4242));
    QCOMPARE(w->reality->TickCount, 0);
    QCOMPARE(looking->labSeed->text(), QStringLiteral("Seed: 4242"));
    // Trees, birds and beasts, placed as questrel-sim places them, give the numbers some life
    // (the trees' apples, the mirror's draws for them, the animals eating).
    AIThingList& things = *w->environment->ThingList;
    const struct {
        ThingKind Kind;
        int Count;
    } placed[] = {{tkAppleTree, 3}, {tkBird, 6}, {tkGrazer, 2}, {tkTrex, 1}};
    for (const auto& p : placed)
        for (int i = 0; i < p.Count; ++i)
            QVERIFY(things.CreateThing(p.Kind));
    for (int i = 0; i < 600; ++i)
        w->FrameStep();
    w->findChild<QAction*>(QStringLiteral("ExportSeries1"))->trigger();
    QVERIFY2(answers.Warnings.size() == 1, qPrintable(answers.Warnings.join('\n')));

    const QString simCsv = dir.filePath("sim.csv");
    QProcess sim;
    sim.start(QStringLiteral(QUESTREL_SIM),
              {"--startup", "--seed", "4242", "--ticks", "600", "--trees", "3", "--birds", "6", "--grazers", "2",
               "--trexes", "1", "--series", simCsv, "--every", "1"});
    QVERIFY(sim.waitForFinished(60000));
    QCOMPARE(sim.exitCode(), 0);
    QFile a(windowCsv), b(simCsv);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QList<QByteArray> fromWindow = a.readAll().split('\n');
    const QList<QByteArray> fromSim = b.readAll().split('\n');
    QCOMPARE(fromWindow.size(), 603);
    QCOMPARE(fromWindow.size(), fromSim.size());
    // The window's tick 0 is the new world before the test placed its trees and animals; the
    // simulator places them before its first sample. From tick 1 on, every line is the same.
    QCOMPARE(fromWindow[1], QByteArray("0,1,1,0,0,0,1,0,0,0,0,2,0,0,0,0,0,0,0,0,0,0"));
    QCOMPARE(fromWindow[0], fromSim[0]);
    for (int line = 2; line < fromWindow.size(); ++line)
        QCOMPARE(fromWindow[line], fromSim[line]);

    // A folder that is not there: the user is told, naming the file.
    answers.Answer(QString(), dir.filePath("missing/window.csv"));
    w->findChild<QAction*>(QStringLiteral("ExportSeries1"))->trigger();
    QCOMPARE(answers.Warnings.size(), 2);
    QVERIFY(answers.Warnings.last().contains(QStringLiteral("missing/window.csv")));
}

void TestLooking::docksOpenOrClosedGiveTheSameWorld()
{
    // Each run in a window of its own, so that both start from the same history.
    const auto run = [&](bool looked) -> uint64_t {
        auto w = StillWindow();
        if (!w)
            return 0;
        TLooking* looking = LookingOf(*w);
        w->UpdateCamera = [] {};
        looking->NewWorld(31);
        BuildFullWorld(*w->reality, 31);
        looking->InspectorDock->setVisible(looked);
        looking->PlotsDock->setVisible(looked);
        if (looked) {
            for (int i = 0; i < looking->lstSeries->count(); ++i)
                looking->lstSeries->item(i)->setCheckState(Qt::Checked);
        }
        for (int frame = 0; frame < 5000; ++frame) {
            w->FrameStep();
            if (!looked || frame % 250 != 0)
                continue;
            // Select a thing, follow it, click what it holds and focuses on, redraw the plots.
            looking->Select(w->environment->ThingList->Present->Thing(frame % 40 + 5));
            looking->FollowSelected();
            looking->btnFocus->click();
            looking->btnHolds->click();
            looking->RefreshPlots();
            QCoreApplication::processEvents();
        }
        if (looked && looking->Series().Count() < 1000)
            return 0;
        return WorldHash();
    };
    const uint64_t closed = run(false);
    const uint64_t open = run(true);
    QVERIFY(closed != 0);
    QCOMPARE(open, closed);
}

void TestLooking::aNewWorldForgetsTheOldOne()
{
    // The same New World and the same run after it, once in a fresh window and once in a window
    // that has run a full world for a while: nothing of the old world may reach the new one.
    int32_t leftOver = 0;
    const auto run = [&](int oldFrames) -> uint64_t {
        auto w = StillWindow();
        if (!w)
            return 0;
        TLooking* looking = LookingOf(*w);
        if (oldFrames > 0) {
            looking->NewWorld(31);
            BuildFullWorld(*w->reality, 31);
            for (int frame = 0; frame < oldFrames; ++frame)
                w->FrameStep();
        }
        looking->NewWorld(77);
        // The old things are gone at once, not left to play one more tick in the new world.
        AIThingList& things = *w->environment->ThingList;
        leftOver += things.Count() - things.Present->Count() + things.Departed->Count();
        BuildFullWorld(*w->reality, 77);
        for (int frame = 0; frame < 600; ++frame)
            w->FrameStep();
        return WorldHash();
    };
    const uint64_t fresh = run(0);
    const uint64_t used = run(1500);
    QVERIFY(fresh != 0);
    QCOMPARE(leftOver, 0);
    QCOMPARE(used, fresh);
}

int main(int argc, char* argv[])
{
    SetDefaultSceneFormat();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    TestLooking test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_looking.moc"
