// Questrel: one window that runs the world and shows it.

#include "frontend/fEnvironment.h"
#include "scene/SceneViewer.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <cstdio>
#include <string>

int main(int argc, char* argv[])
{
    SetDefaultSceneFormat();
    // The view and the off-screen renders (photographs) share textures and meshes.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName("Questrel");

    std::string problem;
    if (!CheckOpenGL(problem)) {
        std::fprintf(stderr, "questrel: %s\n", problem.c_str());
        QMessageBox::critical(nullptr, "Questrel", QString::fromStdString(problem));
        return 1;
    }

    TfmEnvironment window;
    window.show();
    return QApplication::exec();
}
