// The window's image list: one small picture per toolbar button, drawn with QPainter in a
// 16 x 16 design space. To add a picture: a Draw function and its row in Pictures.

#include "frontend/fIcons.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// DrawIconImages derives its scale from this value, so the drawing code below stays in 16 x 16
// units whatever the pixel size is.
constexpr int IconPixels = 32; // drawn at twice the 16-point size

// Every picture is drawn in a 16 x 16 design space.
using TPicture = void (*)(QPainter&);

// --- pieces the pictures share

void Outline(QPainter& p, const QColor& fill, qreal width = 0.8)
{
    // Nothing is drawn here. The pen and brush stay on the painter, so one call serves several
    // shapes, and a caller that wants a shape without an edge has to set Qt::NoPen itself.
    p.setPen(QPen(QColor(30, 30, 30), width));
    p.setBrush(fill);
}

// The two points must differ, because the direction is divided by their distance. The head reaches
// 1.2 units past "to", so a caller leaves that much room. From (8, 14) to (8, 3) the unit
// direction u is (0, -1) and its normal n is (1, 0), which puts the tip at (8, 1.8) and the back
// corners at (10.6, 5.8) and (5.4, 5.8). The painter is left without a pen and with the arrow's
// colour as brush.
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
    // With the shaft's 1.6 pen still set, the head would grow by 0.8 on each side.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
}

// Qt counts pie angles in sixteenths of a degree, counterclockwise from three o'clock. The wedges
// start at 90, 210 and 330 degrees and are 60 wide, so equal white gaps remain between them.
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
    // The wedges have covered the inner half of the rim, so it is drawn again, without a fill that
    // would hide them.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 30, 30), 0.8));
    p.drawEllipse(c, r, r);
}

// The offsets are multiplied by s but the outline width is not. The wing tips lie 6 * s to either
// side of c: at s = 1.2 around x = 8 they reach 0.8 and 15.2, just inside the design space.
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

// The size is fixed: 12 units wide. A quadratic curve rises only half way to its control point, so
// the lids stand 2.5 above and below c, which leaves room for the iris of radius 2.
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
    // The joints take a darker shade of the brick's own colour, so they suit whatever colour the
    // caller passes.
    p.setPen(QPen(colour.darker(160), 0.6));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.center().y()));
}

// The point c is at the height of the eyes, not in the middle of the figure: the body ends 4 * s
// below it, while the antenna's knob reaches 6.7 * s above it. At s = 1.3 and y = 9.5 that gives
// about 0.8 to 14.7.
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

// --- one picture per button

void DrawApple(QPainter& p)
{
    Outline(p, QColor(210, 30, 30));
    p.drawEllipse(QPointF(8, 9.5), 5.5, 5);
    p.setPen(QPen(QColor(90, 60, 20), 1.2));
    p.drawLine(QPointF(8, 5), QPointF(8.8, 2));
    Outline(p, QColor(60, 170, 50), 0.5);
    p.drawEllipse(QPointF(10.8, 3.2), 2, 1);
}

// Three faces of a cube in three shades. The polygons repeat the front's corners (2, 6), (10, 6)
// and (10, 14), so moving one face means moving the others with it.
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
    // The legs go down before the body, which then covers their inner ends at x = 5 and x = 11.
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
    for (qreal x : {4.5, 6.5, 9.0, 11.0}) p.drawLine(QPointF(x, 9.5), QPointF(x, 14));
}

// One closed outline: from the tail tip at (1, 12) along the back to the snout, then down the
// front and round both feet, which stand at y = 14.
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
    // The lines fall at 5, 8 and 11 in both directions, evenly about the centre.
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
    // Each pass adds a tooth 1.6 wide and a notch 2 deep. The passes start at 1.5, 4.75, 8 and
    // 11.25, and the last ends at (14.5, 3), exactly above the right wall's foot. A changed step
    // or width has to keep that fit, or the wall slants.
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
    // Each body is 8 * 0.85 = 6.8 wide: the first ends at 7.5 and this one starts at 8.5. The
    // outlines take 0.4 from each side, so 0.2 of the gap stays clear.
    Robot(p, QPointF(11.9, 9.6), 0.85, QColor(240, 170, 40));
}

void DrawKickReturn(QPainter& p)
{
    Ball(p, QPointF(11, 11), 3.5);
    p.setPen(QPen(QColor(30, 130, 40), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The upper half of the ellipse, from its right end over the top to (2.5, 6.5), where the
    // arrow takes over and points down.
    p.drawArc(QRectF(2.5, 2, 10, 9), 0, 180 * 16);
    Arrow(p, QPointF(2.6, 6.2), QPointF(2.6, 8.5), QColor(30, 130, 40));
}

void DrawWeapon(QPainter& p)
{
    Outline(p, QColor(90, 90, 100));
    QPolygonF gun;
    gun << QPointF(1.5, 5) << QPointF(14.5, 5) << QPointF(14.5, 8) << QPointF(7, 8) << QPointF(6, 13) << QPointF(3, 13)
        << QPointF(3.5, 8) << QPointF(1.5, 8);
    p.drawPolygon(gun);
    p.setBrush(QColor(250, 170, 30));
    p.drawRect(QRectF(12, 3.5, 1.5, 1.5));
}

void DrawStructure(QPainter& p)
{
    // The middle brick lies across the joint at x = 8 between the lower two, and the slightly
    // different shades keep touching bricks apart.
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

void DrawBot(QPainter& p) { Robot(p, QPointF(8, 9.5), 1.3, QColor(90, 160, 230)); }

void DrawTree(QPainter& p)
{
    // The trunk comes first, so that the crown, which reaches down to y = 11, hides its top.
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

void DrawBird(QPainter& p) { BirdShape(p, QPointF(8, 9), 1.2, QColor(70, 110, 200)); }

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
    // From 30 degrees over the top to 150, drawn last so that it lies over the land as a
    // highlight.
    p.drawArc(QRectF(3.5, 3.5, 9, 9), 30 * 16, 120 * 16);
}

void DrawNextTarget(QPainter& p)
{
    Outline(p, Qt::NoBrush);
    p.drawEllipse(QPointF(11, 8), 3.5, 3.5);
    p.drawEllipse(QPointF(11, 8), 1, 1);
    Arrow(p, QPointF(1.5, 8), QPointF(6.5, 8), QColor(30, 110, 200));
}

// The positions mirror those of DrawNextTarget about x = 8 (11 becomes 5, 6.5 becomes 9.5), so a
// move in one needs its counterpart in the other.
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
    // The arc runs from 20 to 160 degrees, symmetric about x = 8, so both directions share it and
    // only the end that carries the arrow differs.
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

// The plate is the same as in DrawLift. The arrow's tip, at 9.5 + 1.2 = 10.7, stops short of it.
void DrawSink(QPainter& p)
{
    Outline(p, QColor(200, 200, 200));
    p.drawRect(QRectF(2, 12.5, 12, 2));
    Arrow(p, QPointF(8, 1.5), QPointF(8, 9.5), QColor(200, 60, 40));
}

// The bar stands behind the arrow, on the side being left; DrawShuffleRight is the exact mirror
// image.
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
    // The head ends at 1.2 - 1.2 = 0, right on the picture's edge; a longer arrow would be cut
    // off.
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
    // The fuse starts at the top, beside the spark, and curves round to the left and down until it
    // ends inside the bomb's body.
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

// --- the image list

struct TPictureEntry {
    // The place in the image list, from 0 to IconCount - 1. It is used without a check, so a
    // picture with a higher index needs a larger IconCount first.
    int Index;
    TPicture Draw;
};

// The order of the rows does not matter, but each index may appear once: a second row would paint
// over the first one's picture. Toolbar buttons refer to these numbers, so changing one here
// changes which button shows the picture.
const TPictureEntry Pictures[] = {
    {9, DrawApple},      {10, DrawBrick},        {12, DrawCrab},         {13, DrawFetchBall},
    {14, DrawGrazer},    {15, DrawTrex},         {16, DrawNet},          {17, DrawCastle},
    {18, DrawSquad},     {19, DrawKickReturn},   {22, DrawWeapon},       {26, DrawStructure},
    {34, DrawPhoto},     {39, DrawCameraToggle}, {45, DrawBot},          {47, DrawTree},
    {53, DrawBird},      {63, DrawDynamicWorld}, {64, DrawNextTarget},   {65, DrawPreviousTarget},
    {66, DrawForward},   {67, DrawBack},         {68, DrawTurnLeft},     {69, DrawTurnRight},
    {71, DrawFetchBird}, {74, DrawNewBall},      {93, DrawBomb},         {95, DrawLift},
    {96, DrawSink},      {97, DrawShuffleLeft},  {98, DrawShuffleRight}, {99, DrawLookDown},
    {100, DrawLookLeft}, {101, DrawLookRight},   {102, DrawLookUp},
};

} // namespace

std::vector<QImage> DrawIconImages()
{
    std::vector<QImage> images;
    images.reserve(IconCount);
    for (int i = 0; i < IconCount; ++i) {
        QImage image(IconPixels, IconPixels, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. The fill gives the pictures a clear background and
        // leaves the indexes without a row blank.
        image.fill(Qt::transparent);
        images.push_back(image);
    }
    for (const TPictureEntry& entry : Pictures) {
        // A painter of its own for each picture, so that no pen, brush or scale carries over from
        // the one before. The vector no longer grows here, so the pointer into it stays valid.
        QPainter painter(&images[static_cast<size_t>(entry.Index)]);
        painter.setRenderHint(QPainter::Antialiasing);
        // Maps the design space onto the whole image: 32 / 16.0 = 2, so (16, 16) lands on pixel
        // corner (32, 32) and pen widths double too.
        painter.scale(IconPixels / 16.0, IconPixels / 16.0);
        entry.Draw(painter);
    }
    return images;
}
