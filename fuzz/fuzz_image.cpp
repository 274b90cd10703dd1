// Picture decoding from untrusted bytes: a decoder either fails with a reason and an empty image,
// or gives a whole image of the size it claims.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene/io/BmpCodec.h"
#include "scene/io/JpegReader.h"

namespace {

void Check(bool ok, const TImage& image, const std::string& error) {
    if (ok ? !image.Valid() : (!image.Rgb.empty() || error.empty())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TImage image;
    std::string error;
#if defined(FUZZ_BMP)
    bool ok = ReadBmp(data, size, image, error);
    Check(ok, image, error);
    if (ok) {
        // What was read can be written again and reads back to the same pixels.
        std::vector<uint8_t> bytes;
        if (!EncodeBmp24(image, bytes, error)) std::abort();
        TImage again;
        if (!ReadBmp(bytes.data(), bytes.size(), again, error)) std::abort();
        if (again.Width != image.Width || again.Height != image.Height || again.Rgb != image.Rgb) std::abort();
    }
#else
    Check(ReadJpeg(data, size, image, error), image, error);
#endif
    // The entry point that tells the formats apart must agree with the decoders.
    TImage any;
    std::string anyError;
    Check(ReadImage(data, size, any, anyError), any, anyError);
    return 0;
}
