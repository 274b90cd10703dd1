// The key-state table and PollKeyboard.

#include "SteeringFixture.h"

#include "frontend/fKeyboard.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cctype>
#include <map>

namespace {

// --- the key-state table

void Press(TKeyStates& keys, int key, const QString& text = {}, quint32 scan = 0, bool repeat = false)
{
    keys.KeyPressed(KeyEvent(QEvent::KeyPress, key, text, scan, repeat));
}

void Release(TKeyStates& keys, int key, const QString& text = {}, quint32 scan = 0, bool repeat = false)
{
    keys.KeyReleased(KeyEvent(QEvent::KeyRelease, key, text, scan, repeat));
}

// VirtualKeyDown answers true for a key that is held or has a press nobody has asked about yet,
// and asking spends that press. The order of the questions is therefore part of the test.
TEST(KeyStates, VirtualKeysAreHeldOrPressedSinceTheLastTest) {
    TKeyStates keys;
    EXPECT_FALSE(keys.VirtualKeyDown(Qt::Key_Left));
    Press(keys, Qt::Key_Left);
    EXPECT_TRUE(keys.VirtualKeyDown(Qt::Key_Left));
    EXPECT_TRUE(keys.VirtualKeyDown(Qt::Key_Left)) << "still held";
    EXPECT_FALSE(keys.VirtualKeyDown(Qt::Key_Right));
    // The press was already spent by the first question above, so after the release neither reason
    // for a true answer is left.
    Release(keys, Qt::Key_Left);
    EXPECT_FALSE(keys.VirtualKeyDown(Qt::Key_Left));

    // A tap between two tests is caught once.
    Press(keys, Qt::Key_Up);
    Release(keys, Qt::Key_Up);
    // The key is already up here, so only the unspent press can make this true. The same question
    // on the next line finds it spent.
    EXPECT_TRUE(keys.VirtualKeyDown(Qt::Key_Up));
    EXPECT_FALSE(keys.VirtualKeyDown(Qt::Key_Up));
    // The pending press belongs to its key only: testing another key does not spend it.
    Press(keys, Qt::Key_Down);
    Release(keys, Qt::Key_Down);
    EXPECT_FALSE(keys.VirtualKeyDown(Qt::Key_Up));
    EXPECT_TRUE(keys.VirtualKeyDown(Qt::Key_Down));
}

// CharKeyDown ignores case and, unlike VirtualKeyDown, remembers nothing once the key is up.
TEST(KeyStates, CharactersAreHeldNowOnly) {
    TKeyStates keys;
    Press(keys, Qt::Key_K, "k");
    EXPECT_TRUE(keys.CharKeyDown(U'k'));
    EXPECT_TRUE(keys.CharKeyDown(U'K'));
    EXPECT_FALSE(keys.CharKeyDown(U'n'));
    Release(keys, Qt::Key_K, "k");
    EXPECT_FALSE(keys.CharKeyDown(U'k'));
    // A tap between two frames is missed by the character test.
    Press(keys, Qt::Key_J, "j");
    Release(keys, Qt::Key_J, "j");
    EXPECT_FALSE(keys.CharKeyDown(U'j'));
    // With Shift the event carries the capital; the key still counts for its letter.
    Press(keys, Qt::Key_N, "N");
    EXPECT_TRUE(keys.CharKeyDown(U'n'));
}

// While a key is held, repeats may arrive as pairs of release and press flagged as auto-repeat.
// The table has to ignore both halves: a flagged release must not end the hold, and a flagged
// press must not count as a new one.
TEST(KeyStates, AutoRepeatNeitherReleasesNorPresses) {
    TKeyStates keys;
    Press(keys, Qt::Key_D, "d", 40);
    for (int i = 0; i < 3; ++i) {
        Release(keys, Qt::Key_D, "d", 40, true);
        EXPECT_TRUE(keys.CharKeyDown(U'd')) << "a repeat's release is not a release";
        Press(keys, Qt::Key_D, "d", 40, true);
    }
    // Only this release, without the repeat flag, ends the hold that began with the first press.
    Release(keys, Qt::Key_D, "d", 40);
    EXPECT_FALSE(keys.CharKeyDown(U'd'));

    // A repeat of an arrow leaves no press pending once the key is up.
    Press(keys, Qt::Key_Right, {}, 114);
    // This question spends the real press. If the last check of the test were true, the pending
    // press could only have come from the repeat below.
    EXPECT_TRUE(keys.VirtualKeyDown(Qt::Key_Right));
    Press(keys, Qt::Key_Right, {}, 114, true);
    Release(keys, Qt::Key_Right, {}, 114);
    EXPECT_FALSE(keys.VirtualKeyDown(Qt::Key_Right));
}

TEST(KeyStates, TheLayoutNamesTheKeyWhateverModifiersTheCharacterNeeds) {
    // With LayoutScanCode set, a character is looked up as a physical key: the layout turns the
    // character into a scan code, and the key counts as down when that scan code is held.
    TKeyStates keys;
    // The 1 key (scan code 10) types "!" with Shift; '+' sits on the = key (21) with Shift.
    keys.LayoutScanCode = [](char32_t ch) -> quint32 {
        switch (ch) {
        case U'1': return 10;
        case U'!': return 10;
        case U'=': return 21;
        case U'+': return 21;
        // Zero means that no key types the character; the last check of this test relies on it for
        // U+00E9.
        default: return 0;
        }
    };
    Press(keys, Qt::Key_Shift, {}, 50);
    Press(keys, Qt::Key_Exclam, "!", 10);
    // The event named Key_Exclam and carried "!", yet '1' is down: the layout gives 10 for '1',
    // and scan code 10 is held.
    EXPECT_TRUE(keys.CharKeyDown(U'1'));
    // Shift comes up first; the release of the 1 key now names Key_1 but is the same key.
    Release(keys, Qt::Key_Shift, {}, 50);
    // Matching by Qt key would leave Key_Exclam held for good, since no release ever names it. The
    // shared scan code 10 pairs this release with its press.
    Release(keys, Qt::Key_1, "1", 10);
    EXPECT_FALSE(keys.CharKeyDown(U'1'));
    Press(keys, Qt::Key_Equal, "=", 21);
    // Shift is up, but '+' still counts, because '+' and '=' both map to scan code 21.
    EXPECT_TRUE(keys.CharKeyDown(U'+'));
    EXPECT_TRUE(keys.CharKeyDown(U'='));
    // A character the layout cannot type is never down.
    EXPECT_FALSE(keys.CharKeyDown(U'\u00e9'));
}

// Neither key is released or asked about before ReleaseAll, so 'w' is still held and Up is both
// held and pending. Each check would be true if ReleaseAll dropped only part of the state.
TEST(KeyStates, ReleaseAllForgetsHeldKeysAndPendingPresses) {
    TKeyStates keys;
    Press(keys, Qt::Key_W, "w");
    Press(keys, Qt::Key_Up);
    keys.ReleaseAll();
    EXPECT_FALSE(keys.CharKeyDown(U'w'));
    EXPECT_FALSE(keys.VirtualKeyDown(Qt::Key_Up));
}

// --- the feed

TEST(KeyboardFeed, FeedsFromTheWindowOnlyAndForgetsKeysWhenTheWindowGoesInactive) {
    // The children belong to window and are deleted with it. The feed is declared after window and
    // keys, so it is destroyed before both of the objects it was given.
    QWidget window;
    auto* view = new QWidget(&window);
    auto* help = new QWidget(&window);
    QWidget other;
    TKeyStates keys;
    TKeyboardFeed feed(keys, &window, view);
    feed.AddFocusReturn(help);
    view->setFocusPolicy(Qt::StrongFocus);
    help->setFocusPolicy(Qt::StrongFocus);
    window.show();
    other.show();

    // sendEvent delivers at once and does not take ownership, so this one press on the stack can
    // be sent to several widgets in turn.
    QKeyEvent press = KeyEvent(QEvent::KeyPress, Qt::Key_K, "k");
    QApplication::sendEvent(&other, &press);
    EXPECT_FALSE(keys.CharKeyDown(U'k')) << "another window's keys do not steer";
    window.activateWindow();
    // A widget has the focus only while its window is the active one, so this must come before
    // help->setFocus() for the assertion below to hold.
    QApplication::setActiveWindow(&window);
    help->setFocus();
    // If the help widget never had the focus, the later check on the view would not show that the
    // key press moved it.
    ASSERT_TRUE(help->hasFocus());
    QApplication::sendEvent(help, &press);
    EXPECT_TRUE(keys.CharKeyDown(U'k'));
    EXPECT_TRUE(view->hasFocus()) << "a key in the help text hands the focus back to the view";

    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&window, &deactivate);
    EXPECT_FALSE(keys.CharKeyDown(U'k')) << "no release will come for a key held while the window lost the keyboard";

    // A key held in the window may come up while something else holds the keyboard (an open
    // menu): the release still counts.
    QApplication::sendEvent(view, &press);
    // The deactivation emptied the table, so the key has to be seen down again; otherwise the
    // final check would pass without any release being handled.
    ASSERT_TRUE(keys.CharKeyDown(U'k'));
    QKeyEvent release = KeyEvent(QEvent::KeyRelease, Qt::Key_K, "k");
    // The same window's press was ignored at the top of this test. Presses count only from the
    // feed's own window, while a release counts from elsewhere too.
    QApplication::sendEvent(&other, &release);
    EXPECT_FALSE(keys.CharKeyDown(U'k'));
}

// --- PollKeyboard

class Keyboard : public SteeringFixture {
protected:
    // Hold only presses; the key stays down across polls until Keys.ReleaseAll(). Keys in the
    // table go by name and carry no text, and for other names only the first character is used.
    void Hold(const std::string& name) {
        static const std::map<std::string, int> special = {
            {"Left", Qt::Key_Left}, {"Right", Qt::Key_Right}, {"Up", Qt::Key_Up},
            {"Down", Qt::Key_Down}, {"Shift", Qt::Key_Shift}, {"Home", Qt::Key_Home},
            {"End", Qt::Key_End}};
        if (auto it = special.find(name); it != special.end()) {
            Press(Keys, it->second);
            return;
        }
        const char c = name[0];
        // Qt's codes for letters are those of the capitals, and for the digits and signs used here
        // they equal the character itself. "a" is sent as key 65 with the text "a", and "/" as key
        // 47. The cast matters because isalpha must not be given a negative value.
        const int key = std::isalpha(static_cast<unsigned char>(c)) ? std::toupper(c) : c;
        Press(Keys, key, QString(QChar(c)));
    }

    // One call stands for one frame. The targets are rebuilt each time, but Keys lives on in the
    // fixture, so a held key acts again at the next Poll.
    void Poll() {
        TKeyboardTargets targets;
        targets.Camera = Camera.get();
        targets.Control = Control.get();
        targets.KickReturn = [this] { ++KickReturns; };
        PollKeyboard(Keys, targets);
    }

    TKeyStates Keys;
    int KickReturns = 0;
};

// "Later" refers to the order in which PollKeyboard writes the words, not the order of pressing:
// {"5", "3"} presses 3 last and still gives USE5. Each slot is decided separately, so Up, Left, j
// and k together fill all four.
TEST_F(Keyboard, BotKeysFillTheSlotsLaterKeysWin) {
    struct Case {
        std::vector<std::string> keys;
        const char* move;
        const char* turn;
        const char* jump;
        const char* action;
    };
    // An empty string means that the slot must stay empty. Shift alone writes nothing and only
    // turns MOVE into RUN, while "a" with Left replaces TURNLEFT by SHIFTLEFT in the turn slot.
    const Case cases[] = {
        {{"Left"}, "", "TURNLEFT", "", ""},
        {{"Left", "Right"}, "", "TURNRIGHT", "", ""},
        {{"Left", "a"}, "", "SHIFTLEFT", "", ""},
        {{"Right", "d"}, "", "SHIFTRIGHT", "", ""},
        {{"Up"}, "MOVE", "", "", ""},
        {{"Up", "Shift"}, "RUN", "", "", ""},
        {{"Up", "Down"}, "MOVEBACK", "", "", ""},
        {{"Shift"}, "", "", "", ""},
        {{"h"}, "", "", "JETPACK", ""},
        {{"h", "j"}, "", "", "JUMP", ""},
        {{"k"}, "", "", "", "KICK"},
        {{"k", "n"}, "", "", "", "BOMB"},
        {{"m", "y"}, "", "", "", "GRAB"},
        {{"u"}, "", "", "", "DROP"},
        {{"l"}, "", "", "", "BONK"},
        {{","}, "", "", "", "EAT"},
        {{"."}, "", "", "", "GIVE"},
        {{"o"}, "", "", "", "THROW"},
        {{"/"}, "", "", "", "USE"},
        {{"/", "1"}, "", "", "", "USE1"},
        {{"5", "3"}, "", "", "", "USE5"},
        {{"Up", "Left", "j", "k"}, "MOVE", "TURNLEFT", "JUMP", "KICK"},
    };
    for (const Case& c : cases) {
        Keys.ReleaseAll();
        // The words of the previous case would otherwise still be there, and a poll that wrote
        // nothing could pass or fail because of them.
        Bot->MoveCommand.clear();
        Bot->TurnCommand.clear();
        Bot->JumpCommand.clear();
        Bot->ActionCommand.clear();
        std::string name;
        for (const std::string& k : c.keys) {
            Hold(k);
            name += k + " ";
        }
        Poll();
        EXPECT_EQ(Bot->MoveCommand, c.move) << name;
        EXPECT_EQ(Bot->TurnCommand, c.turn) << name;
        EXPECT_EQ(Bot->JumpCommand, c.jump) << name;
        EXPECT_EQ(Bot->ActionCommand, c.action) << name;
    }
}

// The callback has no memory of the last frame: two polls with the key held give two calls, and no
// word is written to the bot.
TEST_F(Keyboard, IRunsTheKickReturnEveryFrameItIsHeld) {
    Hold("i");
    Poll();
    Poll();
    EXPECT_EQ(KickReturns, 2);
    EXPECT_EQ(Bot->ActionCommand, "");
}

TEST_F(Keyboard, WithTheKeyboardOnTheCameraTheBotGetsNoWords) {
    Control->SetBotControl(false);
    const float y = Goal.Y;
    Hold("k");
    Hold("w");
    Poll();
    EXPECT_EQ(Bot->ActionCommand, "");
    EXPECT_FLOAT_EQ(Goal.Y, y - 0.25f);
}

TEST_F(Keyboard, ABotThatHasLeftGetsNoWordsAndTheCameraKeysStayIdle) {
    Hold("k");
    Hold("w");
    // The keyboard is still set to the bot, as no camera update runs to notice the departure. So
    // the bot gets no word, and "w" does not reach the camera either.
    Bot->Remove();
    const float y = Goal.Y;
    Poll();
    EXPECT_EQ(Bot->ActionCommand, "");
    EXPECT_FLOAT_EQ(Goal.Y, y);
}

// In this mode the goal moves along the world axes in steps of 0.25. Two keys for the same move
// count once, so "s" with Down gives 0.25 and not 0.5. Opposite keys cancel, unlike the bot's
// keys, where Right wins over Left.
TEST_F(Keyboard, CameraKeysInFollowMode) {
    Control->SetBotControl(false);
    struct Case {
        std::vector<std::string> keys;
        float dx, dy, dh;
    };
    const Case cases[] = {
        {{"="}, 0, 0, -0.25f},      {{"-"}, 0, 0, 0.25f},        {{"w"}, 0, -0.25f, 0},
        {{"Up"}, 0, -0.25f, 0},     {{"s", "Down"}, 0, 0.25f, 0}, {{"a"}, -0.25f, 0, 0},
        {{"Left"}, -0.25f, 0, 0},   {{"Right", "d"}, 0.25f, 0, 0}, {{"Left", "Right"}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Keys.ReleaseAll();
        // Starting every case from (0, 0, 5) lets X and Y be compared with the offsets directly;
        // "=" has to end at a height of 5 - 0.25 = 4.75.
        Goal.SetLocation(0, 0, 5);
        for (const std::string& k : c.keys) Hold(k);
        Poll();
        EXPECT_FLOAT_EQ(Goal.X, c.dx) << c.keys[0];
        EXPECT_FLOAT_EQ(Goal.Y, c.dy) << c.keys[0];
        EXPECT_FLOAT_EQ(Goal.H, 5 + c.dh) << c.keys[0];
    }
}

// Here the moves follow the goal's heading: at direction 0, Up goes along +X and "d" steps
// sideways along +Y. Shift lengthens the step from 0.25 to 0.8. A turn is 0.04363323 radians, or
// 2.5 degrees. "w" and "s" shift goal and focus together by 0.2, while "r" and End tilt the view
// by moving the focus alone by 0.01.
TEST_F(Keyboard, CameraKeysInFreeMode) {
    Control->SetBotControl(false);
    Camera->CameraMode = TCameraMode::Free;
    struct Case {
        std::vector<std::string> keys;
        float x, y, direction, goalH, focusH;
    };
    // The goal starts at (0, 0, 5) heading along +X; the focus at height 3.
    const Case cases[] = {
        {{"Up"}, 0.25f, 0, 0, 5, 3},
        {{"Up", "Shift"}, 0.8f, 0, 0, 5, 3},
        {{"Down"}, -0.25f, 0, 0, 5, 3},
        {{"Right"}, 0, 0, 0.04363323f, 5, 3},
        {{"a"}, 0, -0.25f, 0, 5, 3},
        {{"d"}, 0, 0.25f, 0, 5, 3},
        {{"w"}, 0, 0, 0, 5.2f, 3.2f},
        {{"s"}, 0, 0, 0, 4.8f, 2.8f},
        {{"r"}, 0, 0, 0, 5, 3.01f},
        {{"End"}, 0, 0, 0, 5, 2.99f},
    };
    for (const Case& c : cases) {
        Keys.ReleaseAll();
        Goal.SetLocation(0, 0, 5);
        Goal.SetDirection(0);
        Focus.SetH(3);
        for (const std::string& k : c.keys) Hold(k);
        Poll();
        // Several expected values are 0, where EXPECT_FLOAT_EQ would reject even a tiny rounding
        // remainder; the absolute tolerance allows for it.
        EXPECT_NEAR(Goal.X, c.x, 1e-6) << c.keys[0];
        EXPECT_NEAR(Goal.Y, c.y, 1e-6) << c.keys[0];
        EXPECT_FLOAT_EQ(Goal.Direction, c.direction) << c.keys[0];
        EXPECT_FLOAT_EQ(Goal.H, c.goalH) << c.keys[0];
        EXPECT_FLOAT_EQ(Focus.H, c.focusH) << c.keys[0];
    }
    Keys.ReleaseAll();
    Hold("Left");
    Poll();
    // The last case left the direction at 0, so a turn to the left wraps round to about 6.23955
    // instead of becoming negative.
    EXPECT_FLOAT_EQ(Goal.Direction, static_cast<float>(2 * std::numbers::pi - 0.04363323f));
}

TEST_F(Keyboard, TargetKeysActWhoeverTheKeyboardDrives) {
    auto* ball = Make(tkBall);
    auto* other = Make<AIQuestrel>(tkQuestrelBot);
    Stage.Things = {Bot, ball, other};
    // With the cursor on the bot, "]" steps to index 1, the ball. "0" then searches onward from
    // there and stops at index 2, the next Questrel bot. From the initial cursor of -1, "]" would
    // only reach the bot that is already the target.
    Stage.Cursor = 0;

    Hold("]");
    Poll();
    EXPECT_EQ(Stage.Target, Stage.Mirror(1));
    Keys.ReleaseAll();
    Hold("0");
    Poll();
    EXPECT_EQ(Stage.Target, Stage.Mirror(2));

    Keys.ReleaseAll();
    Hold("p");
    Poll();
    EXPECT_EQ(Camera->CameraMode, TCameraMode::Free);
    EXPECT_EQ(Stage.LookAt, "focus");
    EXPECT_FLOAT_EQ(Goal.H, 1);
    EXPECT_FLOAT_EQ(Focus.H, 1);
    EXPECT_EQ(Camera->CameraLag, 1);
    EXPECT_TRUE(Control->BotControl()) << "p moves the camera only";

    Keys.ReleaseAll();
    Hold("\\");
    Poll();
    EXPECT_EQ(Camera->CameraMode, TCameraMode::Follow);
    EXPECT_EQ(Stage.LookAt, "land");
    EXPECT_EQ(Camera->CameraLag, 16);

    Keys.ReleaseAll();
    Stage.Things.clear();
    Hold("[");
    Poll();
    EXPECT_EQ(Stage.Target, nullptr) << "an empty mirror list leaves no target";
}

} // namespace
