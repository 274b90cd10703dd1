// The main window on a real display with real GL: its run controls, its clock and its picture.

#include "frontend/fEnvironment.h"
#include "ShownWindow.h"
#include "frontend/fAssets.h"
#include "frontend/fMirror.h"
#include "frontend/fToolbar.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/SceneViewer.h"
#include "world/cAIWorld.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QToolButton>

#include <glm/mat4x4.hpp>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

/// A material that shows only its emission colour, so a pixel of it reads as that colour.
TMaterial Flat(float r, float g, float b)
{
    TMaterial m;
    // Black ambient and diffuse colours leave the light nothing to add, so shading does not change
    // the colour that the pixel checks expect.
    m.Ambient = {0, 0, 0, 1};
    m.Diffuse = {0, 0, 0, 1};
    m.Emission = {r, g, b, 1};
    return m;
}

struct Rgb {
    int R, G, B;
};

// The coordinates must lie inside the image, since nothing is checked here. Row 0 is the top of
// the picture.
Rgb PixelAt(const TImage& image, int x, int y)
{
    const uint8_t* p = image.Pixel(x, y);
    return {p[0], p[1], p[2]};
}

/// The pixel where a scene point lands in a picture of the image's size.
QPoint Project(const TCamera& camera, const TImage& image, const glm::vec3& at)
{
    const float aspect = static_cast<float>(image.Width) / static_cast<float>(image.Height);
    // After the division by w the visible range is -1 to 1 on both axes. The centre, (0, 0), lands
    // at (400, 400) in an 800 by 800 image. The vertical axis is flipped because image rows count
    // downwards. A point outside the view gives coordinates outside the image, which the caller
    // has to check.
    const glm::vec4 clip = camera.ProjectionMatrix(aspect) * camera.ViewMatrix() * glm::vec4(at, 1);
    const float x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(image.Width);
    const float y = (0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(image.Height);
    return {static_cast<int>(x), static_cast<int>(y)};
}

} // namespace

class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void startUpState();
    void runControlWidgets_data();
    void runControlWidgets();
    void tickingGoRunsExactlyOneFrameEach();
    void flowingGoStartsTheClock();
    void speedTrackBarSetsTheInterval();
    void statusBarShowsTheBot();
    void viewShowsLandWallsAndSky();
    void ballAndNetsAreDrawnWhereTheWorldPutsThem();
    void netsInOnePlaceShowOneOfThemStill();
    void closingStopsTheClock();
};

void TestWindow::startUpState()
{
    // Before the window is shown: five things; the bot and the two nets are mirrored (the squad
    // has no mirror), and the ball is mirrored by the first frame step.
    auto w = std::make_unique<TfmEnvironment>();
    // The five are the bot, its squad, the two nets and the ball. They exist as soon as the window
    // is constructed, before the clock has run.
    AIThingList& things = *w->environment->ThingList;
    QCOMPARE(things.Count(), 5);
    QCOMPARE(w->Mirror().Crossovers.Count(), 3);
    QVERIFY(w->UserBot() && w->UserBot()->Controlled);
    QVERIFY(w->Mirror().CameraTarget && w->Mirror().CameraTarget->Thing == w->UserBot());
    QCOMPARE(w->windowTitle(), QString("Vivarix"));
    QVERIFY(w->windowState().testFlag(Qt::WindowMaximized));

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Showing the window is what starts the flowing time. The mode buttons and GO stay disabled
    // while it runs, and STOP is the way out.
    QVERIFY(w->RealityClock->isActive());
    QCOMPARE(w->RealityClock->interval(), 16);
    QVERIFY(!w->btnGo->isEnabled());
    QVERIFY(w->btnStop->isEnabled());
    QVERIFY(w->radFlowing->isChecked());
    QVERIFY(!w->radTicking->isChecked());
    QVERIFY(!w->radTicking->isEnabled());
    QVERIFY(!w->radFlowing->isEnabled());
    QCOMPARE(w->labRoundTime->text(), QString("16 ms"));
    QCOMPARE(w->trackSpeed->value(), 16);

    // Waits with the event loop running, so the clock's timer can fire. The first frame step then
    // mirrors the ball, and the count goes from three to four.
    QTRY_VERIFY(w->reality->TickCount > 0);
    QCOMPARE(w->Mirror().Crossovers.Count(), 4);
    AIThing* ball = things.Present->FirstOfKind(tkBall);
    QVERIFY(ball && ball->Crossover);
    // Ids follow the order of creation, and the ball is the last of the five things made at
    // start-up.
    QCOMPARE(ball->Id, 5);
}

void TestWindow::runControlWidgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("bold");
    QTest::newRow("btnGo") << "btnGo"
                           << "GO"
                           << "Start time." << true;
    QTest::newRow("btnStop") << "btnStop"
                             << "STOP"
                             << "Stop time." << true;
    QTest::newRow("radTicking") << "radTicking"
                                << "Ticking"
                                << "Set time to ticking mode if you want to pause between each round." << false;
    QTest::newRow("radFlowing") << "radFlowing"
                                << "Flowing"
                                << "Flowing time mode sets the planet running until you press stop." << false;
    QTest::newRow("trackSpeed") << "trackSpeed"
                                << ""
                                << "Speed between each clock tick." << false;
    QTest::newRow("laBspeed") << "laBspeed"
                              << "fast"
                              << "" << false;
    QTest::newRow("Label1") << "Label1"
                            << "slow"
                            << "" << false;
    QTest::newRow("panRealityTime") << "panRealityTime"
                                    << "Time:"
                                    << "" << false;
    QTest::newRow("btnExit") << "btnExit"
                             << "EXIT"
                             << "" << false;
}

void TestWindow::runControlWidgets()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(bool, bold);
    TfmEnvironment w;
    auto* widget = w.findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->toolTip(), hint);
    QCOMPARE(widget->font().bold(), bold);
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(widget))
        text = label->text();
    QCOMPARE(text, caption);
    if (auto* slider = qobject_cast<QSlider*>(widget)) {
        QCOMPARE(slider->minimum(), 1);
        QCOMPARE(slider->maximum(), 500);
        QCOMPARE(slider->singleStep(), 2);
        QCOMPARE(slider->tickInterval(), 50);
        QCOMPARE(slider->tickPosition(), QSlider::NoTicks);
        QCOMPARE(slider->value(), 50); // start-up replaces it when the window is shown
        QCOMPARE(w.labRoundTime->text(), QString("100ms"));
    }
}

void TestWindow::tickingGoRunsExactlyOneFrameEach()
{
    auto w = ShowWindow();
    QVERIFY(w);
    QTest::mouseClick(w->btnStop, Qt::LeftButton);
    QVERIFY(!w->RealityClock->isActive());
    QVERIFY(w->btnGo->isEnabled());
    QVERIFY(!w->btnStop->isEnabled());
    QVERIFY(w->radTicking->isEnabled());
    QTest::mouseClick(w->radTicking, Qt::LeftButton);
    QVERIFY(w->reality->IsTicking());

    const int before = w->panRealityTime1->text().toInt();
    QCOMPARE(before, w->reality->TickCount);
    for (int i = 0; i < 3; ++i) QTest::mouseClick(w->btnGo, Qt::LeftButton);
    QTest::qWait(100); // a running clock would tick several times meanwhile
    QCOMPARE(w->panRealityTime1->text().toInt(), before + 3);
    QCOMPARE(w->reality->TickCount, before + 3);
    QVERIFY(!w->RealityClock->isActive());
    QVERIFY(w->btnGo->isEnabled());
    QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->View));
}

void TestWindow::flowingGoStartsTheClock()
{
    auto w = ShowWindow();
    QVERIFY(w);
    QTest::mouseClick(w->btnStop, Qt::LeftButton);
    QTest::mouseClick(w->radTicking, Qt::LeftButton);
    QTest::mouseClick(w->radFlowing, Qt::LeftButton);
    QVERIFY(w->reality->IsFlowing());
    const int before = w->reality->TickCount;
    QTest::mouseClick(w->btnGo, Qt::LeftButton);
    QVERIFY(w->RealityClock->isActive());
    QVERIFY(!w->btnGo->isEnabled());
    QVERIFY(!w->radFlowing->isEnabled());
    QCOMPARE(w->reality->TickCount, before); // GO in flowing mode runs no step itself
    QTRY_VERIFY(w->reality->TickCount > before + 2);
}

void TestWindow::speedTrackBarSetsTheInterval()
{
    auto w = ShowWindow();
    QVERIFY(w);
    w->trackSpeed->setValue(500);
    QCOMPARE(w->reality->Interval, 500);
    QCOMPARE(w->RealityClock->interval(), 500);
    QCOMPARE(w->labRoundTime->text(), QString("500 ms"));
    QVERIFY(w->RealityClock->isActive());
    w->trackSpeed->setValue(1);
    QCOMPARE(w->labRoundTime->text(), QString("1 ms"));
    QCOMPARE(w->reality->Interval, 1);

    // A click on the handle that moves nothing still hands the keys back to the view, so the
    // arrow keys that steer the bot never slide the speed.
    w->trackSpeed->setValue(100);
    QStyleOptionSlider option;
    option.initFrom(w->trackSpeed);
    option.orientation = Qt::Horizontal;
    option.minimum = w->trackSpeed->minimum();
    option.maximum = w->trackSpeed->maximum();
    option.sliderPosition = option.sliderValue = w->trackSpeed->value();
    const QRect handle
        = w->trackSpeed->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, w->trackSpeed);
    QTest::mouseClick(w->trackSpeed, Qt::LeftButton, {}, handle.center());
    QCOMPARE(w->reality->Interval, 100);
    QTRY_COMPARE(w->focusWidget(), static_cast<QWidget*>(w->View));
    QTest::keyClick(w->focusWidget(), Qt::Key_Right);
    QCOMPARE(w->trackSpeed->value(), 100);
}

void TestWindow::statusBarShowsTheBot()
{
    auto w = ShowWindow();
    QVERIFY(w);
    QTRY_VERIFY(w->reality->TickCount > 0);
    QVERIFY(w->StatusPanel->text().startsWith("bot + Health: "));

    // While the keyboard drives the camera the panel keeps its last text.
    QTest::mouseClick(w->btnStop, Qt::LeftButton);
    QTest::mouseClick(w->radTicking, Qt::LeftButton);
    w->UserControl->SetBotControl(false);
    w->StatusPanel->setText("kept");
    QTest::mouseClick(w->btnGo, Qt::LeftButton);
    QCOMPARE(w->StatusPanel->text(), QString("kept"));

    // An errand button says what became of the errand: the user's bot is the squad's only member.
    auto* bars = w->findChild<TToolbars*>("Toolbars");
    QVERIFY(bars);
    bars->tbFetch->click();
    QCOMPARE(w->StatusNote->text(), QString("No bot of the squad is free to fetch the ball."));

    // The bot's death is noted beside its line, which reads on as before.
    w->UserControl->SetBotControl(true);
    w->UserBot()->Health = -1;
    QTest::mouseClick(w->btnGo, Qt::LeftButton);
    QVERIFY(w->UserBot()->IsDead());
    QVERIFY(w->StatusPanel->text().startsWith("bot + Health: -"));
    QCOMPARE(w->StatusNote->text(), QString("Your bot has died."));

    // A bot that has left the world is never read; the panel keeps its text, the note says so.
    w->StatusPanel->setText("kept");
    w->UserBot()->Remove();
    QTest::mouseClick(w->btnGo, Qt::LeftButton);
    QVERIFY(w->UserBot() == nullptr);
    QCOMPARE(w->StatusPanel->text(), QString("kept"));
    QVERIFY(w->StatusNote->text().startsWith("Your bot has left the world"));

    // The right end of the bar tells whether the program runs silent.
    QCOMPARE(w->StatusSound->isVisibleTo(w.get()), !w->Assets().Sound().Active());
}

void TestWindow::viewShowsLandWallsAndSky()
{
    auto w = ShowWindow();
    QVERIFY(w);
    w->StopTime();
    w->UpdateCamera = [] {}; // the test places the camera itself
    TMaterialLibrary& library = w->GLScene().Materials();
    library.Add("grass", Flat(0.9f, 0.1f, 0.1f));
    library.Add("pond", Flat(0.1f, 0.9f, 0.1f));

    // Low over the middle of the land, looking at the far wall: land below, wall, sky above.
    TSceneMirror& m = w->Mirror();
    m.GLCamera->Position = {0, 2, 40};
    m.FocusCube->Position = {0, 2, 125};
    m.GLCamera->TargetObject.Set(m.FocusCube.get());
    TImage image;
    std::string error;
    QVERIFY2(w->View->RenderToImage(320, 240, image, error), error.c_str());

    const int x = image.Width / 2;
    const Rgb land = PixelAt(image, x, image.Height - 2);
    QVERIFY2(land.R > 150 && land.G < 80 && land.B < 80,
             qPrintable(QString("land %1 %2 %3").arg(land.R).arg(land.G).arg(land.B)));
    const Rgb sky = PixelAt(image, x, 1);
    QVERIFY2(sky.B > 60 && sky.B >= sky.R, qPrintable(QString("sky %1 %2 %3").arg(sky.R).arg(sky.G).arg(sky.B)));
    // The wall stands on the horizon: walking up the middle column from the land, the wall's
    // colour shows before the sky's.
    int wallRows = 0;
    for (int y = image.Height - 1; y >= 0; --y) {
        const Rgb p = PixelAt(image, x, y);
        if (p.G > 150 && p.R < 80 && p.B < 80) ++wallRows;
    }
    QVERIFY2(wallRows >= 3, qPrintable(QString("wall rows %1").arg(wallRows)));
    const QPoint wallTop = Project(*m.GLCamera, image, {0, 5, 125});
    const QPoint wallFoot = Project(*m.GLCamera, image, {0, 0, 125});
    const Rgb mid = PixelAt(image, x, (wallTop.y() + wallFoot.y()) / 2);
    QVERIFY2(mid.G > 150 && mid.R < 80, qPrintable(QString("wall %1 %2 %3").arg(mid.R).arg(mid.G).arg(mid.B)));
}

void TestWindow::ballAndNetsAreDrawnWhereTheWorldPutsThem()
{
    auto w = ShowWindow();
    QVERIFY(w);
    QTest::mouseClick(w->btnStop, Qt::LeftButton);
    QTest::mouseClick(w->radTicking, Qt::LeftButton);
    w->UpdateCamera = [] {};
    TMaterialLibrary& library = w->GLScene().Materials();
    library.Add("grass", Flat(0.1f, 0.5f, 0.1f));
    for (const char* ball : {"beachball", "soccer"}) library.Add(ball, Flat(0.1f, 0.1f, 1.0f));
    for (int score = 0; score < 20; ++score) {
        library.Add("IMG" + std::to_string(score), Flat(1.0f, 1.0f, 0.1f));
        library.Add("IMGX" + std::to_string(score), Flat(1.0f, 1.0f, 0.1f));
    }

    AIThingList& things = *w->environment->ThingList;
    AIThing* ball = things.Present->FirstOfKind(tkBall);
    QVERIFY(ball);
    ball->Position->SetBox(false, 2, 2, 2); // big enough to hit with one pixel from high up
    ball->Position->SetLocation(20, -30, 0);
    ball->Position->Velocity->Clear();
    QTest::mouseClick(w->btnGo, Qt::LeftButton); // one frame step brings the mirrors up to date

    // From high above the middle of the field.
    TSceneMirror& m = w->Mirror();
    m.GLCamera->Position = {0, 160, 1};
    m.FocusCube->Position = {0, 0, 0};
    m.GLCamera->TargetObject.Set(m.FocusCube.get());
    TImage image;
    std::string error;
    QVERIFY2(w->View->RenderToImage(800, 800, image, error), error.c_str());

    auto expect = [&](const AIThing* thing, Rgb want, const char* what) {
        glm::vec3 at;
        ToScene(*thing->Position, at);
        const QPoint p = Project(*m.GLCamera, image, at);
        QVERIFY2(p.x() >= 0 && p.y() >= 0 && p.x() < image.Width && p.y() < image.Height, what);
        const Rgb got = PixelAt(image, p.x(), p.y());
        const bool near
            = std::abs(got.R - want.R) < 60 && std::abs(got.G - want.G) < 60 && std::abs(got.B - want.B) < 60;
        QVERIFY2(
            near,
            qPrintable(
                QString("%1 at %2,%3: %4 %5 %6").arg(what).arg(p.x()).arg(p.y()).arg(got.R).arg(got.G).arg(got.B)));
        // Beside it, well clear of its size, lies the land.
        const QPoint off = Project(*m.GLCamera, image, at + glm::vec3(6, 0, 6));
        const Rgb land = PixelAt(image, off.x(), off.y());
        QVERIFY2(land.G > land.R && land.G > land.B, what);
    };
    expect(ball, {25, 25, 255}, "ball");
    int nets = 0;
    for (int32_t i = 0; i < things.Present->Count(); ++i) {
        AIThing* t = things.Present->Thing(i);
        if (t->Kind == tkNet) {
            ++nets;
            expect(t, {255, 255, 25}, "net");
        }
    }
    QCOMPARE(nets, 2);
}

void TestWindow::netsInOnePlaceShowOneOfThemStill()
{
    // The toolbar's third and fourth nets stand where the first two stand. Each pair shows one
    // net's colour all over, the same in every picture, as the eye moves round it.
    auto w = ShowWindow();
    QVERIFY(w);
    w->StopTime();
    w->UpdateCamera = [] {};
    TMaterialLibrary& library = w->GLScene().Materials();
    library.Add("blue", Flat(0.1f, 0.1f, 1.0f));
    library.Add("red", Flat(1.0f, 0.1f, 0.1f));
    AIThingList& things = *w->environment->ThingList;
    std::vector<AIThing*> nets;
    for (int32_t i = 0; i < things.Present->Count(); ++i)
        if (things.Present->Thing(i)->Kind == tkNet) nets.push_back(things.Present->Thing(i));
    QCOMPARE(nets.size(), size_t(2));
    for (int i = 0; i < 2; ++i) nets.push_back(things.CreateThing(tkNet));
    QVERIFY(nets[2] && nets[3]);
    w->FrameStep();
    TSceneMirror& m = w->Mirror();
    for (int i = 0; i < 4; ++i) {
        QVERIFY(nets[i]->Crossover);
        static_cast<TMaterialObject*>(nets[i]->Crossover->Object())->LibMaterialName = i < 2 ? "blue" : "red";
    }
    // The world puts them within rounding of each other, not exactly on top.
    glm::vec3 at;
    ToScene(*nets[0]->Position, at);
    QVERIFY(std::abs(nets[2]->Position->X - nets[0]->Position->X) < 1e-3f
            && std::abs(nets[2]->Position->Y - nets[0]->Position->Y) < 1e-3f);
    m.FocusCube->Position = at;
    m.GLCamera->TargetObject.Set(m.FocusCube.get());
    QString winner;
    for (int frame = 0; frame < 5; ++frame) {
        m.GLCamera->Position = at + glm::vec3(6.0f + 0.7f * frame, 1.5f + 0.3f * frame, 4.0f - 1.1f * frame);
        TImage image;
        std::string error;
        QVERIFY2(w->View->RenderToImage(200, 200, image, error), error.c_str());
        int red = 0, blue = 0;
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x) {
                const Rgb p = PixelAt(image, x, y);
                red += p.R > 150 && p.B < 80;
                blue += p.B > 150 && p.R < 80;
            }
        QVERIFY2(red + blue > 2000, qPrintable(QString("frame %1: %2 red, %3 blue").arg(frame).arg(red).arg(blue)));
        QVERIFY2(red == 0 || blue == 0, qPrintable(QString("frame %1: %2 red, %3 blue").arg(frame).arg(red).arg(blue)));
        const QString now = red > 0 ? "red" : "blue";
        if (frame == 0) winner = now;
        QCOMPARE(now, winner);
    }
}

void TestWindow::closingStopsTheClock()
{
    auto w = ShowWindow();
    QVERIFY(w);
    QVERIFY(w->RealityClock->isActive());
    w->close();
    // Closing leaves the window object alive in the pointer, so its clock and buttons can still be
    // read. They show the same state as after STOP.
    QVERIFY(!w->RealityClock->isActive());
    QVERIFY(w->btnGo->isEnabled());
}

int main(int argc, char* argv[])
{
    // The surface format and the shared contexts are set before the QApplication is created. Qt
    // takes AA_ShareOpenGLContexts into account only when it is set before the application object
    // exists.
    SetDefaultSceneFormat();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    TestWindow test;
    // The result is zero when all tests pass, and it becomes the exit code of the program.
    return QTest::qExec(&test, argc, argv);
}

#include "test_window.moc"
