// Sample loading from untrusted bytes: the reader either fails with a reason and an empty sample,
// or gives a sound with a rate and at least one frame, never longer than the limit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sound/SoundSample.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TSoundSample sample;
    std::string error;
    if (!ReadWav(data, size, sample, error)) {
        if (!sample.Mono.empty() || sample.SampleRate != 0 || error.empty()) std::abort();
        return 0;
    }
    if (sample.SampleRate <= 0 || sample.Mono.empty() ||
        static_cast<int64_t>(sample.Mono.size()) > MaxSoundFrames)
        std::abort();
    return 0;
}
