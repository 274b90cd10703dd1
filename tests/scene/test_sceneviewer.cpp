// The 3D view in a real window: start-up, paced renders, pictures and BMP files.

#include "scene/SceneViewer.h"
#include "scene/io/BmpCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ViewerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Camera.SetParent(&Scene.Root());
        Camera.Position = {0, 10, 10};
        Camera.TargetObject.Set(&Scene.Root());
        Scene.SetCamera(&Camera);
        Land.SetParent(&Scene.Root());
        Land.Width = Land.Height = 10;
        Land.SetDirection({0, 1, 0});
        // The fixture adds no light, so emission alone colours the land and the tests can expect a
        // green of exactly 255.
        Land.Material.Emission = {0, 1, 0, 1};
        Land.Material.Ambient = {0, 0, 0, 1};
        Viewer = std::make_unique<TSceneViewer>(Scene);
        // Connected before the window is shown, so that a failure during start-up is caught as
        // well.
        QObject::connect(Viewer.get(), &TSceneViewer::GLFailed, [this](const QString& m) { Failure = m.toStdString(); });
        Viewer->resize(160, 120);
        Viewer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Viewer.get()));
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on a
        // working context.
        ASSERT_TRUE(Viewer->GLReady()) << Viewer->GLError();
    }
    // Failure is declared after Viewer and would be destroyed before it. Ending the viewer here
    // means its signal handler cannot write to a string that is gone.
    void TearDown() override { Viewer.reset(); }

    TScene Scene;
    TCamera Camera;
    TPlane Land;
    std::unique_ptr<TSceneViewer> Viewer;
    std::string Failure;
};

TEST_F(ViewerFixture, OpensWithAUsableContextAndDrawsTheScene)
{
    std::string error;
    EXPECT_TRUE(CheckOpenGL(error)) << error;
    EXPECT_TRUE(Failure.empty()) << Failure;
    Viewer->RenderNow();
    const QImage frame = Viewer->grabFramebuffer();
    const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    EXPECT_EQ(centre.green(), 255);
    EXPECT_EQ(centre.red(), 0);
    // QColor's value is the largest of the three channels, so 0 means that all of them are black.
    EXPECT_EQ(QColor(frame.pixel(2, 2)).value(), 0) << "black around the land";
}

TEST_F(ViewerFixture, ManyRequestsWithinOneFrameGiveOneRender)
{
    // Lets the renders caused by opening the window finish, so that the count taken next stands
    // still.
    QTest::qWait(50);
    const int before = Viewer->RenderCount();
    // The requests only mark that a render is due; the event loop below makes it. The two-second
    // limit turns a render that never comes into a failed check instead of a hang.
    for (int i = 0; i < 100; ++i) Viewer->RequestRender();
    QElapsedTimer t;
    t.start();
    while (Viewer->RenderCount() == before && t.elapsed() < 2000) QCoreApplication::processEvents();
    EXPECT_EQ(Viewer->RenderCount(), before + 1);
    // Once a render has happened, a new request gets a new render.
    Viewer->RequestRender();
    t.restart();
    while (Viewer->RenderCount() == before + 1 && t.elapsed() < 2000) QCoreApplication::processEvents();
    EXPECT_EQ(Viewer->RenderCount(), before + 2);
}

TEST_F(ViewerFixture, RendersPicturesAndBmpFilesOfAnySize)
{
    TImage image;
    std::string error;
    // Wider than the 160 x 120 window, so the picture cannot be a copy of what is on screen. Pixel
    // (160, 45) is its centre, where the camera looks at the land.
    ASSERT_TRUE(Viewer->RenderToImage(320, 90, image, error)) << error;
    EXPECT_EQ(image.Width, 320);
    EXPECT_EQ(image.Height, 90);
    EXPECT_EQ(image.Pixel(160, 45)[1], 255);

    QTemporaryDir dir;
    const std::string path = dir.filePath("snapshot1.bmp").toStdString();
    // 33 pixels take 99 bytes a row, so the file also needs a byte of row padding.
    ASSERT_TRUE(Viewer->RenderToBmpFile(path, 33, 17, error)) << error;
    TImage back;
    ASSERT_TRUE(ReadBmpFile(path, back, error)) << error;
    EXPECT_EQ(back.Width, 33);
    EXPECT_EQ(back.Height, 17);
    EXPECT_EQ(back.Pixel(16, 8)[1], 255);

    // Missing folders are not created on the way; the save fails and gives a reason.
    EXPECT_FALSE(Viewer->RenderToBmpFile(dir.filePath("no/such/folder/x.bmp").toStdString(), 8, 8, error));
    EXPECT_FALSE(error.empty());
    // The window's own picture goes on after off-screen work.
    Viewer->RenderNow();
    EXPECT_EQ(Viewer->grabFramebuffer().pixelColor(80, 60).green(), 255);
}

} // namespace
