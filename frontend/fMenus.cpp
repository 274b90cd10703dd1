// The main window's menus, its two display modes and the help panel.
//   1. the help panel: the fixed help text and the command box
//   2. the menus: File, View, Help
//   3. full screen and windowed
//   4. About and Exit

#include "frontend/fEnvironment.h"

#include "frontend/fPrompts.h"
#include "scene/SceneViewer.h"

#include <QtCore/QEvent>
#include <QtGui/QFont>
#include <QtGui/QKeySequence>
#include <QtGui/QGuiApplication>
#include <QtGui/QMoveEvent>
#include <QtGui/QResizeEvent>
#include <QtGui/QPalette>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QSplitterHandle>
#include <QtWidgets/QStatusBar>

#include <functional>

namespace {

/// The help panel is 180 pixels wide at start (its text box plus a 5-pixel border each side);
/// the splitter gives the view the rest and lets the user move the boundary.
constexpr int HelpPanelWidth = 180;
constexpr int HelpPanelBorder = 5;

class THelpText : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    QSize sizeHint() const override
    {
        return {HelpPanelWidth - 2 * HelpPanelBorder, QPlainTextEdit::sizeHint().height()};
    }
};

/// Runs OnKey for every key pressed in the widget it watches and swallows the key.
class TKeyCatcher : public QObject {
public:
    TKeyCatcher(std::function<void()> onKey, QObject* parent) : QObject(parent), OnKey(std::move(onKey)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        OnKey();
        return true;
    }

private:
    std::function<void()> OnKey;
};

QString Dashes(int count) { return QString(count, QLatin1Char('-')); }

/// Gives the window a border or takes it away. A shown window keeps its native window and stays
/// mapped: QWidget::setWindowFlags would hide it and show it anew, and the window would come
/// back without being the application's active window, so the keyboard would no longer steer.
void SetBorder(QWidget& window, bool border)
{
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::FramelessWindowHint, !border);
    if (flags == window.windowFlags())
        return;
    if (QWindow* native = window.windowHandle()) {
        window.overrideWindowFlags(flags);
        native->setFlags(flags);
    } else {
        window.setWindowFlags(flags);
    }
}

} // namespace

// --- 1. The help panel

QStringList TfmEnvironment::HelpLines()
{
    // A line that ends in a space runs on into the next one.
    return {
        "Vivarix 0.2",
        "",
        "Bot",
        Dashes(30),
        "H - Fly",
        "J - Jump",
        "K - Kick",
        "Y - Grab",
        "L - Bonk",
        "N - Bomb",
        "M - Kick To Teammate",
        "Up - Forward",
        "Down - Backward",
        "Left - Turn Left",
        "Right - Turn Right",
        "Shift - Run",
        "",
        "Items",
        Dashes(19),
        "U - Drop",
        "O - Throw",
        ", - Eat",
        ". - Give",
        "/ - Use",
        "1,2,3,4,5 - Use",
        "",
        "Camera",
        Dashes(24),
        "W - Raise",
        "S - Lower",
        "A - Push Left",
        "D - Push Right",
        "R - Look Up",
        "F - Look Down",
        "Up - Forwards",
        "Down - Backwards",
        "Left - Turn Left",
        "Right - Turn Right",
        "",
        "Notes ",
        Dashes(26),
        "Turn on dynamic world for ",
        "quick nature simulation.",
        "You can add a bot and ",
        "command it.",
        "Birds and crabs will die ",
        "without apples.",
        "Hawks will die without ",
        "birds.",
        "Bots can push blocks ",
        "around.",
        "Try bombing a block.",
        "A group of bombs will ",
        "make a bigger explosion.",
        "",
        "Goals",
        Dashes(27),
        "Finish physics system (75% ",
        "done)",
        "Create bots that build ",
        "structures.",
        "More creatures, better AI.",
        "",
        "Graphics",
        Dashes(29),
        "Excuse the bad graphics, ",
        "Im no artist!",
        "Please contribute models, ",
        "animations, and textures!",
    };
}

void TfmEnvironment::CreateHelpPanel()
{
    redIntro = new THelpText(PanelHelp);
    redIntro->setObjectName("redIntro");
    redIntro->setReadOnly(true);
    redIntro->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette colours = redIntro->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, QColor(0, 0, 128));
        colours.setColor(group, QPalette::Text, Qt::white);
    }
    redIntro->setPalette(colours);
    // A narrow sans-serif face, so that the longest lines fit the panel's start width in one row.
    QFont small = font();
    small.setFamilies({"Liberation Sans", "Arial", "Helvetica"});
    small.setStyleHint(QFont::SansSerif);
    small.setPointSize(8);
    redIntro->setFont(small);
    redIntro->setPlainText(HelpLines().join('\n'));
    // The help text is for reading: typing in it steers again at once.
    redIntro->installEventFilter(new TKeyCatcher([this] { FocusView(); }, redIntro));

    Panel7 = new QWidget(PanelHelp);
    Panel7->setObjectName("Panel7");
    edCommand = new QLineEdit(Panel7);
    edCommand->setObjectName("edCommand");
    btnCommand = new QPushButton(".", Panel7);
    btnCommand->setObjectName("btnCommand");
    btnCommand->setFixedWidth(24);
    auto* commandRow = new QHBoxLayout(Panel7);
    commandRow->setContentsMargins(0, 0, 0, 0);
    commandRow->addWidget(edCommand, 1);
    commandRow->addWidget(btnCommand);

    auto* column = new QVBoxLayout(PanelHelp);
    column->setContentsMargins(HelpPanelBorder, HelpPanelBorder, HelpPanelBorder, HelpPanelBorder);
    column->addWidget(redIntro, 1);
    column->addWidget(Panel7);
    PanelHelp->show();
}

// --- 2. The menus (the toolbars add "&Clear" between View and Help)

void TfmEnvironment::CreateMenus()
{
    File1 = menuBar()->addMenu("File");
    File1->setObjectName("File1");
    OpenWorld1 = File1->addAction("&Open World...", this, &TfmEnvironment::OpenWorld1Click);
    OpenWorld1->setObjectName("OpenWorld1");
    OpenWorld1->setShortcut(QKeySequence::Open);
    SaveWorld1 = File1->addAction("&Save World...", this, &TfmEnvironment::SaveWorld1Click);
    SaveWorld1->setObjectName("SaveWorld1");
    SaveWorld1->setShortcut(QKeySequence::Save);
    OpenAutosave1 = File1->addAction("Open &Autosave", this, &TfmEnvironment::OpenAutosave1Click);
    OpenAutosave1->setObjectName("OpenAutosave1");
    File1->addSeparator();
    SaveJournal1 = File1->addAction("Save &Journal...", this, &TfmEnvironment::SaveJournal1Click);
    SaveJournal1->setObjectName("SaveJournal1");
    File1->addSeparator();
    Exit1 = File1->addAction("Exit", this, &TfmEnvironment::Exit1Click);
    Exit1->setObjectName("Exit1");

    View1 = menuBar()->addMenu("&View");
    View1->setObjectName("View1");
    Fullscreen1 = View1->addAction("&Fullscreen", this, &TfmEnvironment::Fullscreen1Click);
    Fullscreen1->setObjectName("Fullscreen1");
    Windowed1 = View1->addAction("&Windowed", this, &TfmEnvironment::Windowed1Click);
    Windowed1->setObjectName("Windowed1");
}

void TfmEnvironment::CreateHelpMenu()
{
    Help1 = menuBar()->addMenu("Help");
    Help1->setObjectName("Help1");
    About1 = Help1->addAction("&About", this, &TfmEnvironment::About1Click);
    About1->setObjectName("About1");
}

// --- 3. Display modes. Only the window's own settings change, never the screen's display mode;
//    either mode may be chosen again and repeats the same settings.

void TfmEnvironment::Fullscreen1Click()
{
    // Covering the screen below replaces the normal size the window would come back to. A
    // maximised window's own normal size is not taken: at start it is the screen's size, made
    // for a desktop without a window manager, and with one it would put the title bar above the
    // screen and the status bar below it.
    if (!windowFlags().testFlag(Qt::FramelessWindowHint) && !windowState().testFlag(Qt::WindowMaximized)) {
        WindowedGeometry = geometry();
        WindowedFrame = frameGeometry();
    }
    Panel2->hide();
    Panel6->hide();
    Panel8->hide();
    PanelHelp->hide();
    if (QSplitterHandle* handle = SplitterHelp->handle(1))
        handle->hide();
    StatusBar->hide();
    SetBorder(*this, false);
    // Without a window manager nobody maximises: cover the screen all the same.
    if (QScreen* screen = this->screen())
        setGeometry(screen->availableGeometry());
    setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) | Qt::WindowMaximized);
    show();
    FocusView();
}

void TfmEnvironment::Windowed1Click()
{
    Panel6->show();
    Panel2->show();
    StatusBar->show();
    Panel8->show();
    PanelHelp->show();
    if (QSplitterHandle* handle = SplitterHelp->handle(1))
        handle->show();
    const bool wasNormal = !windowFlags().testFlag(Qt::FramelessWindowHint)
                           && !windowState().testFlag(Qt::WindowMaximized) && isVisible();
    const QRect place = wasNormal ? geometry() : WindowedPlace();
    SetBorder(*this, true);
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    setGeometry(place);
    PendingPlace = place;
    SinceWindowed.start();
    show();
    FocusView();
}

void TfmEnvironment::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    KeepWindowedPlace();
}

void TfmEnvironment::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    KeepWindowedPlace();
}

void TfmEnvironment::KeepWindowedPlace()
{
    if (!PendingPlace.isValid())
        return;
    if (!SinceWindowed.isValid() || SinceWindowed.elapsed() > 2000
        || windowState().testFlag(Qt::WindowMaximized) || windowFlags().testFlag(Qt::FramelessWindowHint)) {
        PendingPlace = QRect();
        return;
    }
    QScreen* screen = this->screen();
    if (screen && !screen->availableGeometry().contains(frameGeometry()) && geometry() != PendingPlace)
        setGeometry(PendingPlace);
}

QRect TfmEnvironment::WindowedPlace() const
{
    QScreen* screen = this->screen();
    if (!screen)
        return WindowedGeometry.isValid() ? WindowedGeometry : geometry();
    const QRect work = screen->availableGeometry();
    if (WindowedGeometry.isValid() && work.contains(WindowedFrame))
        return WindowedGeometry;
    // Three quarters of the work area, centred, leaves room for any frame a window manager
    // draws; a window that cannot be smaller than the work area starts at its top left corner.
    const QSize size = (work.size() * 3 / 4).expandedTo(minimumSizeHint()).boundedTo(work.size());
    return {work.topLeft() + QPoint((work.width() - size.width()) / 2, (work.height() - size.height()) / 2), size};
}

// --- 4. About and Exit

void TfmEnvironment::About1Click()
{
    Prompts().Message(this, "Questrel created by the Questrel developers");
}

void TfmEnvironment::Exit1Click()
{
    StopTime();
    close();
}
