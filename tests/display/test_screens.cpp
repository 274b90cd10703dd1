// The main window on the screen it is given: small screens, with and without a window manager.
// on_screen.sh starts the X server at a chosen size and, when asked, a window manager first, and
// tells this test which through TEST_WINDOW_MANAGER ("none" or the manager's name).
//
// Whatever the screen, the window's frame fits the work area, the run control bar's EXIT, the
// help panel's controls and every menu are on the screen, and a toolbar too long for the window
// keeps its overflowing buttons behind a visible extension button. "&Windowed", from the start or
// from full screen, gives a normal window that fits the work area with its title bar on screen.

#include "frontend/fEnvironment.h"
#include "../frontend/ShownWindow.h"

#include <QtTest/QtTest>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QSplitterHandle>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <memory>

namespace {

bool WithWindowManager() { return qEnvironmentVariable("TEST_WINDOW_MANAGER", "none") != "none"; }

QRect OnScreen(QWidget* part) { return QRect(part->mapToGlobal(QPoint(0, 0)), part->size()); }

QString Describe(const QRect& r)
{
    return QString("%1 x %2 at (%3, %4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

/// The window's frame lies inside the work area and, under a window manager, has a title bar
/// above the window's inside. The geometry is read again after a pause, so that a manager still
/// at work cannot pass a window it then moves.
bool SettledAndFits(TfmEnvironment& w, QString& why)
{
    const auto fits = [&] {
        const QRect work = w.screen()->availableGeometry();
        const QRect frame = w.frameGeometry();
        why = "frame " + Describe(frame) + ", inside " + Describe(w.geometry()) + ", work area "
              + Describe(work);
        if (!work.contains(frame))
            return false;
        return !WithWindowManager() || w.windowFlags().testFlag(Qt::FramelessWindowHint)
               || frame.top() < w.geometry().top();
    };
    if (!QTest::qWaitFor(fits, 5000))
        return false;
    QTest::qWait(300);
    return fits();
}

} // namespace

class TestScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        qInfo("screen %s, work area %s, window manager %s", qPrintable(Describe(screen)),
              qPrintable(Describe(QGuiApplication::primaryScreen()->availableGeometry())),
              qPrintable(qEnvironmentVariable("TEST_WINDOW_MANAGER", "none")));
    }

    void startFitsAndShowsEveryControl();
    void windowedFitsTheWorkArea_data();
    void windowedFitsTheWorkArea();
    void windowedComesBackWhereTheUserLeftIt();
};

void TestScreens::startFitsAndShowsEveryControl()
{
    auto w = ShowWindow();
    QVERIFY(w);
    w->StopTime();
    QString why;
    QVERIFY2(SettledAndFits(*w, why), qPrintable(why));
    QVERIFY(w->windowState().testFlag(Qt::WindowMaximized));

    const QRect work = w->screen()->availableGeometry();
    QWidget* parts[] = {w->btnExit, w->btnGo, w->btnStop, w->panRealityTime1, w->trackSpeed,
                        w->redIntro, w->edCommand, w->btnCommand, w->SplitterHelp->handle(1),
                        w->StatusBar};
    for (QWidget* part : parts) {
        QVERIFY2(part->isVisible(), qPrintable(part->objectName()));
        QVERIFY2(work.contains(OnScreen(part)),
                 qPrintable(part->objectName() + " at " + Describe(OnScreen(part)) + ", work area " + Describe(work)));
    }
    // The help text keeps room for a few lines at least.
    QVERIFY(w->redIntro->height() >= 4 * w->redIntro->fontMetrics().height());

    for (QAction* menu : w->menuBar()->actions()) {
        const QRect at(w->menuBar()->mapToGlobal(w->menuBar()->actionGeometry(menu).topLeft()),
                       w->menuBar()->actionGeometry(menu).size());
        QVERIFY2(work.contains(at), qPrintable(menu->text()));
    }

    // A button that does not fit its toolbar is reached through the extension button.
    for (QToolBar* bar : w->findChildren<QToolBar*>()) {
        bool overflows = false;
        for (QAction* action : bar->actions())
            if (QWidget* button = bar->widgetForAction(action); button && action->isVisible())
                overflows = overflows || !button->isVisible() || !work.contains(OnScreen(button));
        if (!overflows)
            continue;
        auto* extension = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
        QVERIFY2(extension && extension->isVisible(), qPrintable(bar->objectName()));
        QVERIFY2(work.contains(OnScreen(extension)), qPrintable(bar->objectName()));
    }
}

void TestScreens::windowedFitsTheWorkArea_data()
{
    QTest::addColumn<bool>("fromFullScreen");
    QTest::newRow("from the maximised start") << false;
    QTest::newRow("after full screen") << true;
}

void TestScreens::windowedFitsTheWorkArea()
{
    QFETCH(bool, fromFullScreen);
    auto w = ShowWindow();
    QVERIFY(w);
    w->StopTime();
    QString why;
    QVERIFY2(SettledAndFits(*w, why), qPrintable(why));
    if (fromFullScreen) {
        w->Fullscreen1->trigger();
        QTRY_VERIFY(w->windowState().testFlag(Qt::WindowMaximized));
        QVERIFY2(SettledAndFits(*w, why), qPrintable(why));
        QVERIFY(!w->StatusBar->isVisible());
    }
    // Twice, as the user may choose it again.
    for (int again = 0; again < 2; ++again) {
        w->Windowed1->trigger();
        QVERIFY2(SettledAndFits(*w, why), qPrintable(why));
        QVERIFY(!w->windowState().testFlag(Qt::WindowMaximized));
        QVERIFY(!w->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(w->StatusBar->isVisible());
        const QRect work = w->screen()->availableGeometry();
        QVERIFY2(work.contains(OnScreen(w->StatusBar)), qPrintable(why));
        QVERIFY2(work.contains(OnScreen(w->btnExit)), qPrintable(why));
    }
}

void TestScreens::windowedComesBackWhereTheUserLeftIt()
{
    auto w = ShowWindow();
    QVERIFY(w);
    w->StopTime();
    w->Windowed1->trigger();
    QString why;
    QVERIFY2(SettledAndFits(*w, why), qPrintable(why));
    // A normal place the user chose, well inside the work area.
    const QRect work = w->screen()->availableGeometry();
    const QSize size = w->minimumSize().expandedTo(QSize(work.width() * 3 / 4, work.height() * 3 / 4))
                           .boundedTo(work.size() - QSize(40, 60));
    const QRect normal(work.topLeft() + QPoint(20, 40), size);
    w->setGeometry(normal);
    QTRY_COMPARE(w->geometry(), normal);
    QVERIFY2(SettledAndFits(*w, why), qPrintable(why));

    w->Fullscreen1->trigger();
    QTRY_VERIFY(w->windowState().testFlag(Qt::WindowMaximized));
    QVERIFY2(SettledAndFits(*w, why), qPrintable(why));
    w->Windowed1->trigger();
    QVERIFY2(SettledAndFits(*w, why), qPrintable(why));
    QTRY_COMPARE(w->geometry(), normal);
}

QTEST_MAIN(TestScreens)
#include "test_screens.moc"
