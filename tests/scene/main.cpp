// The GUI application is made only when tests run, so that listing them needs no display.

#include "scene/SceneViewer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

int Argc = 1;
char Arg0[] = "questrel_scene_tests";
char* Argv[] = {Arg0, nullptr};

class TGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        SetDefaultSceneFormat();
        App = std::make_unique<QApplication>(Argc, Argv);
    }
    void TearDown() override { App.reset(); }

private:
    std::unique_ptr<QApplication> App;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TGuiEnvironment);
    return RUN_ALL_TESTS();
}
