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

// Turns bitmap bytes into RGB pictures with rows top first, and such pictures back into 24-bit
// bitmap bytes. ReadBmp depends on its order of steps: ReadHeader checks and normalises the header
// fields, ReadPalette fills the table for 8 bits or fewer, the pixel range is compared with the
// buffer, and only then DecodeRows runs, as it does no bounds checks itself. The file variants add
// one whole-file read or write to these memory codecs. Numbers are taken apart and put together
// low byte first, so host byte order and alignment do not matter.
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
        // An empty mask leaves Bits at 0, which Get answers with 0; without this return the search
        // for a set bit would shift past 31.
        if (!mask) return;
        while (!((mask >> Shift) & 1u)) ++Shift;
        while (Shift + Bits < 32 && ((mask >> (Shift + Bits)) & 1u)) ++Bits;
        // Drops the low bits of a wide channel: mask 0x3FF00000 gives Shift 20 and Bits 10, which
        // become 22 and 8.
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
        // Scales with rounding so that the full channel value becomes 255: with 5 bits, 31 gives
        // 255 and 16 gives (4080 + 15) / 31 = 132.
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

namespace {

// What the two headers say, once checked.
struct TBmpHeader {
    uint32_t PixelOffset = 0;
    uint32_t InfoSize = 0;
    int64_t Width = 0;
    int64_t Height = 0;
    uint32_t Bits = 0;
    uint32_t Compression = BiRgb;
    uint32_t ColorsUsed = 0;
    uint32_t Masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    bool Core = false;
    bool TopDown = false;
};

// The file header, then the info header in its three sizes; the reason it is refused, or null.
const char* ReadHeader(const uint8_t* data, std::size_t size, TBmpHeader& h)
{
    // These 26 bytes are the file header and the smallest info header, so the fixed reads below
    // stay inside the data and size - 14 cannot wrap.
    if (!data || size < 14 + 12) return "too short for a bitmap";
    if (data[0] != 'B' || data[1] != 'M') return "not a bitmap (no BM signature)";
    h.PixelOffset = U32(data + 10);
    h.InfoSize = U32(data + 14);
    if (h.InfoSize < 12 || h.InfoSize > size - 14) return "bad info header size";

    const uint8_t* info = data + 14;
    h.Core = h.InfoSize == 12;
    // The 12-byte header has 16-bit sizes and no compression or colour count, so those two keep
    // their defaults.
    if (h.Core) {
        h.Width = U16(info + 4);
        h.Height = int16_t(U16(info + 6));
        h.Bits = U16(info + 10);
    } else {
        if (h.InfoSize < 40) return "bad info header size";
        h.Width = int32_t(U32(info + 4));
        h.Height = int32_t(U32(info + 8));
        h.Bits = U16(info + 14);
        h.Compression = U32(info + 16);
        h.ColorsUsed = U32(info + 32);
        if (h.Compression == BiBitfields) {
            // The masks follow a 40-byte header, or sit inside the longer ones.
            if (14 + 40 + 12 > size) return "truncated bit field masks";
            for (int i = 0; i < 3; ++i) h.Masks[i] = U32(info + 40 + 4 * i);
        }
    }
    h.TopDown = h.Height < 0;
    // Height is 64 bits wide, so even the lowest 32-bit value can be negated without overflow.
    if (h.TopDown) h.Height = -h.Height;
    if (h.Width <= 0 || h.Height <= 0) return "zero or negative size";
    // This limit also keeps the later size arithmetic small: at most 65536 bytes a row times 16384
    // rows, which is 1 GiB.
    if (h.Width > MaxImageSide || h.Height > MaxImageSide) return "picture too large";
    if (h.Compression != BiRgb && !(h.Compression == BiBitfields && (h.Bits == 16 || h.Bits == 32)))
        return "compressed bitmaps are not supported";
    if (h.Bits != 1 && h.Bits != 4 && h.Bits != 8 && h.Bits != 16 && h.Bits != 24 && h.Bits != 32)
        return "unsupported bits per pixel";
    // Plain 32-bit pixels need no such case, since the default masks already describe them.
    if (h.Bits == 16 && h.Compression == BiRgb) {
        h.Masks[0] = 0x7C00; // plain 16-bit pixels are 5-5-5
        h.Masks[1] = 0x03E0;
        h.Masks[2] = 0x001F;
    }
    return nullptr;
}

// The palette of a picture of 8 bits or fewer, as RGB triples; false when it is cut short.
bool ReadPalette(const uint8_t* data, std::size_t size, const TBmpHeader& h, std::array<uint8_t, 256 * 3>& palette)
{
    const uint32_t entrySize = h.Core ? 3 : 4;
    // A count of zero means a full palette, 16 entries for 4 bits. Larger counts are capped so the
    // fixed table cannot overflow; with smaller ones the remaining entries stay black, as the
    // caller zeroed them.
    uint32_t entries = h.ColorsUsed ? h.ColorsUsed : (1u << h.Bits);
    if (entries > (1u << h.Bits)) entries = 1u << h.Bits;
    const std::size_t start = 14 + std::size_t(h.InfoSize);
    if (start + std::size_t(entries) * entrySize > size) return false;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* e = data + start + i * entrySize;
        palette[i * 3 + 0] = e[2];
        palette[i * 3 + 1] = e[1];
        palette[i * 3 + 2] = e[0];
    }
    return true;
}

// The pixel rows, in either row order, through the palette or from direct colours.
void DecodeRows(const uint8_t* data, const TBmpHeader& h, std::size_t stride,
                const std::array<uint8_t, 256 * 3>& palette, TImage& image)
{
    const std::size_t w = std::size_t(h.Width), rows = std::size_t(h.Height);
    const uint32_t bits = h.Bits;
    const TChannel red(h.Masks[0]), green(h.Masks[1]), blue(h.Masks[2]);
    image.Width = int(h.Width);
    image.Height = int(h.Height);
    image.Rgb.resize(w * rows * 3);
    for (std::size_t y = 0; y < rows; ++y) {
        // Bottom-up files store the last row first: with 3 rows, output row 0 comes from stored
        // row 2.
        const uint8_t* row = data + h.PixelOffset + stride * (h.TopDown ? y : rows - 1 - y);
        uint8_t* out = image.Rgb.data() + y * w * 3;
        for (std::size_t x = 0; x < w; ++x, out += 3) {
            if (bits <= 8) {
                const std::size_t bit = x * bits;
                // The leftmost pixel sits in the highest bits of a byte. With 4 bits and x = 3,
                // bit is 12, so byte 1 is shifted by 0 and its low half is the index.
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
}

} // namespace

bool ReadBmp(const uint8_t* data, std::size_t size, TImage& image, std::string& error)
{
    image = TImage{};
    TBmpHeader h;
    if (const char* reason = ReadHeader(data, size, h)) return Fail(image, error, reason);
    std::array<uint8_t, 256 * 3> palette{};
    if (h.Bits <= 8 && !ReadPalette(data, size, h, palette)) return Fail(image, error, "truncated palette");
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, giving 16 bytes.
    const std::size_t stride = ((std::size_t(h.Width) * h.Bits + 31) / 32) * 4;
    // The offset is tested first because the subtraction after it would wrap if the offset lay
    // beyond the end.
    if (h.PixelOffset > size || stride * std::size_t(h.Height) > size - h.PixelOffset)
        return Fail(image, error, "truncated pixel data");
    DecodeRows(data, h, stride, palette, image);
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
    // The file size is stored in a 32-bit field, so a larger total could not be written down.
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
    // A positive height declares bottom-up rows, which the loop below must match.
    Put32(bytes, uint32_t(h));
    Put16(bytes, 1);
    Put16(bytes, 24);
    Put32(bytes, BiRgb);
    Put32(bytes, uint32_t(stride * h));
    Put32(bytes, 3780); // 96 dots per inch, in dots per metre
    Put32(bytes, 3780);
    Put32(bytes, 0);
    Put32(bytes, 0);
    // Testing before the decrement lets the unsigned y run from h - 1 through 0 without wrapping.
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
    // A failed encode stops here, before the file at path is touched.
    return EncodeBmp24(image, bytes, error) && WriteFileBytes(path, bytes, error);
}
