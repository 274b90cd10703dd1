#pragma once
// A run of the world rendered to pictures without showing the window: numbered PNG files, a
// video file, or both. The window's own world, mirror, camera steps and renderer make them, one
// frame step per tick with a fixed scene time per step, so that the same run gives the same
// pictures on any machine.

#include <QtCore/QString>

#include <cstdint>

struct TFrameExport {
    /// Where frame-000001.png ... go (made when missing); empty: no PNG files.
    QString FramesFolder;
    /// An .mp4 or .webm file; empty: no video.
    QString VideoFile;
    /// A world file to start from instead of the start-up world.
    QString WorldFile;
    int64_t Ticks = 300;
    /// Every Every-th tick is a frame.
    int64_t Every = 1;
    int Width = 1280;
    int Height = 720;
    int Fps = 30;
    /// The start-up world's seed (a world file brings its own).
    uint64_t Seed = 1;
};

/// Reads "WxH" into width and height; false when it is not two whole numbers joined by an x.
bool ReadFrameSize(const QString& text, int& width, int& height);

/// Runs the export, a progress line on stderr. 0 when every file was written, else 1 after one
/// message on stderr; no partial video is left under its name. Needs a QApplication.
int RunFrameExport(const TFrameExport& job);
