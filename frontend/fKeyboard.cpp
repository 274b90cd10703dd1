// Keyboard control of the main window.
//   1. the key-state table
//   2. the event feed
//   3. PollKeyboard: target keys, bot keys, camera keys
//   4. the X11 layout lookup

#include "frontend/fKeyboard.h"

#include "frontend/fCamera.h"
#include "world/cAIDynamicWorld.h"
#include "world/cAIWorld.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/qguiapplication_platform.h>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <numbers>

// --- 1. The key-state table

namespace {

char32_t FoldCase(char32_t ch)
{
    if (ch > 0xFFFF)
        return ch;
    return QChar(static_cast<char16_t>(ch)).toLower().unicode();
}

} // namespace

bool TKeyStates::SameKey(const THeldKey& held, quint32 scanCode, int key)
{
    if (held.ScanCode != 0 || scanCode != 0)
        return held.ScanCode == scanCode;
    return held.Key == key;
}

void TKeyStates::KeyPressed(const QKeyEvent& event)
{
    if (event.isAutoRepeat())
        return;
    const quint32 scanCode = event.nativeScanCode();
    const int key = event.key();
    auto it = std::find_if(Held.begin(), Held.end(),
                           [&](const THeldKey& h) { return SameKey(h, scanCode, key); });
    if (it == Held.end()) {
        THeldKey held;
        held.ScanCode = scanCode;
        held.Key = key;
        for (char32_t ch : event.text().toStdU32String())
            held.Typed.push_back(FoldCase(ch));
        // Qt names letter and symbol keys by the character they carry; with Shift held the text
        // alone would miss the unshifted letter.
        if (key >= 0x20 && key < 0x7F)
            held.Typed.push_back(FoldCase(static_cast<char32_t>(key)));
        Held.push_back(std::move(held));
    }
    if (std::find(PressedSinceTest.begin(), PressedSinceTest.end(), key) == PressedSinceTest.end())
        PressedSinceTest.push_back(key);
}

void TKeyStates::KeyReleased(const QKeyEvent& event)
{
    if (event.isAutoRepeat())
        return;
    const quint32 scanCode = event.nativeScanCode();
    const int key = event.key();
    std::erase_if(Held, [&](const THeldKey& h) { return SameKey(h, scanCode, key); });
}

void TKeyStates::ReleaseAll()
{
    Held.clear();
    PressedSinceTest.clear();
}

bool TKeyStates::CharKeyDown(char32_t ch) const
{
    const quint32 scanCode = LayoutScanCode ? LayoutScanCode(ch) : 0;
    if (scanCode != 0) {
        for (const THeldKey& h : Held)
            if (h.ScanCode == scanCode)
                return true;
    }
    const char32_t folded = FoldCase(ch);
    for (const THeldKey& h : Held) {
        if (scanCode != 0 && h.ScanCode != 0)
            continue;  // the layout has answered for every key that carries a scan code
        if (h.Typed.find(folded) != std::u32string::npos)
            return true;
    }
    return false;
}

bool TKeyStates::VirtualKeyDown(Qt::Key key)
{
    bool down = std::any_of(Held.begin(), Held.end(),
                            [&](const THeldKey& h) { return h.Key == key; });
    auto pressed = std::find(PressedSinceTest.begin(), PressedSinceTest.end(), static_cast<int>(key));
    if (pressed != PressedSinceTest.end()) {
        down = true;
        PressedSinceTest.erase(pressed);
    }
    return down;
}

// --- 2. The event feed

TKeyboardFeed::TKeyboardFeed(TKeyStates& keys, QWidget* window, QWidget* view, QObject* parent)
    : QObject(parent), Keys(keys), Window(window), View(view)
{
    if (qApp)
        qApp->installEventFilter(this);
}

TKeyboardFeed::~TKeyboardFeed()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void TKeyboardFeed::AddFocusReturn(QWidget* widget)
{
    FocusReturns.emplace_back(widget);
}

bool TKeyboardFeed::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::WindowDeactivate)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !Window)
        return false;
    // A release counts wherever it lands: a key held in the window may come up while a menu that
    // holds the keyboard is open (the window stays active), and it must not stay down.
    if (type == QEvent::KeyRelease) {
        Keys.KeyReleased(*static_cast<QKeyEvent*>(event));
        return false;
    }
    if (widget->window() != Window)
        return false;
    if (type == QEvent::WindowDeactivate) {
        if (widget == Window)
            Keys.ReleaseAll();
        return false;
    }
    Keys.KeyPressed(*static_cast<QKeyEvent*>(event));
    for (const QPointer<QWidget>& w : FocusReturns)
        if (w && w == widget && View)
            View->setFocus(Qt::OtherFocusReason);
    return false;
}

// --- 3. PollKeyboard
//
// Within a group every key that is down acts, in this order; a later key that writes the same
// command slot overwrites an earlier one (Right beats Left, Up with Shift turns MOVE into RUN).

namespace {

constexpr double HalfPi = std::numbers::pi / 2;

void PollTargetKeys(TKeyStates& keys, TCameraControl& camera)
{
    if (keys.CharKeyDown(U']'))
        camera.NextTarget();
    if (keys.CharKeyDown(U'['))
        camera.PreviousTarget();
    if (keys.CharKeyDown(U'0'))
        camera.FollowQuestrelBot();
    if (keys.CharKeyDown(U'p'))
        camera.FreeFlight();
    if (keys.CharKeyDown(U'\\'))
        camera.FollowFromLand();
}

void PollBotKeys(TKeyStates& keys, AIBot& bot, const std::function<void()>& kickReturn)
{
    if (keys.VirtualKeyDown(Qt::Key_Left))
        bot.TurnCommand = "TURNLEFT";
    if (keys.VirtualKeyDown(Qt::Key_Right))
        bot.TurnCommand = "TURNRIGHT";
    if (keys.CharKeyDown(U'a'))
        bot.TurnCommand = "SHIFTLEFT";
    if (keys.CharKeyDown(U'd'))
        bot.TurnCommand = "SHIFTRIGHT";
    if (keys.CharKeyDown(U'h'))
        bot.JumpCommand = "JETPACK";
    if (keys.VirtualKeyDown(Qt::Key_Up))
        bot.SetMoveCommand("MOVE");
    if (keys.VirtualKeyDown(Qt::Key_Up) && keys.VirtualKeyDown(Qt::Key_Shift))
        bot.SetMoveCommand("RUN");
    if (keys.VirtualKeyDown(Qt::Key_Down))
        bot.SetMoveCommand("MOVEBACK");
    if (keys.CharKeyDown(U'j'))
        bot.JumpCommand = "JUMP";

    struct TActionKey {
        char32_t Key;
        const char* Word;
    };
    static const TActionKey actionKeys[] = {
        {U'k', "KICK"}, {U'm', "KICKRETURN"}, {U'y', "GRAB"}, {U'u', "DROP"}, {U'l', "BONK"},
        {U',', "EAT"},  {U'.', "GIVE"},       {U'o', "THROW"}, {U'/', "USE"},  {U'1', "USE1"},
        {U'2', "USE2"}, {U'3', "USE3"},       {U'4', "USE4"},  {U'5', "USE5"},
    };
    for (const TActionKey& k : actionKeys)
        if (keys.CharKeyDown(k.Key))
            bot.ActionCommand = k.Word;
    if (keys.CharKeyDown(U'i') && kickReturn)
        kickReturn();
    if (keys.CharKeyDown(U'n'))
        bot.ActionCommand = "BOMB";
}

void PollFollowCameraKeys(TKeyStates& keys, AIPosition& goal)
{
    if (keys.CharKeyDown(U'=') || keys.CharKeyDown(U'+'))
        goal.AddH(-0.25f);
    if (keys.CharKeyDown(U'-'))
        goal.AddH(0.25f);
    if (keys.CharKeyDown(U'w') || keys.VirtualKeyDown(Qt::Key_Up))
        goal.AddY(-0.25f);
    if (keys.CharKeyDown(U's') || keys.VirtualKeyDown(Qt::Key_Down))
        goal.AddY(0.25f);
    if (keys.VirtualKeyDown(Qt::Key_Left) || keys.CharKeyDown(U'a'))
        goal.AddX(-0.25f);
    if (keys.VirtualKeyDown(Qt::Key_Right) || keys.CharKeyDown(U'd'))
        goal.AddX(0.25f);
}

void PollFreeCameraKeys(TKeyStates& keys, AIPosition& goal, AIPosition& focus)
{
    if (keys.VirtualKeyDown(Qt::Key_Up))
        goal.MoveForward(keys.VirtualKeyDown(Qt::Key_Shift) ? 0.8f : 0.25f);
    if (keys.VirtualKeyDown(Qt::Key_Down))
        goal.MoveForward(-0.25f);
    if (keys.VirtualKeyDown(Qt::Key_Left))
        goal.TurnLeftBy(0.04363323f);
    if (keys.VirtualKeyDown(Qt::Key_Right))
        goal.TurnRightBy(0.04363323f);
    if (keys.CharKeyDown(U'a'))
        goal.MoveInDirection(static_cast<float>(double(goal.Direction) - HalfPi), 0.25f);
    if (keys.CharKeyDown(U'd'))
        goal.MoveInDirection(static_cast<float>(double(goal.Direction) + HalfPi), 0.25f);
    if (keys.CharKeyDown(U'w')) {
        goal.SetH(static_cast<float>(double(goal.H) + 0.2));
        focus.SetH(static_cast<float>(double(focus.H) + 0.2));
    }
    if (keys.CharKeyDown(U's')) {
        goal.SetH(static_cast<float>(double(goal.H) - 0.2));
        focus.SetH(static_cast<float>(double(focus.H) - 0.2));
    }
    // Tilting writes the height itself: the look-at point may go below the land to look down.
    if (keys.VirtualKeyDown(Qt::Key_Home) || keys.CharKeyDown(U'r'))
        focus.H = static_cast<float>(double(focus.H) + 0.01);
    if (keys.VirtualKeyDown(Qt::Key_End) || keys.CharKeyDown(U'f'))
        focus.H = static_cast<float>(double(focus.H) - 0.01);
}

} // namespace

void PollKeyboard(TKeyStates& keys, const TKeyboardTargets& targets)
{
    TCameraControl& camera = *targets.Camera;
    AIUserControl& control = *targets.Control;
    PollTargetKeys(keys, camera);
    if (control.BotControl()) {
        // The keys belong to the bot even in the frames before the camera notices that it has
        // left the world; they then drive nothing.
        if (AIQuestrel* bot = control.UserBot())
            PollBotKeys(keys, *bot, targets.KickReturn);
        return;
    }
    if (camera.CameraMode == TCameraMode::Follow)
        PollFollowCameraKeys(keys, *camera.CameraGoal);
    else
        PollFreeCameraKeys(keys, *camera.CameraGoal, *camera.CameraFocus);
}

// --- 4. The X11 layout lookup
//
// Last in the unit: Xlib's macros (None, KeyPress, Bool) would clash with Qt's names.

#include <X11/Xlib.h>

std::function<quint32(char32_t)> NativeLayoutScanCode()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return {};
    Display* display = x11->display();
    return [display](char32_t ch) -> quint32 {
        // Latin-1 characters are their own keysyms; the rest of Unicode sits above 0x01000000.
        KeySym sym = (ch >= 0x20 && ch <= 0xFF) ? static_cast<KeySym>(ch)
                                                : static_cast<KeySym>(0x01000000 | ch);
        return XKeysymToKeycode(display, sym);
    };
}
