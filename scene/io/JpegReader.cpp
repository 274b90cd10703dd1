// JPEG decoding.
//   Error handling - libjpeg reports through callbacks: fatal errors jump back to the decoder,
//                    data that ends early counts as fatal, other warnings stay quiet.
//   Decoding       - header, limits, scanlines into RGB (CMYK converted here).
#include "scene/io/JpegReader.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "scene/io/BmpCodec.h"
#include "scene/io/FileBytes.h"

namespace {

struct TErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// Beyond this many scans a progressive file is hostile: real encoders write a dozen or so.
constexpr int MaxScans = 500;
// Whole-image buffers of progressive files; past this libjpeg fails instead of allocating.
constexpr long MaxDecoderMemory = 512L * 1024 * 1024;
// Huffman coding spends at least two bits on every 8 x 8 block, so no such file holds more than
// 256 pixels a byte. Arithmetic coding reads a stream that runs dry as endless zeros without a
// word, so a tiny file could claim (and "decode") a picture of hundreds of megabytes; allow 4096
// pixels a byte, and any picture up to a megapixel.
constexpr uint64_t MaxPixelsPerByte = 4096;
constexpr uint64_t PixelsAlwaysAllowed = uint64_t{1} << 20;

[[noreturn]] void OnError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<TErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->Message);
    std::longjmp(err->Jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level)
{
    // Data that ends early (at the end of the file or at the next marker) or loses its place
    // decodes as grey beyond the break: that is a broken texture, not a picture.
    const int code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC))
        OnError(cinfo);
    if (level < 0) ++cinfo->err->num_warnings;
}

void OnProgress(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (cinfo->is_decompressor && d->input_scan_number > MaxScans) {
        auto* err = reinterpret_cast<TErrorManager*>(cinfo->err);
        std::snprintf(err->Message, sizeof err->Message, "too many scans");
        std::longjmp(err->Jump, 1);
    }
}

// The decoder proper. It holds no C++ object of its own across the jump target: everything it
// fills lives in the caller's frame, so a jump out of libjpeg loses nothing and leaks nothing.
struct TDecoded {
    std::size_t Width = 0, Height = 0;
    std::vector<uint8_t> Rgb;
    std::vector<uint8_t> Row;
    std::string Error;
};

bool Decode(const uint8_t* data, std::size_t size, TDecoded& out)
{
    jpeg_decompress_struct cinfo{};
    TErrorManager err{};
    jpeg_progress_mgr progress{};
    cinfo.err = jpeg_std_error(&err.Base);
    err.Base.error_exit = OnError;
    err.Base.emit_message = OnMessage;
    err.Base.output_message = [](j_common_ptr) {};
    progress.progress_monitor = OnProgress;

    if (setjmp(err.Jump)) {
        jpeg_destroy_decompress(&cinfo);
        out.Error = err.Message[0] ? err.Message : "corrupt JPEG";
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = MaxDecoderMemory;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);

    if (cinfo.image_width > unsigned(MaxImageSide) || cinfo.image_height > unsigned(MaxImageSide)) {
        jpeg_destroy_decompress(&cinfo);
        out.Error = "picture too large";
        return false;
    }
    const uint64_t pixels = uint64_t(cinfo.image_width) * cinfo.image_height;
    if (pixels > PixelsAlwaysAllowed && pixels > MaxPixelsPerByte * size) {
        jpeg_destroy_decompress(&cinfo);
        out.Error = "picture too large for the size of its file";
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);

    out.Width = cinfo.output_width;
    out.Height = cinfo.output_height;
    const std::size_t comps = std::size_t(cinfo.output_components);
    if ((cmyk && comps != 4) || (!cmyk && comps != 3)) {
        jpeg_destroy_decompress(&cinfo);
        out.Error = "unsupported colour layout";
        return false;
    }
    // Adobe writes CMYK inverted (255 is no ink); others store ink amounts.
    const bool inverted = cinfo.saw_Adobe_marker;
    out.Row.resize(out.Width * comps);
    // Grown row by row, so a file that claims a huge picture and then ends costs no huge buffer.
    while (cinfo.output_scanline < out.Height) {
        JSAMPROW rows[1] = {out.Row.data()};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) {
            jpeg_destroy_decompress(&cinfo);
            out.Error = "corrupt JPEG (no scanline)";
            return false;
        }
        if (!cmyk) {
            out.Rgb.insert(out.Rgb.end(), out.Row.begin(), out.Row.end());
            continue;
        }
        for (std::size_t x = 0; x < out.Width; ++x) {
            const uint8_t* p = &out.Row[x * 4];
            const unsigned k = inverted ? p[3] : 255u - p[3];
            for (int c = 0; c < 3; ++c) {
                const unsigned v = inverted ? p[c] : 255u - p[c];
                out.Rgb.push_back(uint8_t((v * k + 127) / 255));
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

bool ReadJpeg(const uint8_t* data, std::size_t size, TImage& image, std::string& error)
{
    image = TImage{};
    if (!data || size < 4) {
        error = "too short for a JPEG";
        return false;
    }
    if (data[0] != 0xFF || data[1] != 0xD8) {
        error = "not a JPEG (no start-of-image marker)";
        return false;
    }
    if (size > 0xFFFFFFFFu) {
        error = "file too large";
        return false;
    }
    TDecoded out;
    if (!Decode(data, size, out)) {
        error = out.Error;
        return false;
    }
    image.Width = int(out.Width);
    image.Height = int(out.Height);
    image.Rgb = std::move(out.Rgb);
    return true;
}

bool ReadJpegFile(const std::string& path, TImage& image, std::string& error)
{
    std::vector<uint8_t> bytes;
    image = TImage{};
    if (!ReadFileBytes(path, bytes, error, std::size_t{256} << 20)) return false;
    return ReadJpeg(bytes.data(), bytes.size(), image, error);
}

bool ReadImage(const uint8_t* data, std::size_t size, TImage& image, std::string& error)
{
    image = TImage{};
    if (data && size >= 2 && data[0] == 'B' && data[1] == 'M') return ReadBmp(data, size, image, error);
    if (data && size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return ReadJpeg(data, size, image, error);
    error = "neither a bitmap nor a JPEG";
    return false;
}

bool ReadImageFile(const std::string& path, TImage& image, std::string& error)
{
    std::vector<uint8_t> bytes;
    image = TImage{};
    if (!ReadFileBytes(path, bytes, error, std::size_t{1} << 31)) return false;
    return ReadImage(bytes.data(), bytes.size(), image, error);
}
