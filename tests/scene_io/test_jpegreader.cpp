/*
 * Builds JPEG files in memory with libjpeg and checks what ReadJpeg, ReadJpegFile and
 * ReadImageFile make of them. EncodeJpeg supplies good pictures, and Resized overwrites the
 * dimensions at the place FrameSizeAt finds, so that a small file can claim to be huge. One test
 * compares corner pixels with the encoded ramps, one feeds in damaged bytes and expects a message
 * and an emptied image, and the last reads files whose extensions contradict their contents.
 */
#include "scene/io/BmpCodec.h"
#include "scene/io/JpegReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <jpeglib.h>

namespace {

// Encodes a smooth test picture with libjpeg's compression interface. The red channel rises
// left to right and green top to bottom, so a decoder that swaps rows or channels shows it.
std::vector<uint8_t> EncodeJpeg(int w, int h, J_COLOR_SPACE space, bool progressive = false, bool arithmetic = false)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The error manager must be in place before jpeg_create_compress, which can already report
    // errors through it. The standard one ends the process on a fatal error, so no return codes
    // are checked below.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the output itself and grows it as needed. The pointer
    // and size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
    cinfo.in_color_space = space;
    // Derives the file's colour space from in_color_space, so the input fields have to be set
    // first, and the quality, progression and arithmetic settings after it, or they would be
    // overwritten.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    cinfo.arith_code = arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(std::size_t(w) * std::size_t(cinfo.input_components));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &row[std::size_t(x) * std::size_t(cinfo.input_components)];
            // Both ramps reach exactly 0 and 255 at the edges: for w = 33, x = 0 gives 0, x = 16
            // gives 127 and x = 32 gives 255. Width and height must be at least 2, as the divisors
            // are w - 1 and h - 1.
            const uint8_t r = uint8_t(x * 255 / (w - 1)), g = uint8_t(y * 255 / (h - 1));
            if (space == JCS_GRAYSCALE) p[0] = r;
            else if (space == JCS_CMYK) { p[0] = r; p[1] = g; p[2] = 0; p[3] = 255; }
            else { p[0] = r; p[1] = g; p[2] = 64; }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copied out first because the buffer came from malloc inside libjpeg and has to be released
    // with free; jpeg_destroy_compress leaves it to the caller.
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// Index of the frame header's height field (baseline, progressive or arithmetic-coded).
std::size_t FrameSizeAt(const std::vector<uint8_t>& b)
{
    // Starts after the two-byte start marker. Behind the frame marker come two length bytes and
    // one precision byte, so the height is at i + 5 and the width at i + 7; the bound keeps all
    // four size bytes readable.
    for (std::size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2 || b[i + 1] == 0xC9)) return i + 5;
    // Zero means no frame header; a real result is at least 7.
    return 0;
}

// Takes the bytes by value, so the caller's picture stays intact. Both sizes are stored high byte
// first: 65000 is 0xFDE8 and becomes 0xFD, 0xE8. The bytes must hold a frame header, as the result
// of FrameSizeAt is used unchecked.
std::vector<uint8_t> Resized(std::vector<uint8_t> b, unsigned h, unsigned w)
{
    const std::size_t sof = FrameSizeAt(b);
    b[sof] = uint8_t(h >> 8);
    b[sof + 1] = uint8_t(h);
    b[sof + 2] = uint8_t(w >> 8);
    b[sof + 3] = uint8_t(w);
    return b;
}

} // namespace

TEST(JpegReader, DecodesColourGreyAndCmykAsRgb)
{
    struct Case {
        const char* name;
        J_COLOR_SPACE space;
        bool progressive;
    } cases[] = {
        {"colour", JCS_RGB, false},
        {"progressive colour", JCS_RGB, true},
        {"grey", JCS_GRAYSCALE, false},
        // libjpeg marks every CMYK file it writes as Adobe's, whose values are inverted (255 is
        // no ink): full yellow ink and no black.
        {"cmyk", JCS_CMYK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither 33 nor 17 is a multiple of the 8-pixel JPEG block, so the bottom right corner
        // lies in a partly used block.
        const auto bytes = EncodeJpeg(33, 17, c.space, c.progressive);
        TImage img;
        std::string error;
        ASSERT_TRUE(ReadJpeg(bytes.data(), bytes.size(), img, error)) << error;
        ASSERT_EQ(img.Width, 33);
        ASSERT_EQ(img.Height, 17);
        ASSERT_TRUE(img.Valid());
        const uint8_t* topLeft = img.Pixel(0, 0);
        const uint8_t* bottomRight = img.Pixel(32, 16);
        // JPEG is lossy even at quality 100, hence a tolerance of 12 levels.
        EXPECT_NEAR(topLeft[0], 0, 12);
        EXPECT_NEAR(bottomRight[0], 255, 12);
        if (c.space == JCS_GRAYSCALE) {
            // Grey has to be spread over three identical channels, so this comparison is exact.
            EXPECT_EQ(bottomRight[0], bottomRight[1]);
            EXPECT_EQ(bottomRight[0], bottomRight[2]);
        } else if (c.space == JCS_CMYK) {
            EXPECT_NEAR(topLeft[1], 0, 12);
            EXPECT_NEAR(bottomRight[1], 255, 12);
            EXPECT_NEAR(bottomRight[2], 0, 12);
        } else {
            EXPECT_NEAR(topLeft[1], 0, 12);
            EXPECT_NEAR(bottomRight[1], 255, 12);
            EXPECT_NEAR(bottomRight[2], 64, 12);
        }
    }
}

TEST(JpegReader, RejectsBadFilesWithAReason)
{
    const auto good = EncodeJpeg(64, 64, JCS_RGB);
    const std::size_t sof = FrameSizeAt(good);
    ASSERT_NE(sof, 0u);
    auto sized = [&](unsigned h, unsigned w) { return Resized(good, h, w); };
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 rng(11);
    std::vector<uint8_t> noise(4096);
    for (auto& v : noise) v = uint8_t(rng());
    auto noisySoi = noise;
    noisySoi[0] = 0xFF;
    noisySoi[1] = 0xD8;

    // The header cut keeps the two height bytes and drops the width. The sized lambda takes the
    // height first, so the case just over the cap exceeds it in width alone.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"start marker only", {0xFF, 0xD8}},
        {"random bytes", noise},
        {"random bytes after the start marker", noisySoi},
        {"wrong magic", [&] { auto b = good; b[1] = 0xD9; return b; }()},
        {"a bitmap", [] { std::vector<uint8_t> b; std::string e; EncodeBmp24(TImage{1, 1, {1, 2, 3}}, b, e); return b; }()},
        {"truncated in the header", std::vector<uint8_t>(good.begin(), good.begin() + long(sof) + 2)},
        {"truncated in the pixels", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size()) / 2)},
        {"huge declared size", sized(65000, 65000)},
        {"just over the size cap", sized(64, unsigned(MaxImageSide) + 1)},
        {"largest size, little data", sized(unsigned(MaxImageSide), unsigned(MaxImageSide))},
        {"zero height", sized(0, 64)},
        // Its data runs dry silently; it would "decode" as 16000 x 16000 of nothing.
        {"arithmetic-coded, claims a huge picture", Resized(EncodeJpeg(64, 64, JCS_RGB, false, true), 16000, 16000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a pixel in it, so the last check shows that a failed read clears the image.
        TImage img{1, 1, {1, 2, 3}};
        std::string error;
        EXPECT_FALSE(ReadJpeg(c.bytes.data(), c.bytes.size(), img, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(img.Rgb.empty());
    }
}

TEST(JpegReader, FilesAreToldApartByContent)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("questrel-jpeg-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const auto jpeg = EncodeJpeg(8, 8, JCS_RGB);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read back.
    std::ofstream((dir / "sunfire.bmp").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    std::string error;
    ASSERT_TRUE(WriteBmp24File((dir / "grass.jpg").string(), TImage{1, 1, {9, 8, 7}}, error));
    std::ofstream((dir / "text.jpg").string()) << "hello";

    TImage img;
    EXPECT_TRUE(ReadImageFile((dir / "sunfire.bmp").string(), img, error)) << error;
    EXPECT_EQ(img.Width, 8);
    EXPECT_TRUE(ReadImageFile((dir / "grass.jpg").string(), img, error)) << error;
    // A bitmap stores its pixels without loss, so they must match exactly.
    EXPECT_EQ(img.Rgb, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_FALSE(ReadImageFile((dir / "text.jpg").string(), img, error));
    // Unlike ReadImageFile, this one takes JPEG data alone: the bitmap fails despite its .jpg
    // name, and the JPEG named .bmp is read.
    EXPECT_FALSE(ReadJpegFile((dir / "grass.jpg").string(), img, error));
    EXPECT_TRUE(ReadJpegFile((dir / "sunfire.bmp").string(), img, error)) << error;
    EXPECT_FALSE(ReadJpegFile((dir / "none.jpg").string(), img, error));
    fs::remove_all(dir);
}
