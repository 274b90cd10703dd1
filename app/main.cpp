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
    // The view's own context can still fail where the test context did not.
    QObject::connect(window.View, &TSceneViewer::GLFailed, &window, [&window](const QString& message) {
        std::fprintf(stderr, "questrel: %s\n", message.toLocal8Bit().constData());
        window.StopTime();
        QMessageBox::critical(nullptr, "Questrel", message);
        QApplication::exit(1);
    }, Qt::QueuedConnection);
    window.show();
    return QApplication::exec();
}
