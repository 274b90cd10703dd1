#pragma once
// Keyboard control of the main window.
//   TKeyStates    which keys are held, fed by Qt's key events (auto-repeats dropped)
//   TKeyboardFeed the application-wide event filter that feeds the table from the main window
//   PollKeyboard  the once-per-frame reading of the keys into bot commands or camera moves

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/Qt>

#include <functional>
#include <string>
#include <vector>

class QKeyEvent;
class QWidget;
class TCameraControl;
class AIUserControl;

/// The held keys of the main window. A key is known by its native scan code when the platform
/// gives one, else by its Qt key code. Feeding the same event twice changes nothing, so an event
/// that Qt propagates from a child to its parents may be fed at every step.
class TKeyStates {
public:
    /// Records a key going down; auto-repeated events are ignored.
    void KeyPressed(const QKeyEvent& event);
    /// Records a key coming up; auto-repeated events are ignored.
    void KeyReleased(const QKeyEvent& event);
    /// Forgets every held key and every pending press. For when the window loses the keyboard:
    /// the releases of keys held at that moment will never reach it.
    void ReleaseAll();

    /// True while the key that types ch in the active layout is held, whatever modifiers ch
    /// needs. False when the layout has no key for ch.
    bool CharKeyDown(char32_t ch) const;
    /// True when the key is held now or was pressed since the previous test of that key.
    /// Arrow keys, Shift, Home and End are the keys the window tests this way.
    bool VirtualKeyDown(Qt::Key key);

    /// Maps a character to the native scan code of the key that types it in the active layout,
    /// or 0 when unknown. Set by the window on platforms that can answer; when unset (or it
    /// answers 0), a key counts for the characters it typed and named when it went down.
    std::function<quint32(char32_t)> LayoutScanCode;

private:
    struct THeldKey {
        quint32 ScanCode = 0;
        int Key = 0;
        std::u32string Typed;  // lower-cased characters the key produced or named at its press
    };
    std::vector<THeldKey> Held;
    std::vector<int> PressedSinceTest;  // Qt key codes

    static bool SameKey(const THeldKey& held, quint32 scanCode, int key);
};

/// The layout lookup of the X11 platform (XKeysymToKeycode), or an empty function on any other
/// platform. Call only after the QGuiApplication exists.
std::function<quint32(char32_t)> NativeLayoutScanCode();

/// Feeds a TKeyStates from every key press that reaches a widget of the main window and every
/// key release in the program, and drops the held keys when the main window stops being active.
/// Installed on the application; owns nothing it is given.
class TKeyboardFeed : public QObject {
    Q_OBJECT
public:
    /// keys must outlive the feed; window and view are watched, not owned.
    TKeyboardFeed(TKeyStates& keys, QWidget* window, QWidget* view, QObject* parent = nullptr);
    ~TKeyboardFeed() override;

    /// A widget that hands the keyboard focus back to the 3D view whenever a key goes down in it
    /// (the help text). Watched, not owned.
    void AddFocusReturn(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TKeyStates& Keys;
    QPointer<QWidget> Window;
    QPointer<QWidget> View;
    std::vector<QPointer<QWidget>> FocusReturns;
};

/// The window's state that PollKeyboard acts on. Nothing here is owned.
struct TKeyboardTargets {
    TCameraControl* Camera = nullptr;
    AIUserControl* Control = nullptr;
    /// The "Kick Return" button's click, run by the i key.
    std::function<void()> KickReturn;
};

/// Reads all keys once and acts: the target keys, then the bot keys while the keyboard drives the
/// bot, else the camera keys. Call from the render step only while the main window is active.
void PollKeyboard(TKeyStates& keys, const TKeyboardTargets& targets);
