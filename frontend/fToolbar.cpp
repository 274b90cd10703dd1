// The main window's toolbars and the Clear menu.
//   1. the image list: one small picture per button, drawn with QPainter
//   2. the up-down box
//   3. the upper toolbar
//   4. the lower toolbar
//   5. the Clear menu
//   6. the click handlers
//   7. plugging it all into the main window

#include "frontend/fToolbar.h"

#include "frontend/fCamera.h"
#include "frontend/fEnvironment.h"
#include "frontend/fMirror.h"
#include "frontend/fPrompts.h"
#include "frontend/fKeyboard.h"
#include "world/cAIDynamicWorld.h"
#include "scene/SceneObject.h"
#include "scene/SceneViewer.h"
#include "world/cAIWorld.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <numbers>

// ---------------------------------------------------------------------------------------------
// 1. The image list

namespace {

constexpr int IconPixels = 32;  // drawn at twice the 16-point size

// Every picture is drawn in a 16 x 16 design space.
using TPicture = void (*)(QPainter&);

void Outline(QPainter& p, const QColor& fill, qreal width = 0.8)
{
    p.setPen(QPen(QColor(30, 30, 30), width));
    p.setBrush(fill);
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour)
{
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QPointF d = to - from;
    const qreal len = std::hypot(d.x(), d.y());
    const QPointF u = d / len;
    const QPointF n(-u.y(), u.x());
    QPolygonF head;
    head << to + u * 1.2 << to - u * 2.8 + n * 2.6 << to - u * 2.8 - n * 2.6;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
}

void Ball(QPainter& p, QPointF c, qreal r)
{
    Outline(p, Qt::white);
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 40, 40));
    p.drawPie(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90 * 16, 60 * 16);
    p.setBrush(QColor(40, 90, 220));
    p.drawPie(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 210 * 16, 60 * 16);
    p.setBrush(QColor(250, 200, 30));
    p.drawPie(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 330 * 16, 60 * 16);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 30, 30), 0.8));
    p.drawEllipse(c, r, r);
}

void BirdShape(QPainter& p, QPointF c, qreal s, const QColor& colour)
{
    QPainterPath path;
    path.moveTo(c + QPointF(-6, -2) * s);
    path.quadTo(c + QPointF(-3, -5) * s, c + QPointF(0, 0) * s);
    path.quadTo(c + QPointF(3, -5) * s, c + QPointF(6, -2) * s);
    path.quadTo(c + QPointF(3, -2) * s, c + QPointF(0, 2) * s);
    path.quadTo(c + QPointF(-3, -2) * s, c + QPointF(-6, -2) * s);
    Outline(p, colour, 0.6);
    p.drawPath(path);
}

void Eye(QPainter& p, QPointF c)
{
    Outline(p, Qt::white);
    QPainterPath path;
    path.moveTo(c + QPointF(-6, 0));
    path.quadTo(c + QPointF(0, -5), c + QPointF(6, 0));
    path.quadTo(c + QPointF(0, 5), c + QPointF(-6, 0));
    p.drawPath(path);
    p.setBrush(QColor(40, 90, 200));
    p.drawEllipse(c, 2, 2);
}

void Brick(QPainter& p, QRectF r, const QColor& colour)
{
    Outline(p, colour);
    p.drawRect(r);
    p.setPen(QPen(colour.darker(160), 0.6));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.center().y()));
}

void Robot(QPainter& p, QPointF c, qreal s, const QColor& colour)
{
    Outline(p, colour);
    p.drawRoundedRect(QRectF(c.x() - 4 * s, c.y() - 3 * s, 8 * s, 7 * s), 1.5 * s, 1.5 * s);
    p.setBrush(Qt::white);
    p.drawEllipse(c + QPointF(-1.8, 0) * s, 1.1 * s, 1.1 * s);
    p.drawEllipse(c + QPointF(1.8, 0) * s, 1.1 * s, 1.1 * s);
    p.setPen(QPen(QColor(30, 30, 30), 0.8));
    p.drawLine(c + QPointF(0, -3) * s, c + QPointF(0, -5.5) * s);
    p.setBrush(QColor(230, 60, 60));
    p.drawEllipse(c + QPointF(0, -5.8) * s, 0.9 * s, 0.9 * s);
}

void DrawApple(QPainter& p)
{
    Outline(p, QColor(210, 30, 30));
    p.drawEllipse(QPointF(8, 9.5), 5.5, 5);
    p.setPen(QPen(QColor(90, 60, 20), 1.2));
    p.drawLine(QPointF(8, 5), QPointF(8.8, 2));
    Outline(p, QColor(60, 170, 50), 0.5);
    p.drawEllipse(QPointF(10.8, 3.2), 2, 1);
}

void DrawBrick(QPainter& p)
{
    Outline(p, QColor(200, 100, 50));
    QPolygonF top, side;
    top << QPointF(2, 6) << QPointF(6, 2) << QPointF(14, 2) << QPointF(10, 6);
    side << QPointF(10, 6) << QPointF(14, 2) << QPointF(14, 10) << QPointF(10, 14);
    p.drawRect(QRectF(2, 6, 8, 8));
    p.setBrush(QColor(230, 140, 80));
    p.drawPolygon(top);
    p.setBrush(QColor(150, 70, 35));
    p.drawPolygon(side);
}

void DrawCrab(QPainter& p)
{
    p.setPen(QPen(QColor(160, 30, 20), 1));
    for (int i = -1; i <= 1; ++i) {
        p.drawLine(QPointF(5, 10 + i * 1.5), QPointF(1.5, 12 + i * 1.5));
        p.drawLine(QPointF(11, 10 + i * 1.5), QPointF(14.5, 12 + i * 1.5));
    }
    Outline(p, QColor(230, 70, 40));
    p.drawEllipse(QPointF(8, 10), 4.5, 3);
    p.drawEllipse(QPointF(3, 5), 2, 1.6);
    p.drawEllipse(QPointF(13, 5), 2, 1.6);
}

void DrawGrazer(QPainter& p)
{
    Outline(p, QColor(170, 130, 80));
    p.drawEllipse(QRectF(3, 5, 9, 5));
    p.drawEllipse(QRectF(10.5, 3, 4, 3));
    p.setPen(QPen(QColor(90, 60, 30), 1.2));
    for (qreal x : {4.5, 6.5, 9.0, 11.0})
        p.drawLine(QPointF(x, 9.5), QPointF(x, 14));
}

void DrawTrex(QPainter& p)
{
    QPainterPath path;
    path.moveTo(1, 12);
    path.lineTo(6, 8);
    path.lineTo(9, 4);
    path.lineTo(14, 3);
    path.lineTo(14.5, 6);
    path.lineTo(11, 7);
    path.lineTo(10, 10);
    path.lineTo(10, 14);
    path.lineTo(8, 14);
    path.lineTo(7.5, 11);
    path.lineTo(5.5, 14);
    path.lineTo(4, 14);
    path.lineTo(5, 10.5);
    path.closeSubpath();
    Outline(p, QColor(70, 150, 60));
    p.drawPath(path);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12.5, 4.2), 0.6, 0.6);
}

void DrawNet(QPainter& p)
{
    Outline(p, QColor(80, 140, 230));
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setPen(QPen(QColor(230, 240, 255), 0.6));
    for (int i = -1; i <= 1; ++i) {
        p.drawLine(QPointF(8 + i * 3, 2), QPointF(8 + i * 3, 14));
        p.drawLine(QPointF(2, 8 + i * 3), QPointF(14, 8 + i * 3));
    }
}

void DrawCastle(QPainter& p)
{
    QPainterPath path;
    path.moveTo(1.5, 15);
    path.lineTo(1.5, 3);
    for (qreal x = 1.5; x < 14; x += 3.25) {
        path.lineTo(x + 1.6, 3);
        path.lineTo(x + 1.6, 5);
        path.lineTo(x + 3.25, 5);
        path.lineTo(x + 3.25, 3);
    }
    path.lineTo(14.5, 15);
    path.closeSubpath();
    Outline(p, QColor(170, 170, 175));
    p.drawPath(path);
    p.setBrush(QColor(60, 40, 30));
    p.drawRoundedRect(QRectF(6, 9, 4, 6), 1.8, 1.8);
}

void DrawSquad(QPainter& p)
{
    // Two team mates side by side, apart enough to stay two at 16 pixels.
    Robot(p, QPointF(4.1, 9.6), 0.85, QColor(90, 160, 230));
    Robot(p, QPointF(11.9, 9.6), 0.85, QColor(240, 170, 40));
}

void DrawKickReturn(QPainter& p)
{
    Ball(p, QPointF(11, 11), 3.5);
    p.setPen(QPen(QColor(30, 130, 40), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(2.5, 2, 10, 9), 0, 180 * 16);
    Arrow(p, QPointF(2.6, 6.2), QPointF(2.6, 8.5), QColor(30, 130, 40));
}

void DrawWeapon(QPainter& p)
{
    Outline(p, QColor(90, 90, 100));
    QPolygonF gun;
    gun << QPointF(1.5, 5) << QPointF(14.5, 5) << QPointF(14.5, 8) << QPointF(7, 8)
        << QPointF(6, 13) << QPointF(3, 13) << QPointF(3.5, 8) << QPointF(1.5, 8);
    p.drawPolygon(gun);
    p.setBrush(QColor(250, 170, 30));
    p.drawRect(QRectF(12, 3.5, 1.5, 1.5));
}

void DrawStructure(QPainter& p)
{
    Brick(p, QRectF(1, 11, 7, 4), QColor(200, 100, 50));
    Brick(p, QRectF(8, 11, 7, 4), QColor(190, 95, 45));
    Brick(p, QRectF(4.5, 7, 7, 4), QColor(210, 110, 55));
    Brick(p, QRectF(6, 3, 5, 4), QColor(200, 100, 50));
}

void DrawPhoto(QPainter& p)
{
    Outline(p, QColor(70, 70, 80));
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
    p.drawRect(QRectF(5, 2.5, 4, 2));
    p.setBrush(QColor(150, 200, 250));
    p.drawEllipse(QPointF(8, 9), 3, 3);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12.5, 6.5), 0.8, 0.8);
}

void DrawCameraToggle(QPainter& p)
{
    Outline(p, QColor(60, 60, 70));
    p.drawRoundedRect(QRectF(1.5, 5, 9, 7), 1, 1);
    QPolygonF lens;
    lens << QPointF(10.5, 7.5) << QPointF(14.5, 5) << QPointF(14.5, 12) << QPointF(10.5, 9.5);
    p.drawPolygon(lens);
    p.setBrush(QColor(200, 60, 60));
    p.drawEllipse(QPointF(4, 3), 1.8, 1.8);
    p.drawEllipse(QPointF(8, 3), 1.8, 1.8);
}

void DrawBot(QPainter& p)
{
    Robot(p, QPointF(8, 9.5), 1.3, QColor(90, 160, 230));
}

void DrawTree(QPainter& p)
{
    Outline(p, QColor(120, 80, 40));
    p.drawRect(QRectF(7, 9, 2, 6));
    Outline(p, QColor(60, 160, 60));
    p.drawEllipse(QPointF(8, 6), 6, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 30, 30));
    p.drawEllipse(QPointF(5.5, 6), 1, 1);
    p.drawEllipse(QPointF(10, 4.5), 1, 1);
    p.drawEllipse(QPointF(9.5, 8), 1, 1);
}

void DrawBird(QPainter& p)
{
    BirdShape(p, QPointF(8, 9), 1.2, QColor(70, 110, 200));
}

void DrawDynamicWorld(QPainter& p)
{
    Outline(p, QColor(60, 130, 220));
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 170, 60));
    p.drawEllipse(QPointF(6, 6), 3, 2);
    p.drawEllipse(QPointF(10, 10.5), 2.5, 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(250, 250, 250), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(3.5, 3.5, 9, 9), 30 * 16, 120 * 16);
}

void DrawNextTarget(QPainter& p)
{
    Outline(p, Qt::NoBrush);
    p.drawEllipse(QPointF(11, 8), 3.5, 3.5);
    p.drawEllipse(QPointF(11, 8), 1, 1);
    Arrow(p, QPointF(1.5, 8), QPointF(6.5, 8), QColor(30, 110, 200));
}

void DrawPreviousTarget(QPainter& p)
{
    Outline(p, Qt::NoBrush);
    p.drawEllipse(QPointF(5, 8), 3.5, 3.5);
    p.drawEllipse(QPointF(5, 8), 1, 1);
    Arrow(p, QPointF(14.5, 8), QPointF(9.5, 8), QColor(30, 110, 200));
}

void DrawForward(QPainter& p) { Arrow(p, QPointF(8, 14), QPointF(8, 3), QColor(30, 110, 200)); }
void DrawBack(QPainter& p) { Arrow(p, QPointF(8, 2), QPointF(8, 13), QColor(30, 110, 200)); }

void DrawTurn(QPainter& p, bool left)
{
    p.setPen(QPen(QColor(30, 110, 200), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(3, 4, 10, 10), 20 * 16, 140 * 16);
    if (left)
        Arrow(p, QPointF(3.6, 7.5), QPointF(3.6, 11), QColor(30, 110, 200));
    else
        Arrow(p, QPointF(12.4, 7.5), QPointF(12.4, 11), QColor(30, 110, 200));
}
void DrawTurnLeft(QPainter& p) { DrawTurn(p, true); }
void DrawTurnRight(QPainter& p) { DrawTurn(p, false); }

void DrawLift(QPainter& p)
{
    Outline(p, QColor(200, 200, 200));
    p.drawRect(QRectF(2, 12.5, 12, 2));
    Arrow(p, QPointF(8, 11), QPointF(8, 2.5), QColor(30, 150, 60));
}

void DrawSink(QPainter& p)
{
    Outline(p, QColor(200, 200, 200));
    p.drawRect(QRectF(2, 12.5, 12, 2));
    Arrow(p, QPointF(8, 1.5), QPointF(8, 9.5), QColor(200, 60, 40));
}

void DrawShuffleLeft(QPainter& p)
{
    Outline(p, QColor(200, 200, 200));
    p.drawRect(QRectF(12.5, 2, 2, 12));
    Arrow(p, QPointF(11, 8), QPointF(2.5, 8), QColor(30, 110, 200));
}

void DrawShuffleRight(QPainter& p)
{
    Outline(p, QColor(200, 200, 200));
    p.drawRect(QRectF(1.5, 2, 2, 12));
    Arrow(p, QPointF(5, 8), QPointF(13.5, 8), QColor(30, 110, 200));
}

void DrawLookDown(QPainter& p)
{
    Eye(p, QPointF(8, 5));
    Arrow(p, QPointF(8, 9), QPointF(8, 13.5), QColor(200, 60, 40));
}

void DrawLookLeft(QPainter& p)
{
    Eye(p, QPointF(10, 8));
    Arrow(p, QPointF(4.5, 8), QPointF(1.2, 8), QColor(200, 60, 40));
}

void DrawLookRight(QPainter& p)
{
    Eye(p, QPointF(6, 8));
    Arrow(p, QPointF(11.5, 8), QPointF(14.8, 8), QColor(200, 60, 40));
}

void DrawLookUp(QPainter& p)
{
    Eye(p, QPointF(8, 11));
    Arrow(p, QPointF(8, 7), QPointF(8, 2.5), QColor(30, 150, 60));
}

void DrawFetchBird(QPainter& p)
{
    BirdShape(p, QPointF(10, 6), 0.9, QColor(70, 110, 200));
    Arrow(p, QPointF(9, 9.5), QPointF(2.5, 13.5), QColor(30, 130, 40));
}

void DrawNewBall(QPainter& p) { Ball(p, QPointF(8, 8), 6); }

void DrawBomb(QPainter& p)
{
    Outline(p, QColor(35, 35, 40));
    p.drawEllipse(QPointF(7, 10), 5, 5);
    p.setPen(QPen(QColor(120, 90, 50), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(9.5, 2, 5, 6), 90 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 170, 20));
    p.drawEllipse(QPointF(12.5, 2.2), 1.6, 1.6);
    p.setBrush(QColor(120, 120, 130));
    p.drawEllipse(QPointF(5.3, 8.2), 1.2, 1.2);
}

void DrawFetchBall(QPainter& p)
{
    // Shared with the hawk button: a bird of prey carrying a ball.
    BirdShape(p, QPointF(8, 6.5), 1.2, QColor(120, 80, 40));
    Outline(p, QColor(250, 200, 40), 0.5);
    p.drawEllipse(QPointF(8, 8), 1, 1);
    Ball(p, QPointF(8, 12.3), 2.9);
}

struct TPictureEntry {
    int Index;
    TPicture Draw;
};

const TPictureEntry Pictures[] = {
    {9, DrawApple},          {10, DrawBrick},        {12, DrawCrab},
    {13, DrawFetchBall},     {14, DrawGrazer},       {15, DrawTrex},
    {16, DrawNet},           {17, DrawCastle},       {18, DrawSquad},
    {19, DrawKickReturn},    {22, DrawWeapon},       {26, DrawStructure},
    {34, DrawPhoto},         {39, DrawCameraToggle}, {45, DrawBot},
    {47, DrawTree},          {53, DrawBird},         {63, DrawDynamicWorld},
    {64, DrawNextTarget},    {65, DrawPreviousTarget}, {66, DrawForward},
    {67, DrawBack},          {68, DrawTurnLeft},     {69, DrawTurnRight},
    {71, DrawFetchBird},     {74, DrawNewBall},      {93, DrawBomb},
    {95, DrawLift},          {96, DrawSink},         {97, DrawShuffleLeft},
    {98, DrawShuffleRight},  {99, DrawLookDown},     {100, DrawLookLeft},
    {101, DrawLookRight},    {102, DrawLookUp},
};

} // namespace

std::vector<QImage> DrawIconImages()
{
    std::vector<QImage> images;
    images.reserve(IconCount);
    for (int i = 0; i < IconCount; ++i) {
        QImage image(IconPixels, IconPixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        images.push_back(image);
    }
    for (const TPictureEntry& entry : Pictures) {
        QPainter painter(&images[static_cast<size_t>(entry.Index)]);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(IconPixels / 16.0, IconPixels / 16.0);
        entry.Draw(painter);
    }
    return images;
}

// ---------------------------------------------------------------------------------------------
// 2. The up-down box

TUpDown::TUpDown(int minimum, int maximum, int position, QWidget* parent)
    : QWidget(parent), Min(minimum), Max(maximum), CurrentPosition(position)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    UpButton = new QToolButton(this);
    UpButton->setArrowType(Qt::UpArrow);
    DownButton = new QToolButton(this);
    DownButton->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {UpButton, DownButton}) {
        b->setFixedSize(16, 11);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    connect(UpButton, &QToolButton::clicked, this, [this] { Click(true); });
    connect(DownButton, &QToolButton::clicked, this, [this] { Click(false); });
}

void TUpDown::Click(bool up)
{
    CurrentPosition = std::clamp(CurrentPosition + (up ? 1 : -1), Min, Max);
    emit Clicked(CurrentPosition);
}

// ---------------------------------------------------------------------------------------------
// 3. The upper toolbar

namespace {

// Keeps a button's hint as its tooltip text while never showing it.
class THiddenHint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};

} // namespace

TToolbars::TToolbars(const TToolbarHooks& hooks, QWidget* window)
    : QObject(window), imgIcons(DrawIconImages()), Hooks(hooks), Window(window)
{
    CreateUpperToolbar();
    CreateLowerToolbar();
    CreateClearMenu();
}

QToolButton* TToolbars::AddButton(QToolBar* bar, const char* name, int image, const char* hint,
                                  bool showHint, std::function<void()> click)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon(QPixmap::fromImage(imgIcons[static_cast<size_t>(image)])));
    button->setIconSize(QSize(16, 16));
    button->setFixedWidth(24);
    button->setProperty("imageIndex", image);
    // The view keeps the keyboard: clicking a button must not take the focus from it.
    button->setFocusPolicy(Qt::NoFocus);
    if (hint) {
        button->setToolTip(QString::fromUtf8(hint));
        button->setProperty("showHint", showHint);
        if (!showHint)
            button->installEventFilter(new THiddenHint(button));
    }
    if (click)
        connect(button, &QToolButton::clicked, this, std::move(click));
    bar->addWidget(button);
    return button;
}

void TToolbars::PlaceKind(int kind)
{
    Hooks.Reality->Environment->ThingList->CreateThing(kind);
}

void TToolbars::CreateUpperToolbar()
{
    UpperToolbar = new QToolBar(Window);
    UpperToolbar->setObjectName(QStringLiteral("UpperToolbar"));
    UpperToolbar->setMovable(false);
    UpperToolbar->setIconSize(QSize(16, 16));
    AIThingList& things = *Hooks.Reality->Environment->ThingList;
    AIUserControl& control = *Hooks.Control;
    QToolBar* bar = UpperToolbar;

    tbDynamicWorld = AddButton(bar, "tbDynamicWorld", 63, "Dynamic World", true, nullptr);
    tbDynamicWorld->setCheckable(true);
    tbCube = AddButton(bar, "tbCube", 10, "Brick", true, [this] { PlaceKind(tkBrick); });
    tbStructure = AddButton(bar, "tbStructure", 26, "Structure", true, [&things] { PlaceBrickHeap(things); });
    tbNewBall = AddButton(bar, "tbNewBall", 74, "New Ball", true, [this] { NewBallClick(); });
    tbControlBot = AddButton(bar, "tbControlBot", 45, "New Control Bot", true, [this] { ControlBotClick(); });
    tbApple = AddButton(bar, "tbApple", 9, "Apple", true, [this] { PlaceKind(tkApple); });
    tbTree = AddButton(bar, "tbTree", 47, "Apple Tree", true, [this] { PlaceKind(tkAppleTree); });
    tbBird = AddButton(bar, "tbBird", 53, "Bird", true, [this] { PlaceKind(tkBird); });
    tbBomb = AddButton(bar, "tbBomb", 93, "Bomb", true, [&control] { UserBotBomb(control); });
    bar->addSeparator();
    tbNewBot = AddButton(bar, "tbNewBot", 45, "New Questrel", true, [this] { PlaceKind(tkQuestrelBot); });
    tbFetch = AddButton(bar, "tbFetch", 13, "Fetch a Ball", true,
                        [&things, &control] { FetchBallErrand(things, control); });
    tbKickReturn = AddButton(bar, "tbKickReturn", 19, "Kick Return", false, [this] { KickReturnClick(); });
    tbFetchBird = AddButton(bar, "tbFetchBird", 71, "Fetch Bird", true,
                            [&things, &control] { FetchBirdErrand(things, control); });
    tbFetchApple = AddButton(bar, "tbFetchApple", 9, "Fetch Apple", false,
                             [&things, &control] { FetchAppleErrand(things, control); });
    tbGlobalBot = AddButton(bar, "tbGlobalBot", 18, "Global Bot", true, [this] { PlaceKind(tkGlobalBot); });
    bar->addSeparator();
    tbCrab = AddButton(bar, "tbCrab", 12, "Crab", true, [this] { PlaceKind(tkCrab); });
    tbHawk = AddButton(bar, "tbHawk", 13, "Hawk", true, [this] { PlaceKind(tkHawk); });
    tbGrazer = AddButton(bar, "tbGrazer", 14, "Grazer", true, [this] { PlaceKind(tkGrazer); });
    tbTrex = AddButton(bar, "tbTrex", 15, "Trex", true, [this] { PlaceKind(tkTrex); });
    tbNet = AddButton(bar, "tbNet", 16, "Net", true, [this] { PlaceKind(tkNet); });
    tbWeapon = AddButton(bar, "tbWeapon", 22, nullptr, true, [this] { PlaceKind(tkWeapon); });
    bar->addSeparator();
    tbCastle = AddButton(bar, "tbCastle", 17, "Castle", true, [this] { CastleClick(); });

    auto addUpDown = [this, bar](const char* editName, const char* upDownName, int minimum,
                                 int maximum, QLineEdit*& edit, TUpDown*& upDown) {
        edit = new QLineEdit(QStringLiteral("2"), bar);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setReadOnly(true);
        edit->setEnabled(false);
        edit->setFixedWidth(28);
        upDown = new TUpDown(minimum, maximum, 2, bar);
        upDown->setObjectName(QString::fromLatin1(upDownName));
        QLineEdit* display = edit;
        connect(upDown, &TUpDown::Clicked, this,
                [display](int position) { display->setText(QString::number(position)); });
        bar->addWidget(edit);
        bar->addWidget(upDown);
    };
    addUpDown("edCastleSize", "udCastleSize", 2, 15, edCastleSize, udCastleSize);
    addUpDown("edCastleHeight", "udCastleHeight", 1, 8, edCastleHeight, udCastleHeight);

    ToolButton2 = AddButton(bar, "ToolButton2", 18, nullptr, true, [this] { StructureClick(); });

    tbGravity = new QSlider(Qt::Horizontal, bar);
    tbGravity->setObjectName(QStringLiteral("tbGravity"));
    tbGravity->setRange(0, 100);
    tbGravity->setValue(1);
    tbGravity->setTickPosition(QSlider::TicksBelow);
    tbGravity->setTickInterval(1);
    tbGravity->setFixedWidth(150);
    // Connected after the start value is set: gravity keeps its own start until the first move.
    AIEnvironment& environment = *Hooks.Reality->Environment;
    connect(tbGravity, &QSlider::valueChanged, this, [this, &environment](int position) {
        SetGravityFromControl(environment, position);
        Hooks.FocusView();
    });
    // A click on the handle that moves nothing still hands the keys back to the view, or the
    // next arrow key meant for the bot would move the bar.
    connect(tbGravity, &QSlider::sliderReleased, this, [this] { Hooks.FocusView(); });
    bar->addWidget(tbGravity);
}

// ---------------------------------------------------------------------------------------------
// 4. The lower toolbar

void TToolbars::CreateLowerToolbar()
{
    LowerToolbar = new QToolBar(Window);
    LowerToolbar->setObjectName(QStringLiteral("LowerToolbar"));
    LowerToolbar->setMovable(false);
    LowerToolbar->setIconSize(QSize(16, 16));
    TCameraControl& camera = *Hooks.Camera;
    TKeyStates& keys = *Hooks.Keys;
    QToolBar* bar = LowerToolbar;

    tbCamera = AddButton(bar, "tbCamera", 39, nullptr, true, [&camera] { camera.Toggle(); });
    tbPreviousTarget = AddButton(bar, "tbPreviousTarget", 65, nullptr, true, [&camera] { camera.PreviousTarget(); });
    tbNextTarget = AddButton(bar, "tbNextTarget", 64, nullptr, true, [&camera] { camera.NextTarget(); });
    bar->addSeparator();
    tbCameraUp = AddButton(bar, "tbCameraUp", 66, nullptr, true,
                           [&camera, &keys] { camera.Forward(keys.VirtualKeyDown(Qt::Key_Shift)); });
    tbCameraDown = AddButton(bar, "tbCameraDown", 67, nullptr, true, [&camera] { camera.Back(); });
    tbCameraLeft = AddButton(bar, "tbCameraLeft", 68, nullptr, true, [&camera] { camera.TurnLeft(); });
    tbCameraRight = AddButton(bar, "tbCameraRight", 69, nullptr, true, [&camera] { camera.TurnRight(); });
    bar->addSeparator();
    tbCameraLift = AddButton(bar, "tbCameraLift", 95, nullptr, true, [&camera] { camera.Lift(); });
    tbCameraSink = AddButton(bar, "tbCameraSink", 96, nullptr, true, [&camera] { camera.Sink(); });
    tbCameraShuffleLeft = AddButton(bar, "tbCameraShuffleLeft", 97, nullptr, true, [&camera] { camera.ShuffleLeft(); });
    tbCameraShuffleRight = AddButton(bar, "tbCameraShuffleRight", 98, nullptr, true, [&camera] { camera.ShuffleRight(); });
    bar->addSeparator();
    tbCameraLookUp = AddButton(bar, "tbCameraLookUp", 102, nullptr, true, [&camera] { camera.LookUp(); });
    tbCameraLookDown = AddButton(bar, "tbCameraLookDown", 99, nullptr, true, [&camera] { camera.LookDown(); });
    tbCameraLookLeft = AddButton(bar, "tbCameraLookLeft", 100, nullptr, true, nullptr);
    tbCameraLookRight = AddButton(bar, "tbCameraLookRight", 101, nullptr, true, nullptr);
    bar->addSeparator();
    tbPhoto = AddButton(bar, "tbPhoto", 34, "Photograph", true, [this] {
        if (PhotographClick)
            PhotographClick();
    });
    bar->addSeparator();

    cbShoulderCam = new QCheckBox(QStringLiteral("Shoulder Cam"), bar);
    cbShoulderCam->setObjectName(QStringLiteral("cbShoulderCam"));
    cbShoulderCam->setChecked(true);
    camera.ShoulderCam = true;
    connect(cbShoulderCam, &QCheckBox::toggled, this, [this, &camera](bool checked) {
        camera.ShoulderCam = checked;
        Hooks.FocusView();
    });
    bar->addWidget(cbShoulderCam);

    cbTextured = new QCheckBox(QStringLiteral("Textured"), bar);
    cbTextured->setObjectName(QStringLiteral("cbTextured"));
    cbTextured->setChecked(true);
    connect(cbTextured, &QCheckBox::toggled, this, [this] { Hooks.FocusView(); });
    bar->addWidget(cbTextured);

    cbFootball = new QCheckBox(QStringLiteral("Football"), bar);
    cbFootball->setObjectName(QStringLiteral("cbFootball"));
    cbFootball->setChecked(false);
    bar->addWidget(cbFootball);
}

// ---------------------------------------------------------------------------------------------
// 5. The Clear menu

void TToolbars::CreateClearMenu()
{
    ClearMenu = new QMenu(QStringLiteral("&Clear"), Window);
    ClearMenu->setObjectName(QStringLiteral("Clear1"));
    // Enabled: a user who has filled the world expects a way to start over.
    miClearEverything = ClearMenu->addAction(QStringLiteral("&Everything"), this,
                                             [this] { ClearEverythingClick(); });
    miClearEverything->setObjectName(QStringLiteral("Everything1"));
    miClearBoxes = ClearMenu->addAction(QStringLiteral("&Boxes"), this,
                                        [this] { ClearBricks(*Hooks.Reality->Environment->ThingList); });
    miClearBoxes->setObjectName(QStringLiteral("Boxes1"));
}

// ---------------------------------------------------------------------------------------------
// 6. The click handlers

bool TToolbars::DynamicWorld() const
{
    return tbDynamicWorld->isChecked();
}

bool TToolbars::Textured() const
{
    return cbTextured->isChecked();
}

void TToolbars::KickReturnClick()
{
    KickReturnErrand(*Hooks.Reality->Environment->ThingList, *Hooks.Control);
}

void TToolbars::NewBallClick()
{
    PlaceBall(*Hooks.Reality->Environment->ThingList, *Hooks.Camera->CameraFocus, cbFootball->isChecked());
}

void TToolbars::ControlBotClick()
{
    AIUserControl& control = *Hooks.Control;
    if (control.BotControl()) {
        Prompts().Message(Window, QStringLiteral("You already have a bot."));
        return;
    }
    AIQuestrel* bot = TakeControlBot(*Hooks.Reality->Environment->ThingList, control);
    // The follow link names the bot made at start-up. Once that bot has gone, the link would make
    // every follow step drop its target and take the keyboard from the new bot; it follows the
    // new bot instead.
    AILink* follow = Hooks.Camera->FollowLink;
    if (bot && !follow->IsLinked())
        follow->LinkTo(bot);
}

void TToolbars::CastleClick()
{
    RebuildCastle(*Hooks.Reality, *Hooks.Control, udCastleHeight->Position(), udCastleSize->Position(),
                  Hooks.FrameStep);
}

void TToolbars::StructureClick()
{
    RebuildStructure(*Hooks.Reality, udCastleHeight->Position(), udCastleSize->Position(), Hooks.FrameStep);
}

void TToolbars::ClearEverythingClick()
{
    AIQuestrel* bot = ClearEverything(*Hooks.Reality, *Hooks.Control, Hooks.FrameStep);
    TCrossover* target = Hooks.MirrorNewThings ? Hooks.MirrorNewThings() : nullptr;
    Hooks.Camera->Restart(target, bot);
    Hooks.FrameStep();
}

// ---------------------------------------------------------------------------------------------
// 7. Plugging it all into the main window

namespace {

// The window keeps its own hold on the user's bot and its BotControl; the errand squad is ours.
class TWindowControl : public AIUserControl {
public:
    explicit TWindowControl(TfmEnvironment& window) : AIUserControl(*window.environment), Window(window) {}
    AIQuestrel* UserBot() const override { return Window.UserBot(); }
    void SetUserBot(AIQuestrel* bot) override { Window.SetUserBot(bot); }
    bool BotControl() const override { return Window.BotControl; }
    void SetBotControl(bool on) override { Window.BotControl = on; }

private:
    TfmEnvironment& Window;
};

class TWindowStage : public TCameraStage {
public:
    explicit TWindowStage(TSceneMirror& mirror) : Mirror(mirror) {}

    TCrossover* CameraTarget() const override { return Mirror.CameraTarget; }
    void SetCameraTarget(TCrossover* target) override { Mirror.CameraTarget = target; }
    AIThing* ThingOf(TCrossover* mirror) const override { return mirror->Thing; }
    TCrossover* MoveCursor(bool forward) override {
        if (forward)
            Mirror.Crossovers.NextOrFirst();
        else
            Mirror.Crossovers.PreviousOrLast();
        return Mirror.Crossovers.CurrentCrossover();
    }
    TCrossover* FindQuestrelBot() override {
        return Mirror.Crossovers.FindKind(tkQuestrelBot) ? Mirror.Crossovers.CurrentCrossover() : nullptr;
    }
    void LookAtFocusCube() override { Mirror.GLCamera->TargetObject.Set(Mirror.FocusCube.get()); }
    void LookAtLand() override { Mirror.GLCamera->TargetObject.Set(Mirror.Land.get()); }
    void LookAtMirror(TCrossover* mirror) override { Mirror.GLCamera->TargetObject.Set(mirror->Object()); }
    void PlaceCamera(const AIPosition& position) override { ToScene(position, Mirror.GLCamera->Position); }
    void PlaceFocusCube(const AIPosition& position) override { ToScene(position, Mirror.FocusCube->Position); }
    void CameraMoved() override { Mirror.GLCamera->NotifyChange(); }

private:
    TSceneMirror& Mirror;
};

// Owns the steering units of one window; a child of the window. Every unit it holds reaches the
// world only through hooks the window runs while its world exists.
class TSteering : public QObject {
public:
    explicit TSteering(TfmEnvironment& window)
        : QObject(&window), Window(window), Control(window), Stage(window.Mirror()),
          Camera(Stage, Control, *window.CameraPosition, *window.CameraGoal, *window.CameraFocus,
                 *window.FollowLink)
    {
        setObjectName(QStringLiteral("Steering"));
        // The errand squad is the first global bot of the world at start-up.
        Control.TakeFirstGlobalBot();
        Keys.LayoutScanCode = NativeLayoutScanCode();
        Feed = new TKeyboardFeed(Keys, &window, window.View, this);
        Feed->setObjectName(QStringLiteral("KeyboardFeed"));

        TToolbarHooks hooks;
        hooks.Reality = window.reality.get();
        hooks.Control = &Control;
        hooks.Camera = &Camera;
        hooks.Keys = &Keys;
        hooks.FrameStep = [this] { Window.FrameStep(); };
        hooks.MirrorNewThings = [this] { return Window.Mirror().MirrorNewThings(*Window.environment->ThingList); };
        hooks.FocusView = [this] { Window.FocusView(); };
        Toolbars = new TToolbars(hooks, &window);
        Toolbars->setObjectName(QStringLiteral("Toolbars"));
        PlaceToolbar(window.Panel6, Toolbars->UpperToolbar);
        PlaceToolbar(window.Panel8, Toolbars->LowerToolbar);
        window.menuBar()->addMenu(Toolbars->ClearMenu);
        window.Mirror().Textured = Toolbars->Textured();
        connect(Toolbars->cbTextured, &QCheckBox::toggled, this,
                [this](bool checked) { Window.Mirror().Textured = checked; });

        window.DynamicWorldStep = [this] {
            if (Toolbars->DynamicWorld())
                RunDynamicWorld(*Window.reality);
        };
        window.UpdateCamera = [this] { Camera.UpdateCamera(); };
        window.FollowThing = [this](AIThing* thing) {
            if (!thing || !thing->Crossover)
                return;
            Stage.SetCameraTarget(thing->Crossover);
            Camera.CameraMode = TCameraMode::Follow;
        };
        window.WorldRestarted = [this](TCrossover* target, AIQuestrel* bot) {
            Control.TakeFirstGlobalBot();
            Camera.Restart(target, bot);
        };
        window.PollKeyboard = [this] {
            TKeyboardTargets targets;
            targets.Camera = &Camera;
            targets.Control = &Control;
            targets.KickReturn = [this] { Toolbars->KickReturnClick(); };
            ::PollKeyboard(Keys, targets);
        };

        // Every mouse move over the view counts, with or without a button: the drag starts from
        // the last place seen.
        window.View->setMouseTracking(true);
        // The wheel belongs to the whole window: every turn over any of its controls counts, and
        // the control under the mouse still does what it does with a wheel. One filter on the
        // application sees both the view's mouse moves and every wheel turn.
        qApp->installEventFilter(this);
        // This unit dies with the window's children, after the window itself is gone; both
        // filters let go while it still stands.
        connect(&window, &TfmEnvironment::ShuttingDown, this, [this] {
            qApp->removeEventFilter(this);
            delete Feed;
            Feed = nullptr;
        });
    }

    ~TSteering() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == Window.View && event->type() == QEvent::MouseMove) {
            auto* move = static_cast<QMouseEvent*>(event);
            const QPoint at = move->position().toPoint();
            Camera.MouseMove(move->buttons(), move->modifiers(), at.x(), at.y());
        } else if (event->type() == QEvent::Wheel && event->spontaneous()) {
            // Only the first receiver of a turn sees it as spontaneous; the copies passed on to
            // its parents are not, so a turn counts once.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == &Window)
                Camera.MouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        }
        return false;
    }

private:
    static void PlaceToolbar(QWidget* panel, QToolBar* bar) {
        auto* layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(bar);
    }

    TfmEnvironment& Window;
    TWindowControl Control;
    TWindowStage Stage;
    TCameraControl Camera;
    TKeyStates Keys;
    TKeyboardFeed* Feed = nullptr;
    TToolbars* Toolbars = nullptr;
};

} // namespace

void PlugSteering(TfmEnvironment& window)
{
    new TSteering(window);
}
