#pragma once
// The second bridge between the window and the world, beside the scene mirror: the steering
// (keyboard, camera, toolbars, Clear menu) of one window.

class TfmEnvironment;

/// Builds the keyboard, the camera, the toolbars and the Clear menu into the main window and
/// hooks them into its frame and progress steps. Call once, at the end of the window's
/// construction, after its start-up; what it makes is owned by the window. The toolbars can be
/// found as the window's child "Toolbars", the keyboard feed as "KeyboardFeed".
void PlugSteering(TfmEnvironment& window);
