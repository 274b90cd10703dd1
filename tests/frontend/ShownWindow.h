#pragma once
// The main window shown and drawn once, for the tests that drive the real window.

#include "frontend/fEnvironment.h"
#include "scene/SceneViewer.h"

#include <QtTest/QtTest>

#include <memory>

/// A window shown and drawn once, with its GL ready; none when the display or GL is not there.
inline std::unique_ptr<TfmEnvironment> ShowWindow()
{
    auto window = std::make_unique<TfmEnvironment>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    if (!QTest::qWaitFor([&] { return window->View->GLReady(); }, 10000))
        return nullptr;
    return window;
}
