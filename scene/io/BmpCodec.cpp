// BMP reading and writing.
//   Header parsing - the file header, then the info header in its three sizes.
//   Pixel rows     - palette lookup or direct colours, either row order.
//   Writing        - 24-bit encoding and the file save.
#include "scene/io/BmpCodec.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "scene/io/FileBytes.h"

namespace {

uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

constexpr uint32_t BiRgb = 0;
constexpr uint32_t BiBitfields = 3;

// Extracts the channel selected by mask from a packed pixel and widens it to 8 bits. Only the
// lowest run of set bits counts, and at most its top 8 bits.
struct TChannel {
    int Shift = 0;
    int Bits = 0;
    explicit TChannel(uint32_t mask)
    {
        if (!mask) return;
        while (!((mask >> Shift) & 1u)) ++Shift;
        while (Shift + Bits < 32 && ((mask >> (Shift + Bits)) & 1u)) ++Bits;
        if (Bits > 8) {
            Shift += Bits - 8;
            Bits = 8;
        }
    }
    uint8_t Get(uint32_t pixel) const
    {
        if (!Bits) return 0;
        const uint32_t top = (uint32_t{1} << Bits) - 1;
        const uint32_t v = (pixel >> Shift) & top;
        return uint8_t((v * 255 + top / 2) / top);
    }
};

bool Fail(TImage& image, std::string& error, const char* reason)
{
    image = TImage{};
    error = reason;
    return false;
}

} // namespace

bool ReadBmp(const uint8_t* data, std::size_t size, TImage& image, std::string& error)
{
    image = TImage{};
    if (!data || size < 14 + 12) return Fail(image, error, "too short for a bitmap");
    if (data[0] != 'B' || data[1] != 'M') return Fail(image, error, "not a bitmap (no BM signature)");
    const uint32_t pixelOffset = U32(data + 10);
    const uint32_t infoSize = U32(data + 14);
    if (infoSize < 12 || infoSize > size - 14) return Fail(image, error, "bad info header size");

    const uint8_t* info = data + 14;
    int64_t width, height;
    uint32_t bits, compression = BiRgb, colorsUsed = 0;
    uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    bool core = infoSize == 12;
    if (core) {
        width = U16(info + 4);
        height = int16_t(U16(info + 6));
        bits = U16(info + 10);
    } else {
        if (infoSize < 40) return Fail(image, error, "bad info header size");
        width = int32_t(U32(info + 4));
        height = int32_t(U32(info + 8));
        bits = U16(info + 14);
        compression = U32(info + 16);
        colorsUsed = U32(info + 32);
        if (compression == BiBitfields) {
            // The masks follow a 40-byte header, or sit inside the longer ones.
            if (14 + 40 + 12 > size) return Fail(image, error, "truncated bit field masks");
            for (int i = 0; i < 3; ++i) masks[i] = U32(info + 40 + 4 * i);
        }
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0) return Fail(image, error, "zero or negative size");
    if (width > MaxImageSide || height > MaxImageSide) return Fail(image, error, "picture too large");
    if (compression != BiRgb && !(compression == BiBitfields && (bits == 16 || bits == 32)))
        return Fail(image, error, "compressed bitmaps are not supported");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Fail(image, error, "unsupported bits per pixel");
    if (bits == 16 && compression == BiRgb) {
        masks[0] = 0x7C00; // plain 16-bit pixels are 5-5-5
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }

    std::array<uint8_t, 256 * 3> palette{};
    if (bits <= 8) {
        const uint32_t entrySize = core ? 3 : 4;
        uint32_t entries = colorsUsed ? colorsUsed : (1u << bits);
        if (entries > (1u << bits)) entries = 1u << bits;
        const std::size_t start = 14 + std::size_t(infoSize);
        if (start + std::size_t(entries) * entrySize > size) return Fail(image, error, "truncated palette");
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* e = data + start + i * entrySize;
            palette[i * 3 + 0] = e[2];
            palette[i * 3 + 1] = e[1];
            palette[i * 3 + 2] = e[0];
        }
    }

    const std::size_t w = std::size_t(width), h = std::size_t(height);
    const std::size_t stride = ((w * bits + 31) / 32) * 4;
    if (pixelOffset > size || stride * h > size - pixelOffset)
        return Fail(image, error, "truncated pixel data");

    const TChannel red(masks[0]), green(masks[1]), blue(masks[2]);
    image.Width = int(width);
    image.Height = int(height);
    image.Rgb.resize(w * h * 3);
    for (std::size_t y = 0; y < h; ++y) {
        const uint8_t* row = data + pixelOffset + stride * (topDown ? y : h - 1 - y);
        uint8_t* out = image.Rgb.data() + y * w * 3;
        for (std::size_t x = 0; x < w; ++x, out += 3) {
            if (bits <= 8) {
                const std::size_t bit = x * bits;
                const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                std::memcpy(out, &palette[index * 3], 3);
            } else if (bits == 24) {
                out[0] = row[x * 3 + 2];
                out[1] = row[x * 3 + 1];
                out[2] = row[x * 3 + 0];
            } else {
                const uint32_t pixel = bits == 16 ? U16(row + x * 2) : U32(row + x * 4);
                out[0] = red.Get(pixel);
                out[1] = green.Get(pixel);
                out[2] = blue.Get(pixel);
            }
        }
    }
    return true;
}

bool ReadBmpFile(const std::string& path, TImage& image, std::string& error)
{
    std::vector<uint8_t> bytes;
    image = TImage{};
    if (!ReadFileBytes(path, bytes, error, std::size_t{1} << 31)) return false;
    return ReadBmp(bytes.data(), bytes.size(), image, error);
}

bool EncodeBmp24(const TImage& image, std::vector<uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    if (!image.Valid()) {
        error = "not a valid picture";
        return false;
    }
    const std::size_t w = std::size_t(image.Width), h = std::size_t(image.Height);
    const std::size_t stride = (w * 3 + 3) & ~std::size_t{3};
    const std::size_t total = 54 + stride * h;
    if (total > 0xFFFFFFFFu) {
        error = "picture too large for a bitmap file";
        return false;
    }
    bytes.reserve(total);
    bytes.push_back('B');
    bytes.push_back('M');
    Put32(bytes, uint32_t(total));
    Put32(bytes, 0);
    Put32(bytes, 54);
    Put32(bytes, 40);
    Put32(bytes, uint32_t(w));
    Put32(bytes, uint32_t(h));
    Put16(bytes, 1);
    Put16(bytes, 24);
    Put32(bytes, BiRgb);
    Put32(bytes, uint32_t(stride * h));
    Put32(bytes, 3780); // 96 dots per inch, in dots per metre
    Put32(bytes, 3780);
    Put32(bytes, 0);
    Put32(bytes, 0);
    for (std::size_t y = h; y-- > 0;) {
        const uint8_t* in = image.Rgb.data() + y * w * 3;
        for (std::size_t x = 0; x < w; ++x, in += 3) {
            bytes.push_back(in[2]);
            bytes.push_back(in[1]);
            bytes.push_back(in[0]);
        }
        bytes.insert(bytes.end(), stride - w * 3, 0);
    }
    return true;
}

bool WriteBmp24File(const std::string& path, const TImage& image, std::string& error)
{
    std::vector<uint8_t> bytes;
    return EncodeBmp24(image, bytes, error) && WriteFileBytes(path, bytes, error);
}
