// The main window's furniture on a real display: the help panel, the menus, full screen and
// back, About, and the two ways out.

#include "frontend/fEnvironment.h"
#include "../frontend/ShownWindow.h"
#include "frontend/fPrompts.h"
#include "scene/SceneViewer.h"
#include "world/cAIWorld.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextBlock>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QSplitterHandle>
#include <QtWidgets/QStatusBar>

#include <memory>

namespace {

// Separators are skipped, so the lists compared in menusInOrder() hold entries alone. The texts
// keep their "&" shortcut marks: a menu shown as "View" comes back as "&View".
QStringList MenuTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (QAction* a : actions)
        if (!a->isSeparator())
            texts << a->text();
    return texts;
}

/// Records whether the clock was still running when the window got its close event.
class TCloseSpy : public QObject {
public:
    // Keeps a reference to the window, so the window must outlive the spy's last event.
    explicit TCloseSpy(TfmEnvironment& window) : Window(window) { window.installEventFilter(this); }
    bool Closed = false;
    bool ClockRanAtClose = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // An event filter runs before the window's own close handler. A clock that is stopped only
        // inside that handler therefore still counts as running here.
        if (event->type() == QEvent::Close) {
            Closed = true;
            ClockRanAtClose = Window.RealityClock->isActive();
        }
        // Returning false passes the event on, so the window really closes and the test can check
        // that it is hidden afterwards.
        return false;
    }

private:
    TfmEnvironment& Window;
};

} // namespace

class TestDisplay : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and data row. aboutMessage() installs a prompt
    // that refers to one of its local variables, and this drops it before a later test could call
    // it.
    void cleanup() { Prompts() = TPrompts::Defaults(); }

    void helpTextLineByLine();
    void helpPanelLooksAndSits();
    void keyInHelpTextGivesTheViewTheFocus();
    void menusInOrder();
    void fullScreenAndWindowedAnyNumberOfTimes();
    void windowedComesBackAtItsLastNormalSize();
    void keysSteerTheBotInFullScreen();
    void aboutMessage();
    void exitStopsTheClockThenCloses_data();
    void exitStopsTheClockThenCloses();
};

void TestDisplay::helpTextLineByLine()
{
    // The comparison is exact, so the trailing spaces in entries such as "Notes " and "Finish
    // physics system (75% " count.
    const QStringList expected = {
        "Vivarix 0.2", "",
        "Bot", "------------------------------",
        "H - Fly", "J - Jump", "K - Kick", "Y - Grab", "L - Bonk", "N - Bomb", "M - Kick To Teammate",
        "Up - Forward", "Down - Backward", "Left - Turn Left", "Right - Turn Right", "Shift - Run", "",
        "Items", "-------------------",
        "U - Drop", "O - Throw", ", - Eat", ". - Give", "/ - Use", "1,2,3,4,5 - Use", "",
        "Camera", "------------------------",
        "W - Raise", "S - Lower", "A - Push Left", "D - Push Right", "R - Look Up", "F - Look Down",
        "Up - Forwards", "Down - Backwards", "Left - Turn Left", "Right - Turn Right", "",
        "Notes ", "--------------------------",
        "Turn on dynamic world for ", "quick nature simulation.", "You can add a bot and ", "command it.",
        "Birds and crabs will die ", "without apples.", "Hawks will die without ", "birds.",
        "Bots can push blocks ", "around.", "Try bombing a block.", "A group of bombs will ",
        "make a bigger explosion.", "",
        "Goals", "---------------------------",
        "Finish physics system (75% ", "done)", "Create bots that build ", "structures.",
        "More creatures, better AI.", "",
        "Graphics", "-----------------------------",
        "Excuse the bad graphics, ", "Im no artist!", "Please contribute models, ", "animations, and textures!",
    };
    TfmEnvironment w;
    const QStringList shown = w.redIntro->toPlainText().split('\n');
    // Comes before the loop because a failed QCOMPARE leaves the function, which keeps shown[i]
    // within range.
    QCOMPARE(shown.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(shown[i], expected[i]);
    // Every line is a block of its own, so the text box lists them as rows, blank ones included.
    QCOMPARE(w.redIntro->document()->blockCount(), expected.size());
}

void TestDisplay::helpPanelLooksAndSits()
{
    auto w = ShowWindow();
    QVERIFY(w);
    QVERIFY(w->redIntro->isReadOnly());
    QCOMPARE(w->redIntro->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(w->redIntro->palette().color(QPalette::Base), QColor(0, 0, 128));
    QCOMPARE(w->redIntro->palette().color(QPalette::Text), QColor(Qt::white));
    QVERIFY(w->redIntro->isVisible());

    // The panel sits right of the view, 180 wide, with the command box and its "." under the text.
    QCOMPARE(w->PanelHelp->width(), 180);
    // Positions are mapped into the window because a widget's own x() is relative to its parent,
    // and the two may have different parents.
    QVERIFY(w->PanelHelp->mapTo(w.get(), QPoint(0, 0)).x() > w->View->mapTo(w.get(), QPoint(0, 0)).x());
    QCOMPARE(w->SplitterHelp->handleWidth(), 6);
    // Handle 1 lies between the first and second widgets; QSplitter keeps handle 0 hidden.
    QVERIFY(w->SplitterHelp->handle(1)->isVisible());
    QVERIFY(w->edCommand->isVisible());
    QCOMPARE(w->btnCommand->text(), QString("."));
    QVERIFY(w->Panel7->geometry().top() >= w->redIntro->geometry().bottom());
    QVERIFY(w->PanelHelp->isAncestorOf(w->edCommand));

    // At the panel's start width every line of the help text is one row: none breaks in two.
    QTextDocument* text = w->redIntro->document();
    for (QTextBlock line = text->begin(); line.isValid(); line = line.next()) {
        // The layout works lazily: a block not yet laid out could report no rows, and the check
        // below would fail for the wrong reason.
        text->documentLayout()->blockBoundingRect(line);  // lays the line out
        QVERIFY2(line.layout()->lineCount() == 1, qPrintable(line.text()));
    }

    // The bars keep their heights, top to bottom, with the status bar last.
    QCOMPARE(w->Panel2->height(), 45);
    QCOMPARE(w->Panel6->height(), 33);
    QCOMPARE(w->Panel8->height(), 26);
    const auto top = [&](QWidget* part) { return part->mapTo(w.get(), QPoint(0, 0)).y(); };
    QVERIFY(top(w->Panel2) < top(w->Panel6) && top(w->Panel6) < top(w->View) && top(w->View) < top(w->Panel8)
            && top(w->Panel8) < top(w->StatusBar));

    // The splitter moves the boundary.
    const int total = w->SplitterHelp->sizes()[0] + w->SplitterHelp->sizes()[1];
    // The two sizes add up to the present total, so the splitter has nothing to redistribute: a
    // total of 1000 gives 700 for the view's side and 300 for the panel.
    w->SplitterHelp->setSizes({total - 300, 300});
    QTRY_COMPARE(w->PanelHelp->width(), 300);
}

void TestDisplay::keyInHelpTextGivesTheViewTheFocus()
{
    auto w = ShowWindow();
    QVERIFY(w);
    w->StopTime();
    w->redIntro->setFocus();
    // focusWidget() names the child that last took the focus within this window, so the check
    // holds even while the window is not the active one.
    QCOMPARE(w->focusWidget(), w->redIntro);
    QTest::keyClick(w->redIntro, Qt::Key_K);
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->View));
    // The key press must move the focus without changing the help text.
    QCOMPARE(w->redIntro->toPlainText().split('\n').first(), QString("Vivarix 0.2"));
}

void TestDisplay::menusInOrder()
{
    TfmEnvironment w;
    QCOMPARE(MenuTexts(w.menuBar()->actions()), QStringList({"File", "&View", "&Clear", "Help"}));
    QCOMPARE(MenuTexts(w.File1->actions()), QStringList({"&Open World...", "&Save World...", "Open &Autosave",
                                                          "Save &Journal...", "&New World...", "E&xport Series...",
                                                          "&Record Video...", "Exit"}));
    QCOMPARE(MenuTexts(w.View1->actions()), QStringList({"&Fullscreen", "&Windowed", "Inspector", "Plots"}));
    QCOMPARE(MenuTexts(w.Help1->actions()), QStringList({"&About"}));
}

void TestDisplay::fullScreenAndWindowedAnyNumberOfTimes()
{
    auto w = ShowWindow();
    QVERIFY(w);
    QVERIFY(w->windowState().testFlag(Qt::WindowMaximized));
    // Without a window manager the keyboard follows the pointer: give the window the focus.
    QVERIFY(QProcess::execute("xdotool", {"windowfocus", "--sync", QString::number(w->winId())}) == 0);
    QTRY_VERIFY(w->isActiveWindow());
    // These are the parts hidden in full screen. The menu bar and the view are left out because
    // they stay visible in both modes.
    QWidget* bars[] = {w->Panel2, w->Panel6, w->Panel8, w->PanelHelp, w->SplitterHelp->handle(1), w->StatusBar};

    // Each mode twice in a row now and then: choosing the current mode again changes nothing.
    const bool fullScreen[] = {true, false, true, true, false, false, true, false, true, false};
    for (bool full : fullScreen) {
        // Taken before the switch, so that a frame drawn at any moment after it counts as
        // progress.
        const int rendersBefore = w->View->RenderCount();
        if (full)
            w->Fullscreen1->trigger();
        else
            w->Windowed1->trigger();
        // The switch changes the window flags, for which Qt may hide the window and show it again,
        // so the checks wait until it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));

        for (QWidget* bar : bars)
            QCOMPARE(bar->isVisible(), !full);
        QVERIFY(w->menuBar()->isVisible());
        QVERIFY(w->View->isVisible());
        QCOMPARE(w->windowFlags().testFlag(Qt::FramelessWindowHint), full);
        // Full screen here means a maximized window without a frame, not Qt's own full-screen
        // state, which the next check rules out.
        QCOMPARE(w->windowState().testFlag(Qt::WindowMaximized), full);
        QVERIFY(!w->windowState().testFlag(Qt::WindowFullScreen));
        if (full)
            QTRY_COMPARE(w->View->width(), w->centralWidget()->width());
        else
            QTRY_COMPARE(w->PanelHelp->width(), 180);
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->View));
        // The keyboard steers only an active window.
        QTRY_VERIFY(w->isActiveWindow());

        // The view keeps drawing, and the world keeps running, in either mode.
        QTRY_VERIFY(w->View->GLReady());
        QTRY_VERIFY(w->View->RenderCount() > rendersBefore);
        // Read afresh once the view has drawn, so the world must advance in the mode now set. This
        // test leaves the clock running for that reason.
        const int64_t ticks = w->reality->TickCount;
        QTRY_VERIFY(w->reality->TickCount > ticks);
    }
    TImage picture;
    std::string error;
    // After the last switch, back to windowed, the view must still be able to render into an
    // image.
    QVERIFY2(w->View->RenderToImage(64, 48, picture, error), error.c_str());
}

void TestDisplay::windowedComesBackAtItsLastNormalSize()
{
    auto w = ShowWindow();
    QVERIFY(w);
    w->StopTime();
    // Leaves the maximized start first, so that the geometry set below becomes the window's normal
    // one.
    w->Windowed1->trigger();
    const QRect normal(60, 40, 800, 560);
    w->setGeometry(normal);
    QTRY_COMPARE(w->geometry(), normal);
    // Full screen twice in a row must not take the remembered size for the normal one.
    w->Fullscreen1->trigger();
    w->Fullscreen1->trigger();
    // The window has no frame in this mode, so its size alone must equal the work area. Waiting
    // here also lets the switch finish before the way back is tested.
    QTRY_COMPARE(w->size(), w->screen()->availableGeometry().size());
    w->Windowed1->trigger();
    QTRY_COMPARE(w->geometry(), normal);
    QVERIFY(!w->windowState().testFlag(Qt::WindowMaximized));
}

void TestDisplay::keysSteerTheBotInFullScreen()
{
    auto w = ShowWindow();
    QVERIFY(w);
    w->StopTime();
    // The id is read before the mode switches and used again for the key events, so the test
    // relies on the native window keeping its id through them.
    const QString id = QString::number(w->winId());
    QVERIFY(QProcess::execute("xdotool", {"windowfocus", "--sync", id}) == 0);
    QTRY_VERIFY(w->isActiveWindow());
    w->Fullscreen1->trigger();
    w->Windowed1->trigger();
    // Ends in full screen after one trip through windowed, so steering is tested on a second
    // entry.
    w->Fullscreen1->trigger();

    AIQuestrel* bot = w->UserBot();
    QVERIFY(bot);
    const float startY = bot->Position->Y;
    QVERIFY(QProcess::execute("xdotool", {"keydown", "--window", id, "Up"}) == 0);
    // The key press comes from another process through the X server, so its arrival is awaited,
    // for up to ten seconds. The key stays down until the keyup below.
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(bot->MoveCommand), QString("MOVE"), 10000);
    for (int i = 0; i < 40; ++i) {
        QApplication::processEvents();
        // Steps the world by hand, forty times, handling pending events before each step.
        w->FrameStep();
    }
    // Released before the distance check, because a failing check returns at once and would leave
    // the key down.
    QVERIFY(QProcess::execute("xdotool", {"keyup", "--window", id, "Up"}) == 0);
    // Up must raise Y by more than 1: from a start of 10, the bot has to pass 11.
    QVERIFY2(bot->Position->Y > startY + 1, qPrintable(QString::number(bot->Position->Y - startY)));
}

void TestDisplay::aboutMessage()
{
    QStringList messages;
    // Collects the text in place of the default prompt. The list is captured by reference and is
    // declared before the window, so it outlives it.
    Prompts().Message = [&](QWidget*, const QString& text) { messages << text; };
    TfmEnvironment w;
    w.About1->trigger();
    // Comparing whole lists also proves that the message came exactly once.
    QCOMPARE(messages, QStringList({"Questrel created by the Questrel developers"}));
}

void TestDisplay::exitStopsTheClockThenCloses_data()
{
    // The column name must match the one in QFETCH; the test runs once per row.
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("File > Exit") << true;
    QTest::newRow("EXIT button") << false;
}

void TestDisplay::exitStopsTheClockThenCloses()
{
    QFETCH(bool, fromMenu);
    auto w = ShowWindow();
    QVERIFY(w);
    // Without a running clock at the start, finding it stopped at the close would prove nothing.
    QVERIFY(w->RealityClock->isActive());
    TCloseSpy spy(*w);
    if (fromMenu)
        w->Exit1->trigger();
    else
        w->btnExit->click();
    // Checked first because ClockRanAtClose starts as false and would stay so if no close event
    // had come.
    QVERIFY(spy.Closed);
    QVERIFY(!spy.ClockRanAtClose);
    QVERIFY(!w->isVisible());
    QVERIFY(!w->RealityClock->isActive());
}

int main(int argc, char* argv[])
{
    SetDefaultSceneFormat();
    // Must be set before the QApplication is constructed, which is why this test has its own
    // main().
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    TestDisplay test;
    // qExec() returns the number of failed tests, so an exit code of 0 means that none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "test_display.moc"
