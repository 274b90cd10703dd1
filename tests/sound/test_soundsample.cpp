/*
 * Writes sound files with libsndfile, loads their bytes and checks that ReadWav turns them into
 * 16-bit mono samples. Ramp supplies a signal whose value is known at each frame, so several
 * encodings can be compared with the same formula. The rejection test patches or cuts a good file
 * at offsets found with Find and expects a message and an emptied sample. The last test covers
 * ReadWavFile, which also names the sample.
 */
#include "sound/SoundSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <sndfile.h>

namespace fs = std::filesystem;

namespace {

// The process id keeps test runs in parallel from touching each other's files.
fs::path TempPath(const std::string& name)
{
    return fs::temp_directory_path() / ("questrel-wav-" + std::to_string(getpid()) + "-" + name);
}

// A file that cannot be opened yields an empty vector, since the stream iterator is then at its
// end from the start.
std::vector<uint8_t> Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Writes frames (interleaved, channels wide) with libsndfile in the given format and returns the bytes.
std::vector<uint8_t> WriteSound(int format, int channels, int rate, const std::vector<float>& frames)
{
    // One fixed name serves all calls, as each call removes the file again before it returns.
    const fs::path path = TempPath("fixture.wav");
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return {};
    // Counts frames, not floats: 2000 interleaved stereo values are 1000 frames.
    sf_writef_float(f, frames.data(), sf_count_t(frames.size() / std::size_t(channels)));
    // Closing completes the sizes in the header, so the file must not be read before this.
    sf_close(f);
    auto bytes = Slurp(path);
    fs::remove(path);
    return bytes;
}

// A quiet ramp from -0.5 to 0.5 over n frames; in the second channel the same ramp at a quarter.
std::vector<float> Ramp(int n, int channels)
{
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
        // Runs from exactly -0.5 at i = 0 to 0.5 at i = n - 1; n must be at least 2 because of the
        // divisor.
        const float v = -0.5f + float(i) / float(n - 1);
        out.push_back(v);
        if (channels == 2) out.push_back(v * 0.25f);
    }
    return out;
}

// Offset of the first occurrence of a four-character chunk tag; 0 also stands for not found.
std::size_t Find(const std::vector<uint8_t>& b, const char* tag)
{
    for (std::size_t i = 0; i + 4 <= b.size(); ++i)
        if (std::memcmp(&b[i], tag, 4) == 0) return i;
    return 0;
}

} // namespace

TEST(SoundSample, ReadsWavEncodingsAsMono16)
{
    // The tolerance follows the encoding: an 8-bit step is 1/128, about 0.008, and mu-law gets
    // coarser as values get louder, while the others are limited by the 16-bit result.
    struct Case {
        const char* name;
        int format;
        int channels;
        float tolerance;
    } cases[] = {
        {"16-bit mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 2e-4f},
        {"8-bit mono", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 1e-2f},
        {"24-bit stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 2e-4f},
        {"float stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 2e-4f},
        {"mu-law mono", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 3e-2f},
        {"extensible 16-bit stereo", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 2e-4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = 1000;
        const auto bytes = WriteSound(c.format, c.channels, 22050, Ramp(n, c.channels));
        ASSERT_FALSE(bytes.empty());
        TSoundSample s;
        std::string error;
        ASSERT_TRUE(ReadWav(bytes.data(), bytes.size(), s, error)) << error;
        EXPECT_EQ(s.SampleRate, 22050);
        ASSERT_EQ(s.Mono.size(), std::size_t(n));
        // Stereo is mixed down to the average of both channels. With the second at a quarter, the
        // factor is 1.25 / 2 = 0.625, so the last frame should be 0.3125; taking the left channel
        // alone would give 0.5, and a plain sum 0.625.
        const float mix = c.channels == 2 ? (1.0f + 0.25f) / 2 : 1.0f;
        for (int i : {0, n / 3, n - 1}) {
            const float want = (-0.5f + float(i) / float(n - 1)) * mix;
            EXPECT_NEAR(s.Mono[std::size_t(i)] / 32767.0f, want, c.tolerance) << "frame " << i;
        }
    }
}

TEST(SoundSample, LoudFloatSamplesAreClipped)
{
    const auto bytes = WriteSound(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 8000, {3.0f, -3.0f, 0.0f});
    TSoundSample s;
    std::string error;
    ASSERT_TRUE(ReadWav(bytes.data(), bytes.size(), s, error)) << error;
    // Clipping is symmetric: -3.0 ends at -32767, not at -32768, which matches the scale of 32767
    // used above.
    EXPECT_EQ(s.Mono, (std::vector<int16_t>{32767, -32767, 0}));
}

TEST(SoundSample, RejectsBadFilesWithAReason)
{
    const auto good = WriteSound(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, Ramp(4000, 1));
    ASSERT_FALSE(good.empty());
    // Start of the data chunk's tag; its 32-bit length follows at data + 4, which is where the
    // huge size is patched in.
    const std::size_t data = Find(good, "data");
    ASSERT_NE(data, 0u);
    auto patched = [&](std::size_t at, uint32_t v) {
        auto b = good;
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    std::mt19937 rng(3);
    std::vector<uint8_t> noise(4096);
    for (auto& v : noise) v = uint8_t(rng());
    // Puts the tags at offsets 0 and 8 and leaves the length between them as noise, so the reader
    // gets past the signature and meets random chunks.
    auto noisyRiff = noise;
    std::memcpy(&noisyRiff[0], "RIFF", 4);
    std::memcpy(&noisyRiff[8], "WAVE", 4);

    // Overwriting the data tag with junk keeps the chunk lengths intact, so the file can still be
    // walked but holds no sound. The channel count sits 10 bytes after the start of the fmt tag,
    // behind the tag, the chunk length and the format code; clearing its low byte turns 1 into 0.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"random bytes", noise},
        {"random bytes in a RIFF/WAVE header", noisyRiff},
        {"wrong magic", [&] { auto b = good; b[0] = 'X'; return b; }()},
        {"an AIFF file", WriteSound(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 8000, Ramp(100, 1))},
        {"truncated in the sound data", std::vector<uint8_t>(good.begin(), good.end() - 100)},
        {"truncated in the header", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"huge declared data chunk", patched(data + 4, 0x7FFFFFF0u)},
        {"no data chunk", [&] { auto b = good; std::memcpy(&b[data], "junk", 4); return b; }()},
        {"no frames", WriteSound(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, {})},
        {"zero channels", [&] { auto b = good; b[Find(good, "fmt ") + 10] = 0; return b; }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSoundSample s;
        // A leftover sample shows whether a failed read really clears the output.
        s.Mono = {1};
        std::string error;
        EXPECT_FALSE(ReadWav(c.bytes.data(), c.bytes.size(), s, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(s.Mono.empty());
        EXPECT_EQ(s.SampleRate, 0);
    }
}

TEST(SoundSample, FileVariantNamesTheSampleAfterTheFile)
{
    const fs::path dir = TempPath("dir");
    fs::create_directories(dir / "audio");
    const auto bytes = WriteSound(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, Ramp(10, 1));
    std::ofstream((dir / "audio" / "707kick.wav").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    TSoundSample s;
    std::string error;
    ASSERT_TRUE(ReadWavFile((dir / "audio" / "707kick.wav").string(), s, error)) << error;
    // The name is the last part of the path, with its extension and without the directories.
    EXPECT_EQ(s.Name, "707kick.wav");
    EXPECT_EQ(s.Mono.size(), 10u);
    EXPECT_FALSE(ReadWavFile((dir / "audio" / "none.wav").string(), s, error));
    // On Linux a directory can be opened for reading and fails only when read, so a successful
    // open is not enough to accept a path.
    EXPECT_FALSE(ReadWavFile((dir / "audio").string(), s, error));
    EXPECT_FALSE(error.empty());
    fs::remove_all(dir);
}
