#include "frontend/fFrames.h"

#include "frontend/fEnvironment.h"
#include "frontend/fVideo.h"
#include "scene/OffscreenRenderer.h"
#include "scene/SceneViewer.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtGui/QImage>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string>

#include "world/cAIReality.h"

namespace {

/// The progress line is open: the next message starts a line of its own.
bool ProgressShown = false;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "%squestrel: %s\n", ProgressShown ? "\n" : "", message.c_str());
    ProgressShown = false;
    return 1;
}

/// Writes the picture whole or not at all. It is encoded in memory first, so that a failing
/// write (a full disk) is the file's to report, with its reason.
bool WritePng(const TImage& image, const QString& path, std::string& error)
{
    const QImage picture(image.Rgb.data(), image.Width, image.Height, image.Width * 3, QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A light compression: the PNGs are a step on the way to something else more often than not.
    if (!picture.save(&buffer, "PNG", 80)) {
        error = "cannot write the picture " + path.toStdString() + ": it could not be encoded";
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // A write that fails only as the buffer goes out leaves Qt without a reason of its own.
        const int cause = errno;
        const std::string reason = file.error() == QFileDevice::UnspecifiedError || file.errorString() == "Unknown error"
            ? std::string(std::strerror(cause))
            : file.errorString().toStdString();
        error = "cannot write the picture " + path.toStdString() + ": " + reason;
        return false;
    }
    return true;
}

/// A folder that exists (made when missing) and takes files; else the reason.
std::string PrepareFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return "cannot write frames into " + folder.toStdString() + ": it is not a folder";
    if (!info.exists() && !QDir().mkpath(folder))
        return "cannot make the folder " + folder.toStdString();
    // isWritable() trusts the permission bits only; a file made and removed tells for sure.
    QFile probe(QDir(folder).filePath(".questrel-probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return "cannot write frames into " + folder.toStdString() + ": " + probe.errorString().toStdString();
    probe.close();
    probe.remove();
    return {};
}

} // namespace

bool ReadFrameSize(const QString& text, int& width, int& height)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,6})[xX](\\d{1,6})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return false;
    width = match.captured(1).toInt();
    height = match.captured(2).toInt();
    return true;
}

int RunFrameExport(const TFrameExport& job)
{
    if (job.Width < 16 || job.Height < 16 || job.Width > 8192 || job.Height > 8192)
        return Fail("the frame size must be from 16x16 to 8192x8192, not " + std::to_string(job.Width) + "x"
                    + std::to_string(job.Height));
    if (job.FramesFolder.isEmpty() && job.VideoFile.isEmpty())
        return Fail("nothing to write: give --frames FOLDER, --video FILE or both");
    if (!job.FramesFolder.isEmpty())
        if (const std::string problem = PrepareFolder(job.FramesFolder); !problem.empty())
            return Fail(problem);

    std::string error;
    if (!CheckOpenGL(error))
        return Fail(error);
    TVideoWriter video;
    if (!job.VideoFile.isEmpty() && !video.Open(job.VideoFile.toStdString(), job.Width, job.Height, job.Fps, error))
        return Fail(error);

    TWindowStart start;
    start.Seed = job.Seed;
    start.Silent = true;
    TfmEnvironment window(nullptr, start);
    // Only the frame steps below move the world; the window's clock stays still.
    window.StopTime();
    if (!job.WorldFile.isEmpty()) {
        QString reason;
        if (!window.OpenWorldFile(job.WorldFile, reason))
            return Fail(reason.toStdString());
        window.StopTime();
    }
    // Made after the window, so that it lets go of its GL objects before the scene goes.
    TOffscreenRenderer renderer;
    if (!renderer.Initialize(error))
        return Fail(error);

    // The scene moves on as far per tick as it does in the window at the world's own pace.
    window.FixedStepSeconds = std::max(1, window.reality->Interval) / 1000.0;

    const int64_t total = job.Ticks / job.Every;
    int64_t written = 0;
    TImage image;
    for (int64_t tick = 1; tick <= job.Ticks; ++tick) {
        window.FrameStep();
        if (tick % job.Every != 0)
            continue;
        if (!renderer.RenderToImage(window.GLScene(), job.Width, job.Height, image, error))
            return Fail("cannot render frame " + std::to_string(written + 1) + ": " + error);
        ++written;
        if (!job.FramesFolder.isEmpty()) {
            const QString name = QStringLiteral("frame-%1.png").arg(written, 6, 10, QLatin1Char('0'));
            if (!WritePng(image, QDir(job.FramesFolder).filePath(name), error))
                return Fail(error);
        }
        if (video.IsOpen() && !video.AddFrame(image, error))
            return Fail(error);
        std::fprintf(stderr, "\rquestrel: frame %lld of %lld (tick %lld)", static_cast<long long>(written),
                     static_cast<long long>(total), static_cast<long long>(tick));
        ProgressShown = true;
    }
    if (video.IsOpen() && !video.Finish(error))
        return Fail(error);
    std::fprintf(stderr, "%squestrel: %lld frames written\n", ProgressShown ? "\n" : "", static_cast<long long>(written));
    ProgressShown = false;
    return 0;
}
