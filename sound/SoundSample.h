#pragma once
// Sound samples: WAV files decoded to one channel of 16-bit samples, ready for positional playback.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// A decoded sound. Value type; the caller owns it.
struct TSoundSample {
    std::string Name;            ///< the file name without its folder ("fire.wav"), or as the caller sets it
    int SampleRate = 0;          ///< frames per second
    std::vector<int16_t> Mono;   ///< one channel; a stereo file is mixed down

    double Seconds() const { return SampleRate > 0 ? double(Mono.size()) / SampleRate : 0.0; }
};

/// The longest sound a reader accepts, in frames (about six minutes at 192 kHz).
inline constexpr int64_t MaxSoundFrames = int64_t{1} << 26;

/// Decodes a RIFF WAV file held in memory (any encoding libsndfile reads from WAV: PCM of every
/// width, float, A-law, mu-law, ADPCM; any channel count up to 8, mixed to mono). Wrong magic,
/// truncated or corrupt data, no frames or more than MaxSoundFrames fail with a reason and leave
/// sample empty. Name is left empty. The caller owns both; safe from any thread.
bool ReadWav(const uint8_t* data, std::size_t size, TSoundSample& sample, std::string& error);

/// ReadWav on the whole file at path; Name becomes the file name without its folder. error holds
/// the reason only (the caller names the file).
bool ReadWavFile(const std::string& path, TSoundSample& sample, std::string& error);
