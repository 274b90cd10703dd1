// The monkey: the real main window under X, driven by a long run of random but valid actions
// from a fixed seed: keys of the keyboard control, every toolbar button, menu entry, check box,
// radio button, track bar and up-down box, mouse drags and wheel turns in the view, window sizes,
// and photographs into a scratch folder. Modal boxes and dialogs are answered as they come up, at
// random, so nothing waits for a person. Afterwards the window must still answer and the world
// must be whole.
//
//   questrel_monkey --actions N --seed S --assets DIR [--hang-seconds T]
//
// Exits 0 when all held; 1 with the reason when a check failed; 3 when the window hung.

#include "frontend/fEnvironment.h"
#include "frontend/fPhotograph.h"
#include "scene/SceneViewer.h"
#include "scene/io/BmpCodec.h"
#include "world/cAIWorld.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// --- the random source

// Our own mapping onto ranges, so that a seed gives the same run with every standard library.
class TDice {
public:
    explicit TDice(uint64_t seed) : Engine(seed) {}
    /// 0 .. n - 1
    int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Engine() % static_cast<uint64_t>(n)); }
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    std::mt19937_64 Engine;
};

// --- the hang watch

// The user-interface thread beats once per action and per answered box; a beat that does not
// come for the given time means the window hangs, and the process ends with what it was doing.
class THangWatch {
public:
    explicit THangWatch(int seconds) : Limit(seconds), Thread([this] { Watch(); }) {}
    ~THangWatch() {
        Stop = true;
        Thread.join();
    }
    void Beat(const char* doing) {
        Doing = doing;
        Beats.fetch_add(1);
    }

private:
    void Watch() {
        int64_t last = -1;
        auto since = std::chrono::steady_clock::now();
        while (!Stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const int64_t now = Beats.load();
            if (now != last) {
                last = now;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(Limit)) {
                std::fprintf(stderr, "monkey: the window hung for %d s while: %s\n", Limit, Doing.load());
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    }

    const int Limit;
    std::atomic<int64_t> Beats{0};
    std::atomic<const char*> Doing{"starting"};
    std::atomic<bool> Stop{false};
    std::thread Thread;
};

// --- the monkey

class TMonkey : public QObject {
public:
    TMonkey(TfmEnvironment& window, uint64_t seed, const QString& folder, THangWatch& watch)
        : Window(window), Dice(seed), Folder(folder), Watch(watch) {
        // Boxes are answered from a timer, the answer itself posted: an answer that opens the
        // next box must leave the timer free to answer that one too.
        Answerer = new QTimer(this);
        connect(Answerer, &QTimer::timeout, this, [this] { AnswerOpenBox(); });
        Answerer->start(15);
    }

    void Act(int number) {
        Number = number;
        QElapsedTimer clock;
        clock.start();
        const int roll = Dice.Below(1000);
        if (roll < 400) Key();
        else if (roll < 640) Press<QToolButton>("a toolbar button");
        else if (roll < 700) Press<QPushButton>("a run-control button");
        else if (roll < 730) Press<QRadioButton>("a time-mode button");
        else if (roll < 770) Press<QCheckBox>("a check box");
        else if (roll < 830) Slide();
        else if (roll < 880) Menu();
        else if (roll < 950) Mouse();
        else if (roll < 965) Resize();
        else if (roll < 975) Photograph();
        else Wait();
        Counts[LastKind] += 1;
        Milliseconds[LastKind] += clock.elapsed();
    }

    /// Lets go of every key still held.
    void ReleaseKeys() {
        for (const THeld& held : Held) Send(QEvent::KeyRelease, held);
        Held.clear();
    }

    std::map<std::string, int> Counts;
    std::map<std::string, int64_t> Milliseconds;
    int Answered = 0;

private:
    struct THeld {
        int Key;
        QString Text;
    };

    QWidget* Focus() {
        QWidget* w = QApplication::focusWidget();
        return w && w->window() == &Window ? w : static_cast<QWidget*>(Window.View);
    }

    void Send(QEvent::Type type, const THeld& key) {
        QKeyEvent event(type, key.Key, Qt::NoModifier, key.Text);
        QApplication::sendEvent(Focus(), &event);
    }

    // A key goes down (up to four at a time) or one that is down comes up.
    void Key() {
        LastKind = "key";
        Watch.Beat("a key");
        static const int virtualKeys[] = {Qt::Key_Up,   Qt::Key_Down, Qt::Key_Left,
                                          Qt::Key_Right, Qt::Key_Shift, Qt::Key_Home, Qt::Key_End};
        static const char characters[] = "wsadhjkmyul,.o/12345in0p[]\\=+-rfgqzxcvbet ";
        if (!Held.empty() && (Held.size() >= 4 || Dice.Chance(45))) {
            const size_t i = static_cast<size_t>(Dice.Below(static_cast<int>(Held.size())));
            Send(QEvent::KeyRelease, Held[i]);
            Held.erase(Held.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        THeld key;
        if (Dice.Chance(35)) {
            key.Key = virtualKeys[Dice.Below(std::size(virtualKeys))];
        } else {
            const char c = characters[Dice.Below(static_cast<int>(sizeof characters - 1))];
            key.Text = QString(QChar(c));
            key.Key = QChar(c).toUpper().unicode();
        }
        for (const THeld& h : Held)
            if (h.Key == key.Key) return;
        Send(QEvent::KeyPress, key);
        Held.push_back(key);
    }

    // Every visible, enabled widget of the kind in the main window, except the one that ends the run.
    template <typename T>
    std::vector<T*> Live() {
        std::vector<T*> out;
        for (T* w : Window.findChildren<T*>())
            if (w->isVisible() && w->isEnabled() && static_cast<QWidget*>(w) != Window.btnExit) out.push_back(w);
        return out;
    }

    template <typename T>
    void Press(const char* what) {
        LastKind = what;
        Watch.Beat(what);
        const std::vector<T*> all = Live<T>();
        if (all.empty()) return;
        QWidget* w = all[static_cast<size_t>(Dice.Below(static_cast<int>(all.size())))];
        // Mostly the clock is kept going, so that the world moves under the other actions.
        if (w == Window.btnStop && Dice.Chance(60)) w = Window.btnGo;
        if (w == Window.radTicking && Dice.Chance(60)) w = Window.radFlowing;
        // A click may open a box; the answerer closes it while the click waits.
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }

    void Slide() {
        LastKind = "a track bar";
        Watch.Beat(LastKind);
        const std::vector<QSlider*> all = Live<QSlider>();
        if (all.empty()) return;
        QSlider* s = all[static_cast<size_t>(Dice.Below(static_cast<int>(all.size())))];
        if (Dice.Chance(60)) {
            // Half the time near the low end: a short clock interval keeps the world busy.
            const int span = s->maximum() - s->minimum();
            s->setValue(Dice.Chance(50) ? Dice.Between(s->minimum(), s->maximum())
                                        : Dice.Between(s->minimum(), s->minimum() + span / 20));
        } else {
            static const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_PageDown,
                                           Qt::Key_Home, Qt::Key_End};
            s->setFocus();
            QTest::keyClick(s, keys[Dice.Below(std::size(keys))]);
        }
    }

    // A menu entry of the menu bar, but never the one that ends the program.
    void Menu() {
        LastKind = "a menu entry";
        Watch.Beat(LastKind);
        std::vector<QAction*> entries;
        for (QAction* top : Window.menuBar()->actions())
            if (QMenu* menu = top->menu())
                for (QAction* a : menu->actions())
                    if (!a->isSeparator() && a->isEnabled() && a->text().remove('&') != QLatin1String("Exit"))
                        entries.push_back(a);
        if (entries.empty()) return;
        QAction* chosen = entries[static_cast<size_t>(Dice.Below(static_cast<int>(entries.size())))];
        if (Dice.Chance(20)) {
            // Sometimes the long way: the menu opens under the pointer and is closed with Escape.
            if (QMenu* menu = qobject_cast<QMenu*>(chosen->parent())) {
                menu->popup(Window.mapToGlobal(QPoint(20, 20)));
                QTest::qWait(5);
                QTest::keyClick(menu, Qt::Key_Escape);
                return;
            }
        }
        chosen->trigger();
    }

    // Drags with either button, clicks and wheel turns in the 3D view.
    void Mouse() {
        LastKind = "the mouse in the view";
        Watch.Beat(LastKind);
        QWidget* view = Window.View;
        if (!view->isVisible()) return;
        const auto at = [&] { return QPoint(Dice.Below(std::max(1, view->width())), Dice.Below(std::max(1, view->height()))); };
        const Qt::MouseButton button = Dice.Chance(60) ? Qt::RightButton : Qt::LeftButton;
        if (Dice.Chance(25)) {
            const QPoint p = at();
            QWheelEvent wheel(p, view->mapToGlobal(p), QPoint(), QPoint(0, Dice.Chance(50) ? 120 : -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view, &wheel);
            return;
        }
        QTest::mousePress(view, button, Qt::NoModifier, at());
        for (int i = Dice.Below(6); i > 0; --i) {
            QTest::mouseMove(view, at(), 2);
        }
        QTest::mouseRelease(view, button, Qt::NoModifier, at());
    }

    void Resize() {
        LastKind = "a window size";
        Watch.Beat(LastKind);
        if (Window.isFullScreen() || Window.isMaximized()) return;
        Window.resize(Dice.Between(320, 1280), Dice.Between(240, 800));
    }

    void Photograph() {
        LastKind = "a photograph";
        Watch.Beat(LastKind);
        for (QToolButton* b : Live<QToolButton>())
            if (b->objectName() == QLatin1String("tbPhoto")) {
                QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
                return;
            }
    }

    void Wait() {
        LastKind = "a pause";
        Watch.Beat(LastKind);
        QTest::qWait(Dice.Between(1, 40));
    }

    // ---- the answers

    void AnswerOpenBox() {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) box = QApplication::activePopupWidget();
        if (!box || box == Answering) return;
        Answering = box;
        Watch.Beat("answering a box");
        QMetaObject::invokeMethod(this, [this, target = QPointer<QWidget>(box)] {
            if (target) Answer(target);
            Answering = nullptr;
        }, Qt::QueuedConnection);
    }

    void Answer(QWidget* box) {
        ++Answered;
        if (auto* photo = qobject_cast<TfmPhotograph*>(box)) return AnswerPhotograph(*photo);
        if (auto* files = qobject_cast<QFileDialog*>(box)) {
            if (Dice.Chance(50)) {
                // Pictures are asked for without a suffix; other files (the series) name theirs.
                const QString suffix = files->defaultSuffix().isEmpty() ? QStringLiteral("bmp") : files->defaultSuffix();
                files->selectFile(QDir(Folder).filePath(QStringLiteral("chosen-%1.%2").arg(Number).arg(suffix)));
                static_cast<QDialog*>(files)->accept();
            } else {
                files->reject();
            }
            return;
        }
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            const QList<QAbstractButton*> buttons = message->buttons();
            if (!buttons.isEmpty()) {
                buttons[Dice.Below(static_cast<int>(buttons.size()))]->click();
                return;
            }
        }
        if (auto* menu = qobject_cast<QMenu*>(box)) {
            menu->close();
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(box)) {
            dialog->reject();
            return;
        }
        box->close();
    }

    // Names and sizes, good and bad, then OK or Cancel. Sizes stay small: a photograph is drawn
    // afresh at its size, and the run should not spend its time drawing.
    void AnswerPhotograph(TfmPhotograph& dialog) {
        static const char* const names[] = {"", "snap", "two words", "dots.in.name", "x", "snapshot1"};
        static const char* const badSizes[] = {"", "0", "-4", "abc", "99999", " 12", "1e3"};
        if (Dice.Chance(40)) dialog.edName->setText(QString::fromLatin1(names[Dice.Below(std::size(names))]) +
                                                 QString::number(Number));
        for (QLineEdit* size : {dialog.edPhotoWidth, dialog.edPhotoHeight, dialog.edThumbWidth, dialog.edThumbHeight})
            size->setText(Dice.Chance(8) ? QString::fromLatin1(badSizes[Dice.Below(std::size(badSizes))])
                                         : QString::number(Dice.Between(1, 160)));
        if (Dice.Chance(30)) dialog.cbCreateThumbnail->click();
        if (Dice.Chance(10)) {
            QPushButton* browse = Dice.Chance(50) ? dialog.btnPhotograph : dialog.btnThumbnail;
            if (browse->isEnabled()) browse->click();
        }
        (Dice.Chance(75) ? dialog.btnOK : dialog.btnCancel)->click();
        // A refused size leaves the dialog open; it is answered again on the next round.
    }

    TfmEnvironment& Window;
    TDice Dice;
    QString Folder;
    THangWatch& Watch;
    QTimer* Answerer = nullptr;
    QPointer<QWidget> Answering;
    std::vector<THeld> Held;
    const char* LastKind = "";
    int Number = 0;
};

// --- the checks

int Fail(const std::string& why) {
    std::fprintf(stderr, "monkey: %s\n", why.c_str());
    return 1;
}

// Waits, serving events, until the condition holds or the time is up.
template <typename Condition>
bool WaitFor(Condition condition, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) return false;
        QTest::qWait(10);
    }
    return true;
}

// Every picture the run left in the folder is a whole bitmap.
int CheckPictures(const QString& folder, int& pictures) {
    QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.bmp")}, QDir::Files)) {
        TImage image;
        std::string error;
        if (!ReadBmpFile(dir.filePath(name).toStdString(), image, error))
            return Fail("the photograph " + name.toStdString() + " does not read back: " + error);
        ++pictures;
    }
    return 0;
}

struct TArguments {
    int Actions = 2000;
    uint64_t Seed = 1;
    QString Assets;
    int HangSeconds = 60;
    QString Journal;  ///< where the run's journal goes, or nowhere
};

bool ParseArguments(const QStringList& args, TArguments& out) {
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size()) return false;
        bool ok = true;
        if (a == QLatin1String("--actions")) out.Actions = args[++i].toInt(&ok);
        else if (a == QLatin1String("--seed")) out.Seed = args[++i].toULongLong(&ok);
        else if (a == QLatin1String("--assets")) out.Assets = args[++i];
        else if (a == QLatin1String("--hang-seconds")) out.HangSeconds = args[++i].toInt(&ok);
        else if (a == QLatin1String("--journal")) out.Journal = QFileInfo(args[++i]).absoluteFilePath();
        else return false;
        if (!ok) return false;
    }
    return out.Actions >= 0 && out.HangSeconds > 0;
}

}  // namespace

int main(int argc, char** argv) {
    SetDefaultSceneFormat();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName("Questrel");
    TArguments args;
    if (!ParseArguments(QApplication::arguments(), args)) {
        std::fprintf(stderr, "usage: questrel_monkey --actions N --seed S --assets DIR [--hang-seconds T] [--journal FILE]\n");
        return 2;
    }

    // The window reads its assets from, and puts its photographs into, the working directory:
    // a scratch folder with the built assets beside a "photos" folder.
    QTemporaryDir scratch;
    if (!scratch.isValid()) return Fail("no scratch folder");
    const QString photos = QDir(scratch.path()).filePath(QStringLiteral("photos"));
    QDir().mkpath(photos);
    for (const char* folder : {"models", "textures", "audio"})
        if (!args.Assets.isEmpty())
            QFile::link(QDir(args.Assets).absoluteFilePath(QString::fromLatin1(folder)),
                        QDir(scratch.path()).filePath(QString::fromLatin1(folder)));
    QDir::setCurrent(scratch.path());

    std::string problem;
    if (!CheckOpenGL(problem)) return Fail("no usable GL: " + problem);

    THangWatch watch(args.HangSeconds);
    int result = 0;
    int pictures = 0;
    int32_t ticks = 0;
    {
        TfmEnvironment window;
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) return Fail("the window never showed");
        // Without a window manager the keyboard goes where X puts the focus.
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                                      QString::number(window.winId())});
        WaitFor([&] { return window.isActiveWindow(); }, 5000);
        window.FocusView();

        TMonkey monkey(window, args.Seed, photos, watch);
        for (int i = 0; i < args.Actions && window.isVisible(); ++i) {
            monkey.Act(i);
            // Between two actions the world gets its next tick when the clock runs, as it would
            // under a person's hands, which are far slower than these.
            const int32_t tick = window.reality->TickCount;
            QElapsedTimer pause;
            pause.start();
            do QApplication::processEvents();
            while (window.RealityClock->isActive() && window.reality->TickCount == tick && pause.elapsed() < 15);
            if (i % 100 == 99) {
                const std::string broken = ValidateWorld();
                if (!broken.empty()) return Fail("after action " + std::to_string(i) + ": " + broken);
            }
        }
        monkey.ReleaseKeys();
        watch.Beat("the last checks");

        // Still there and still answering: the boxes are closed, time flows when asked to, and a
        // queued call comes through.
        if (!window.isVisible()) return Fail("the window has gone");
        if (!WaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000))
            return Fail("a box stays open");
        window.radFlowing->click();
        window.btnGo->click();
        const int32_t before = window.reality->TickCount;
        if (!WaitFor([&] { return window.reality->TickCount > before + 3; }, 10000))
            return Fail("time does not flow any more");
        bool answered = false;
        QTimer::singleShot(0, &window, [&] { answered = true; });
        if (!WaitFor([&] { return answered; }, 5000)) return Fail("the window does not answer");
        const std::string broken = ValidateWorld();
        if (!broken.empty()) return Fail("at the end: " + broken);
        ticks = window.reality->TickCount;

        std::string tally;
        for (const auto& [kind, count] : monkey.Counts) tally += " " + std::to_string(count) + " x " + kind + " (" + std::to_string(monkey.Milliseconds[kind]) + " ms),";
        std::printf("monkey: %d actions (seed %llu):%s %d boxes answered, %d ticks\n", args.Actions,
                    static_cast<unsigned long long>(args.Seed), tally.c_str(), monkey.Answered, ticks);
        if (!args.Journal.isEmpty()) {
            QString reason;
            if (!window.SaveJournalFile(args.Journal, reason)) return Fail("the journal: " + reason.toStdString());
        }
        // The way a person leaves: the EXIT button.
        window.btnExit->click();
        if (!WaitFor([&] { return !window.isVisible(); }, 5000)) return Fail("EXIT does not close the window");
    }
    result = CheckPictures(photos, pictures);
    if (result == 0) result = CheckPictures(scratch.path(), pictures);
    if (result == 0) std::printf("monkey: all held; %d pictures written, each reads back whole\n", pictures);
    return result;
}
