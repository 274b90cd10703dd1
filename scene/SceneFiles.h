#pragma once
// Internal helpers shared by the view and the off-screen renderer.

#include "scene/Image.h"

#include <QSurfaceFormat>

#include <string>

class QOpenGLContext;

/// The format every scene surface asks for: GL 3.3 core, 24-bit depth, 8-bit stencil.
QSurfaceFormat SceneSurfaceFormat();
/// Empty when context is GL 3.3 or later; otherwise a message for the user.
std::string CheckSceneContext(const QOpenGLContext& context);
/// Writes image as a 24-bit BMP file at path.
bool WriteSceneBmp(const std::string& path, const TImage& image, std::string& error);
