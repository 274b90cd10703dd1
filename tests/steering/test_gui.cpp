// The main window on a private X server: real key presses (xdotool) steer the bot and the
// camera, a right-button drag swings the free camera, toolbar clicks make things appear.

#include "frontend/fEnvironment.h"
#include "frontend/fMirror.h"
#include "frontend/fPrompts.h"
#include "frontend/fToolbar.h"
#include "scene/SceneViewer.h"
#include "world/cAIWorld.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <memory>

namespace {

bool Xdotool(const QStringList& arguments) { return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0; }

QString WindowId(QWidget* w) { return QString::number(w->winId()); }

int CountMirrors(TfmEnvironment& window, ThingKind kind)
{
    int n = 0;
    const TCrossoverList& list = window.Mirror().Crossovers;
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.Crossover(i)->Thing && list.Crossover(i)->Thing->Kind == kind) ++n;
    return n;
}

} // namespace

class SteeringGui : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TfmEnvironment> Window;
    TToolbars* Bars = nullptr;

    /// Holds a key down (as xdotool names it) for the given number of frame steps.
    void HoldKey(const QString& key, int frames)
    {
        QVERIFY(Xdotool({"keydown", "--window", WindowId(Window.get()), key}));
        for (int i = 0; i < frames; ++i) {
            QApplication::processEvents();
            Window->FrameStep();
        }
        QVERIFY(Xdotool({"keyup", "--window", WindowId(Window.get()), key}));
        QApplication::processEvents();
    }

private slots:
    void init()
    {
        Window = std::make_unique<TfmEnvironment>();
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        Window->StopTime();
        // Without a window manager the keyboard follows the pointer: give the window the focus.
        QVERIFY(Xdotool({"windowfocus", "--sync", WindowId(Window.get())}));
        QTRY_VERIFY_WITH_TIMEOUT(Window->isActiveWindow(), 10000);
        Window->FocusView();
        Bars = Window->findChild<TToolbars*>(QStringLiteral("Toolbars"));
        QVERIFY(Bars);
    }

    void cleanup() { Window.reset(); }

    void keysWalkAndTurnTheBot()
    {
        AIQuestrel* bot = Window->UserBot();
        QVERIFY(bot);
        QVERIFY(Window->UserControl->BotControl());
        const float startY = bot->Position->Y;
        const float startDirection = bot->Position->Direction; // a quarter turn: facing +Y

        // Held keys write their words every frame; the bot walks while Up is down.
        QVERIFY(Xdotool({"keydown", "--window", WindowId(Window.get()), "Up"}));
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(bot->MoveCommand), QStringLiteral("MOVE"), 10000);
        for (int i = 0; i < 40; ++i) {
            QApplication::processEvents();
            Window->FrameStep();
        }
        QVERIFY(Xdotool({"keyup", "--window", WindowId(Window.get()), "Up"}));
        QVERIFY2(bot->Position->Y > startY + 1, qPrintable(QString::number(bot->Position->Y - startY)));
        QCOMPARE(bot->Position->Direction, startDirection);

        HoldKey("Right", 10);
        QVERIFY2(bot->Position->Direction > startDirection + 0.3f,
                 qPrintable(QString::number(bot->Position->Direction)));
    }

    void cameraButtonHandsTheKeysToTheCamera()
    {
        Bars->tbCamera->click();
        QVERIFY(!Window->UserControl->BotControl());
        AIQuestrel* bot = Window->UserBot();
        QVERIFY(bot && !bot->Controlled);
        const float goalH = Window->CameraGoal->H;
        HoldKey("w", 5);
        QVERIFY2(Window->CameraGoal->H > goalH + 0.5f, qPrintable(QString::number(Window->CameraGoal->H)));

        // A right-button drag to the right turns the free camera.
        const QPoint centre = Window->View->mapToGlobal(Window->View->rect().center());
        const QString x = QString::number(centre.x()), y = QString::number(centre.y());
        const QString x2 = QString::number(centre.x() + 128);
        const float direction = Window->CameraGoal->Direction;
        QVERIFY(Xdotool({"mousemove", "--sync", x, y}));
        QTRY_VERIFY(Window->View->underMouse());
        QVERIFY(Xdotool({"mousedown", "3"}));
        QVERIFY(Xdotool({"mousemove", "--sync", x2, y}));
        QVERIFY(Xdotool({"mouseup", "3"}));
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(Window->CameraGoal->Direction - direction) > 0.5f, 5000);

        Bars->tbCamera->click();
        QVERIFY(Window->UserControl->BotControl());
        QVERIFY(bot->Controlled);
    }

    void wheelOverTheWindowLowersTheFollowingCamera()
    {
        QVERIFY(Window->UserControl->BotControl());
        Window->FrameStep();
        // Right after a follow step the goal stands the follow height above the followed bot.
        const auto followHeight = [this] { return Window->CameraGoal->H - Window->CameraFocus->H; };
        const float before = followHeight();
        // Three notches up over the view, a toolbar button and the gravity bar (which takes them
        // too): each counts once for the window.
        for (QWidget* over : {static_cast<QWidget*>(Window->View), static_cast<QWidget*>(Bars->tbCube),
                              static_cast<QWidget*>(Bars->tbGravity)}) {
            const QPoint at = over->mapToGlobal(over->rect().center());
            QVERIFY(Xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}));
            QVERIFY(Xdotool({"click", "--repeat", "3", "--delay", "20", "4"}));
        }
        QTRY_VERIFY_WITH_TIMEOUT((Window->FrameStep(), std::abs(followHeight() - (before - 0.3f)) < 1e-3f), 5000);
        QTest::qWait(200);
        Window->FrameStep();
        QVERIFY2(std::abs(followHeight() - (before - 0.3f)) < 1e-3f, "a turn counted twice");
    }

    void afterTheUserBotHasLeftTheButtonsLeaveItAlone()
    {
        QTest::mouseClick(Bars->tbNewBall, Qt::LeftButton);
        QTest::mouseClick(Bars->tbBird, Qt::LeftButton);
        QTest::mouseClick(Bars->tbApple, Qt::LeftButton);
        Window->FrameStep();
        AIQuestrel* bot = Window->UserBot();
        QVERIFY(bot);
        const int32_t oldId = bot->Id; // a new bot may take the freed bot's memory
        // The bot leaves; its squad, with no member left, follows it at the squad's next tick.
        bot->Remove();
        QVERIFY(!Window->UserBot());
        for (int i = 0; i < 3; ++i) Window->FrameStep();
        QCOMPARE(Window->environment->ThingList->Counts[tkGlobalBot], 0);
        QVERIFY2(!Window->UserControl->BotControl(), "the camera takes the keyboard once the bot has gone");

        for (QToolButton* b :
             {Bars->tbFetch, Bars->tbKickReturn, Bars->tbFetchBird, Bars->tbFetchApple, Bars->tbBomb, Bars->tbCamera})
            QTest::mouseClick(b, Qt::LeftButton);
        HoldKey("i", 3);
        for (int i = 0; i < 3; ++i) Window->FrameStep();
        QVERIFY2(!Window->UserControl->BotControl(), "no bot to hand the keyboard to");

        // A new control bot takes the keyboard, and the camera follows it again.
        QTest::mouseClick(Bars->tbControlBot, Qt::LeftButton);
        AIQuestrel* fresh = Window->UserBot();
        QVERIFY(fresh && fresh->Id != oldId);
        QVERIFY(Window->UserControl->BotControl());
        Window->FrameStep();
        QTest::mouseClick(Bars->tbCamera, Qt::LeftButton); // free flight: to following
        Window->FrameStep();
        QVERIFY(Window->Mirror().CameraTarget && Window->Mirror().CameraTarget->Thing == fresh);
        QVERIFY(Window->UserControl->BotControl());
        const float startX = fresh->Position->X, startY = fresh->Position->Y;
        HoldKey("Up", 30);
        QVERIFY(std::abs(fresh->Position->X - startX) + std::abs(fresh->Position->Y - startY) > 1);
    }

    void everyButtonMayBeClickedInAnyState()
    {
        QStringList messages;
        Prompts().Message = [&messages](QWidget*, const QString& text) { messages << text; };
        QList<QToolButton*> buttons;
        for (QToolBar* bar : {Bars->UpperToolbar, Bars->LowerToolbar})
            for (QToolButton* b : bar->findChildren<QToolButton*>())
                if (b->property("imageIndex").isValid() && b != Bars->tbPhoto) buttons << b;
        QVERIFY(buttons.size() > 30);
        // Each round ends somewhere else: the keyboard on the bot or the camera, the dynamic
        // world filling the land, the bricks or everything cleared.
        for (int round = 0; round < 4; ++round) {
            for (QToolButton* b : buttons) {
                QTest::mouseClick(b, Qt::LeftButton);
                Window->FrameStep();
            }
            for (int i = 0; i < 40; ++i) Window->FrameStep();
            QCOMPARE(QString::fromStdString(ValidateWorld()), QString());
            if (round == 1) Bars->miClearBoxes->trigger();
            if (round == 2) Bars->miClearEverything->trigger();
        }
        Prompts() = TPrompts::Defaults();
        QVERIFY(!messages.isEmpty());
        for (const QString& m : messages) QCOMPARE(m, QStringLiteral("You already have a bot."));
        for (int i = 0; i < 5; ++i) Window->FrameStep();
        QCOMPARE(QString::fromStdString(ValidateWorld()), QString());
    }

    void toolbarClicksMakeThingsAppear()
    {
        const int bricks = CountMirrors(*Window, tkBrick);
        const int trees = CountMirrors(*Window, tkAppleTree);
        QTest::mouseClick(Bars->tbCube, Qt::LeftButton);
        QTest::mouseClick(Bars->tbTree, Qt::LeftButton);
        QTest::mouseClick(Bars->tbCrab, Qt::LeftButton);
        // Placed things are seen from the next frame step on.
        QCOMPARE(CountMirrors(*Window, tkBrick), bricks);
        Window->FrameStep();
        QCOMPARE(CountMirrors(*Window, tkBrick), bricks + 1);
        QCOMPARE(CountMirrors(*Window, tkAppleTree), trees + 1);
        QCOMPARE(CountMirrors(*Window, tkCrab), 1);

        // The castle replaces every brick and costs one tick.
        const int32_t tick = Window->reality->TickCount;
        QTest::mouseClick(Bars->tbCastle, Qt::LeftButton);
        QCOMPARE(Window->reality->TickCount, tick + 1);
        Window->FrameStep();
        QCOMPARE(CountMirrors(*Window, tkBrick), 36);

        // Dynamic World: the first addition is a tree.
        QTest::mouseClick(Bars->tbDynamicWorld, Qt::LeftButton);
        QVERIFY(Bars->tbDynamicWorld->isChecked());
        for (int i = 0; i < 8; ++i) Window->FrameStep();
        QCOMPARE(CountMirrors(*Window, tkAppleTree), trees + 2);
        QTest::mouseClick(Bars->tbDynamicWorld, Qt::LeftButton);

        // Everything goes; a new bot is followed and driven.
        const int32_t oldId = Window->UserBot()->Id; // the new bot may take the old one's memory
        Bars->miClearEverything->trigger();
        Window->FrameStep();
        QCOMPARE(CountMirrors(*Window, tkBrick), 0);
        QCOMPARE(CountMirrors(*Window, tkAppleTree), 0);
        QCOMPARE(CountMirrors(*Window, tkQuestrelBot), 1);
        AIQuestrel* fresh = Window->UserBot();
        QVERIFY(fresh && fresh->Id != oldId && fresh->Controlled);
        QVERIFY(Window->UserControl->BotControl());
        QVERIFY(Window->Mirror().CameraTarget && Window->Mirror().CameraTarget->Thing == fresh);
        for (int i = 0; i < 5; ++i) Window->FrameStep();
        QVERIFY(Window->UserControl->BotControl());
    }
};

QTEST_MAIN(SteeringGui)
#include "test_gui.moc"
