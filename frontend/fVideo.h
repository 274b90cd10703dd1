#pragma once
// Video files made from rendered pictures, through FFmpeg's libraries.
//   TVideoWriter     one file: opened, fed pictures one by one, finished
//   VideoSizeProblem whether a picture size can be encoded, or why not
//
// A file is written under a temporary name beside it and renamed to its own name only once it
// is complete, so that a failed or abandoned recording leaves no half video under that name.
// .mp4 files hold H.264 (libx264), .webm files VP9 (libvpx-vp9); where that encoder is missing
// from the FFmpeg at hand, .mp4 falls back to FFmpeg's own MPEG-4 part 2 encoder and .webm to VP8.

#include "scene/Image.h"

#include <cstdint>
#include <memory>
#include <string>

/// Empty when width x height can be a video's size; otherwise the reason. The pictures are
/// stored as 4:2:0, so both sides must be even.
std::string VideoSizeProblem(int width, int height);

/// True when path ends in .mp4 or .webm (in any case).
bool IsVideoFileName(const std::string& path);

class TVideoWriter {
public:
    TVideoWriter();
    /// An unfinished file is abandoned: its temporary goes, nothing appears under its name.
    ~TVideoWriter();
    TVideoWriter(const TVideoWriter&) = delete;
    TVideoWriter& operator=(const TVideoWriter&) = delete;

    /// Starts the file at path (.mp4 or .webm) for pictures of width x height at fps frames a
    /// second. False with a message naming the file when it cannot.
    bool Open(const std::string& path, int width, int height, int fps, std::string& error);
    /// Encodes the next picture. A picture of another size is scaled to the video's.
    bool AddFrame(const TImage& image, std::string& error);
    /// Writes what the encoder still holds and the file's end, then gives the file its name.
    /// False with a message when any of it fails; then nothing is left under the name.
    bool Finish(std::string& error);
    /// Drops the file without finishing it.
    void Abandon();

    bool IsOpen() const;
    int64_t FrameCount() const { return Frames; }
    int Fps() const { return FramesPerSecond; }
    /// The encoder in use, e.g. "libx264".
    const std::string& EncoderName() const { return Encoder; }

private:
    struct TState;
    std::unique_ptr<TState> State;
    std::string Path;
    std::string TemporaryPath;
    std::string Encoder;
    int64_t Frames = 0;
    int FramesPerSecond = 30;
};
