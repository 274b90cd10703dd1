// WAV reading.
//   Container check - RIFF/WAVE magic and a data chunk that is all there (libsndfile would quietly
//                     read what is left of a cut file).
//   Decoding        - libsndfile over the bytes in memory, mixed down to 16-bit mono.
#include "sound/SoundSample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sndfile.h>

namespace {

// Turns the bytes of a WAV file into 16-bit mono samples. ReadWavFile checks the path, loads the
// whole file and passes it to ReadWav, which walks the chunks by hand before libsndfile opens the
// same bytes through the Mem callbacks. Those callbacks share one TMemory, whose position moves as
// libsndfile reads and seeks. Failures go through Fail, which empties the sample and stores the
// reason, so a caller does not receive half a sound.
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Finds the data chunk and checks it fits; the reason on failure.
const char* CheckContainer(const uint8_t* data, std::size_t size)
{
    if (!data || size < 12) return "too short for a WAV file";
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return "not a WAV file (no RIFF/WAVE header)";
    std::size_t at = 12;
    bool format = false;
    // Room for the eight-byte chunk header is checked first, so size - at - 8 below cannot wrap
    // around.
    while (at + 8 <= size) {
        const uint32_t length = U32(data + at + 4);
        if (std::memcmp(data + at, "fmt ", 4) == 0) format = true;
        if (std::memcmp(data + at, "data", 4) == 0) {
            if (!format) return "data before the format chunk";
            // Streaming writers leave the length open; libsndfile then reads to the end.
            if (length == 0 || length == 0xFFFFFFFFu) return nullptr;
            return length <= size - at - 8 ? nullptr : "truncated sound data";
        }
        if (length > size - at - 8) return "truncated WAV chunk";
        // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + std::size_t(length) + (length & 1u);
    }
    return "no sound data in the file";
}

// A view of the caller's bytes, not a copy; both must outlive the SNDFILE that reads through it.
struct TMemory {
    const uint8_t* Data;
    sf_count_t Size;
    sf_count_t At = 0;
};

sf_count_t MemLength(void* user) { return static_cast<TMemory*>(user)->Size; }
sf_count_t MemSeek(sf_count_t offset, int whence, void* user)
{
    auto* m = static_cast<TMemory*>(user);
    const sf_count_t base = whence == SEEK_CUR ? m->At : whence == SEEK_END ? m->Size : 0;
    const sf_count_t to = base + offset;
    // Refusing places outside 0 to Size keeps At in range, which MemRead relies on for its
    // pointer. Size itself is allowed, as the end of the file.
    if (to < 0 || to > m->Size) return -1;
    m->At = to;
    return to;
}
sf_count_t MemRead(void* out, sf_count_t count, void* user)
{
    auto* m = static_cast<TMemory*>(user);
    // Near the end the count is cut: with 10 bytes left and 16 asked for, 10 are copied and
    // returned.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, m->Size - m->At));
    std::memcpy(out, m->Data + m->At, std::size_t(n));
    m->At += n;
    return n;
}
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<TMemory*>(user)->At; }

bool Fail(TSoundSample& sample, std::string& error, std::string reason)
{
    sample = TSoundSample{};
    error = std::move(reason);
    return false;
}

} // namespace

bool ReadWav(const uint8_t* data, std::size_t size, TSoundSample& sample, std::string& error)
{
    sample = TSoundSample{};
    if (const char* why = CheckContainer(data, size)) return Fail(sample, error, why);

    TMemory memory{data, sf_count_t(size)};
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    // There is no handle after a failed open, so the null one is used to get the reason.
    if (!file) return Fail(sample, error, std::string("corrupt WAV file: ") + sf_strerror(nullptr));
    const auto closeAndFail = [&](std::string reason) {
        sf_close(file);
        return Fail(sample, error, std::move(reason));
    };
    const int container = info.format & SF_FORMAT_TYPEMASK;
    if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX) return closeAndFail("not a WAV file");
    if (info.channels < 1 || info.channels > 8) return closeAndFail("unsupported channel count");
    if (info.samplerate < 1 || info.samplerate > 768000) return closeAndFail("unsupported sample rate");
    if (info.frames <= 0) return closeAndFail("no sound in the file");
    // The frame count comes from the file, so it is bounded before the reserve below: 2^26 frames
    // of two bytes are at most 128 MiB.
    if (info.frames > MaxSoundFrames) return closeAndFail("sound too long");

    const int channels = info.channels;
    std::vector<float> block(std::size_t(4096) * std::size_t(channels));
    sample.Mono.reserve(std::size_t(info.frames));
    sf_count_t left = info.frames;
    while (left > 0) {
        const sf_count_t want = std::min<sf_count_t>(left, 4096);
        const sf_count_t got = sf_readf_float(file, block.data(), want);
        // Getting nothing while frames are still due means the data ends or breaks before the
        // promised count.
        if (got <= 0) return closeAndFail("truncated or corrupt sound data");
        for (sf_count_t f = 0; f < got; ++f) {
            float sum = 0;
            for (int c = 0; c < channels; ++c) sum += block[std::size_t(f * channels + c)];
            // The channels are averaged, not added: 1.0 on the left and 0.0 on the right give 0.5,
            // stored as 16384.
            float v = sum / float(channels);
            // Clamping would let NaN through, so non-finite values become silence first.
            if (!std::isfinite(v)) v = 0;
            v = std::clamp(v, -1.0f, 1.0f);
            sample.Mono.push_back(int16_t(std::lround(v * 32767.0f)));
        }
        left -= got;
    }
    sf_close(file);
    sample.SampleRate = info.samplerate;
    return true;
}

bool ReadWavFile(const std::string& path, TSoundSample& sample, std::string& error)
{
    namespace fs = std::filesystem;
    sample = TSoundSample{};
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (!fs::exists(status)) return Fail(sample, error, "no such file");
    if (fs::is_directory(status)) return Fail(sample, error, "is a folder, not a file");
    const auto length = fs::file_size(path, ec);
    // Something without a file size, such as a pipe, is turned away here, before an open that
    // could block.
    if (ec) return Fail(sample, error, "not a readable file");
    if (length > (std::uintmax_t{512} << 20)) return Fail(sample, error, "file too large");
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(length));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        return Fail(sample, error, "read error");
    if (!ReadWav(bytes.data(), bytes.size(), sample, error)) return false;
    // Set last, because ReadWav empties the sample, name included.
    sample.Name = std::filesystem::path(path).filename().string();
    return true;
}
