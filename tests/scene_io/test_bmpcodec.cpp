/*
 * Checks the BMP reader and writer in memory first and then on disk. Small files are assembled
 * byte by byte, so the reader is tested against layouts that the encoder does not produce, while
 * encoded gradients are read back to test the two together. Damaged files must give a reason and
 * an empty picture. The disk tests save into a folder of their own and list it afterwards, so a
 * temporary file left behind shows up whatever its name. They use the process's file size limit to
 * make a save fail or die part of the way through.
 */
#include "scene/io/BmpCodec.h"
#include "scene/io/FileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// BMP numbers are stored low byte first, whatever the machine's own order. Only the low 16 bits of
// v are written.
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
// Overwrites four bytes in place, low byte first, so the file keeps its length; at + 3 must lie
// inside the buffer.
void Set32(std::vector<uint8_t>& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A bitmap file as another program would write it: 40-byte info header, optional masks and palette,
// then the given rows exactly as they are stored (caller pads them).
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                             const std::vector<uint32_t>& extra, const std::vector<uint8_t>& rows)
{
    std::vector<uint8_t> b{'B', 'M'};
    // The 14-byte file header and the 40-byte info header make 54, and each palette entry or mask
    // adds four: with four palette entries the pixels start at 70.
    const uint32_t offset = 54 + uint32_t(extra.size()) * 4;
    Put32(b, offset + uint32_t(rows.size()));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, uint32_t(width));
    // A negative height passes through the cast as two's complement and tells the reader that the
    // top row is stored first.
    Put32(b, uint32_t(height));
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, compression);
    Put32(b, uint32_t(rows.size()));
    Put32(b, 0);
    Put32(b, 0);
    // With compression 3 the extra words are channel masks, not colours, so the palette count
    // stays 0. A count of 0 at 8 bits stands for the full 256 entries, which one of the bad files
    // below relies on.
    Put32(b, compression == 3 ? 0 : uint32_t(extra.size()));
    Put32(b, 0);
    for (uint32_t e : extra) Put32(b, e);
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// The 2 x 2 picture every good case below encodes: red, green on the top row; blue, white below.
const std::vector<uint8_t> Expected2x2 = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

// Red follows the column, green the row and blue both, so swapped rows, columns or channels change
// the bytes. The values wrap at 256: column 7 gives 280, stored as 24. The large pictures are
// therefore valid too.
TImage Gradient(int w, int h)
{
    TImage img{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            img.Rgb.push_back(uint8_t(x * 40));
            img.Rgb.push_back(uint8_t(y * 40));
            img.Rgb.push_back(uint8_t(x * 7 + y * 13));
        }
    return img;
}

fs::path FreshFolder(const char* name)
{
    // The process number keeps test runs side by side out of each other's folders, and the removal
    // clears what an earlier run with the same number may have left.
    const fs::path dir = fs::temp_directory_path() / (std::string("questrel-bmp-") + name + "-" +
                                                      std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

} // namespace

TEST(BmpCodec, ReadsEveryStoredLayout)
{
    // Palette entries are B, G, R, 0; index 0 red, 1 green, 2 blue, 3 white.
    const std::vector<uint32_t> palette = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
    // Rows are padded to four bytes: two 24-bit pixels take 6 bytes and 2 of padding. With a
    // positive height the first stored row is the bottom one, blue and white. Packed pixels start
    // at the high bits, so 0x23 is index 2, then 3, and 0x40 at one bit is index 0, then 1.
    struct Case {
        const char* name;
        int32_t height;
        uint16_t bits;
        uint32_t compression;
        std::vector<uint32_t> extra;
        std::vector<uint8_t> rows;
    } cases[] = {
        {"24-bit bottom-up", 2, 24, 0, {}, {255, 0, 0, 255, 255, 255, 0, 0, /**/ 0, 0, 255, 0, 255, 0, 0, 0}},
        {"24-bit top-down", -2, 24, 0, {}, {0, 0, 255, 0, 255, 0, 0, 0, /**/ 255, 0, 0, 255, 255, 255, 0, 0}},
        {"32-bit", 2, 32, 0, {}, {255, 0, 0, 0, 255, 255, 255, 0, /**/ 0, 0, 255, 0, 0, 255, 0, 0}},
        {"8-bit palette", 2, 8, 0, palette, {2, 3, 0, 0, /**/ 0, 1, 0, 0}},
        {"4-bit palette", 2, 4, 0, palette, {0x23, 0, 0, 0, /**/ 0x01, 0, 0, 0}},
        {"1-bit palette", -2, 1, 0, {0x00FF0000, 0x0000FF00}, {0x40, 0, 0, 0, /**/ 0x40, 0, 0, 0}},
        {"16-bit 5-5-5", 2, 16, 0, {}, {0x1F, 0x00, 0xFF, 0x7F, /**/ 0x00, 0x7C, 0xE0, 0x03}},
        {"16-bit 5-6-5 fields", 2, 16, 3, {0xF800, 0x07E0, 0x001F}, {0x1F, 0x00, 0xFF, 0xFF, /**/ 0x00, 0xF8, 0xE0, 0x07}},
        {"32-bit fields", 2, 32, 3, {0xFF, 0xFF00, 0xFF0000}, {0, 0, 255, 0, 255, 255, 255, 0, /**/ 255, 0, 0, 0, 0, 255, 0, 0}},
    };
    // The 16-bit cases also fix how short channels are widened: a full 5-bit value, 31, has to
    // become 255, where a plain shift by three would stop at 248.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = MakeBmp(2, c.height, c.bits, c.compression, c.extra, c.rows);
        TImage img;
        std::string error;
        ASSERT_TRUE(ReadBmp(file.data(), file.size(), img, error)) << error;
        EXPECT_EQ(img.Width, 2);
        EXPECT_EQ(img.Height, 2);
        if (c.bits == 1) // two colours only: red, green on both rows
            EXPECT_EQ(img.Rgb, (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0}));
        else
            EXPECT_EQ(img.Rgb, Expected2x2);
    }
}

TEST(BmpCodec, WideAndEmptyBitFieldMasksKeepTheirTopBits)
{
    // Red is every bit of the pixel, green and blue have no bits at all.
    const auto file = MakeBmp(2, 1, 32, 3, {0xFFFFFFFF, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    TImage img;
    std::string error;
    // The second pixel is 0x7FFFFFFF, whose top eight bits are 0x7F, or 127. A channel without
    // mask bits has no largest value to scale by and has to come out as 0.
    ASSERT_TRUE(ReadBmp(file.data(), file.size(), img, error)) << error;
    EXPECT_EQ(img.Rgb, (std::vector<uint8_t>{255, 0, 0, 127, 0, 0}));
}

TEST(BmpCodec, EncodedPicturesReadBackExactly)
{
    // Widths 1 to 5 cover every amount of row padding.
    for (int w = 1; w <= 5; ++w) {
        SCOPED_TRACE(w);
        const TImage img = Gradient(w, 3);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(EncodeBmp24(img, bytes, error)) << error;
        // Rounds the row up to a multiple of four: width 5 needs 15 bytes, stored as 16, so the
        // file is 54 + 16 x 3 = 102 bytes.
        EXPECT_EQ(bytes.size(), 54u + ((w * 3 + 3) / 4 * 4) * 3u);
        TImage back;
        ASSERT_TRUE(ReadBmp(bytes.data(), bytes.size(), back, error)) << error;
        EXPECT_EQ(back.Width, w);
        EXPECT_EQ(back.Height, 3);
        EXPECT_EQ(back.Rgb, img.Rgb);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // A 2 x 2 picture needs 12 bytes and this one has 5, so the encoder has to compare size and
    // data before it reads any pixel.
    EXPECT_FALSE(EncodeBmp24(TImage{2, 2, std::vector<uint8_t>(5)}, bytes, error));
    EXPECT_FALSE(error.empty());
}

TEST(BmpCodec, RejectsBadFilesWithAReason)
{
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(EncodeBmp24(Gradient(4, 4), good, error));
    // Changes one header field in a copy of a good file, so that each case has a single fault. The
    // offsets used below are 10 for the pixel offset, 14 for the info header's size, 18 for the
    // width, 22 for the height and 30 for the compression.
    auto patched = [&](std::size_t at, uint32_t v) {
        auto b = good;
        Set32(b, at, v);
        return b;
    };
    // The fixed seed gives the same noise in each run, so a failure can be repeated. The second
    // copy gets a valid signature to carry the noise past that check and into the header fields.
    std::mt19937 rng(7);
    std::vector<uint8_t> noise(4096);
    for (auto& v : noise) v = uint8_t(rng());
    auto noisyBm = noise;
    noisyBm[0] = 'B';
    noisyBm[1] = 'M';

    // Several cases aim at the reader's arithmetic. The most negative height has no positive
    // counterpart in 32 bits. A pixel offset of 0xFFFFFFF0 plus the 48 bytes of pixels wraps to 32
    // in 32 bits, which would seem to fit the file. A width of exactly MaxImageSide is within the
    // cap, so the lack of data has to be what rejects it.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"signature only", {'B', 'M'}},
        {"random bytes", noise},
        {"random bytes after BM", noisyBm},
        {"wrong magic", [&] { auto b = good; b[0] = 'P'; return b; }()},
        {"truncated pixels", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"huge width", patched(18, 100000)},
        {"just over the size cap", patched(22, uint32_t(MaxImageSide + 1))},
        {"huge size, little data", patched(18, uint32_t(MaxImageSide))},
        {"zero width", patched(18, 0)},
        {"negative width", patched(18, uint32_t(-4))},
        {"most negative height", patched(22, 0x80000000u)},
        {"run-length compressed", patched(30, 1)},
        {"unknown bit depth", [&] { auto b = good; b[28] = 7; return b; }()},
        {"pixel offset past the end", patched(10, 0xFFFFFFF0u)},
        {"info header past the end", patched(14, 0xFFFFFFF0u)},
        {"info header too small", patched(14, 20)},
        {"palette past the end", MakeBmp(2, 2, 8, 0, {}, {0, 0, 0, 0, 0, 0, 0, 0}) /* 256 entries assumed */},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a filled picture, so the checks below show that a failed read empties it and
        // does not just leave it alone.
        TImage img{1, 1, {1, 2, 3}};
        error.clear();
        EXPECT_FALSE(ReadBmp(c.bytes.data(), c.bytes.size(), img, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(img.Rgb.empty());
        EXPECT_EQ(img.Width, 0);
    }
}

namespace {

// The save as the program makes it, and through the named temporary it falls back to where a
// file system has no unnamed files.
struct Saver {
    const char* name;
    // Both ways of saving share this signature, so the tests can loop over them and hold each to
    // the same rules.
    bool (*save)(const std::string& path, const TImage& image, std::string& error);
};
const Saver Savers[] = {
    {"unnamed temporary", WriteBmp24File},
    {"named temporary",
     [](const std::string& path, const TImage& image, std::string& error) {
         std::vector<uint8_t> bytes;
         // Nothing is written when the encoding fails, and the error then holds the encoder's
         // reason.
         return EncodeBmp24(image, bytes, error) && WriteFileBytes(path, bytes, error, TTemporary::Named);
     }},
};

// Directory order is unspecified, so the names are sorted before they are compared with a fixed
// list.
std::vector<std::string> NamesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(BmpCodec, FileSaveReplacesOnlyWhenComplete)
{
    for (const Saver& saver : Savers) {
        SCOPED_TRACE(saver.name);
        const fs::path dir = FreshFolder("save");
        const std::string target = (dir / "snapshot1.bmp").string();
        std::string error;
        const TImage small = Gradient(3, 2);
        ASSERT_TRUE(saver.save(target, small, error)) << error;
        TImage back;
        ASSERT_TRUE(ReadBmpFile(target, back, error)) << error;
        EXPECT_EQ(back.Rgb, small.Rgb);
        // Only the owner's bits are compared, since those of group and others can depend on the
        // umask of the process.
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_all, fs::perms::owner_read | fs::perms::owner_write);

        // A save that runs out of room fails, keeps the old picture and leaves no temporary file.
        struct rlimit old {};
        // The picture needs 54 + 600 x 200 = 120054 bytes, far over the limit of 4096. By default
        // SIGXFSZ would kill the process; while it is ignored, the write returns an error instead.
        // Only the soft limit is lowered, because a lowered hard limit could not be raised again
        // without privileges.
        getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit tight = old;
        tight.rlim_cur = 4096;
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &tight);
        const bool saved = saver.save(target, Gradient(200, 200), error);
        // Limit and handler go back before any check, so that the test's own output is not cut off
        // by them.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(saved);
        EXPECT_NE(error.find("write"), std::string::npos) << error;
        ASSERT_TRUE(ReadBmpFile(target, back, error)) << error;
        EXPECT_EQ(back.Rgb, small.Rgb);
        EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"snapshot1.bmp"});

        // A folder in the way, or a folder that is missing, fail with a reason.
        fs::create_directory(dir / "taken.bmp");
        EXPECT_FALSE(saver.save((dir / "taken.bmp").string(), small, error));
        EXPECT_NE(error.find("folder"), std::string::npos) << error;
        EXPECT_FALSE(saver.save((dir / "missing" / "a.bmp").string(), small, error));
        // The system's own text for the error has to reach the caller, not just a general failure.
        EXPECT_NE(error.find(std::strerror(ENOENT)), std::string::npos) << error;
        EXPECT_FALSE(ReadBmpFile((dir / "taken.bmp").string(), back, error));
        EXPECT_FALSE(ReadBmpFile((dir / "nothing.bmp").string(), back, error));
        EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"snapshot1.bmp", "taken.bmp"}));
        fs::remove_all(dir);
    }
}

// The temporary never lengthens the name: a name of the longest length the folder allows is
// made and replaced, and one byte more fails without leaving anything.
TEST(BmpCodec, FileSaveTakesTheLongestNames)
{
    for (const Saver& saver : Savers) {
        SCOPED_TRACE(saver.name);
        const fs::path dir = FreshFolder("long");
        // 251 + 4 = 255 bytes, the longest name common Linux file systems take. The name with one
        // more letter in front, 256 bytes, has to fail below.
        const std::string longest = std::string(251, 'n') + ".bmp";
        const std::string target = (dir / longest).string();
        std::string error;
        TImage back;
        ASSERT_TRUE(saver.save(target, Gradient(3, 2), error)) << error;
        // The second save goes over an existing file, so replacing is tested at this length as
        // well as creating.
        ASSERT_TRUE(saver.save(target, Gradient(5, 4), error)) << error;
        ASSERT_TRUE(ReadBmpFile(target, back, error)) << error;
        EXPECT_EQ(back.Rgb, Gradient(5, 4).Rgb);
        EXPECT_FALSE(saver.save((dir / ("n" + longest)).string(), Gradient(3, 2), error));
        EXPECT_NE(error.find(std::strerror(ENAMETOOLONG)), std::string::npos) << error;
        EXPECT_EQ(NamesIn(dir), std::vector<std::string>{longest});
        fs::remove_all(dir);
    }
}

// A save killed half way leaves no temporary behind, beside an old picture or none.
TEST(BmpCodec, KilledFileSaveLeavesNothing)
{
    // The named way is not tried here: a file with a name outlives a killed process, while one
    // without a name disappears once its last descriptor is closed.
    const fs::path dir = FreshFolder("killed");
    const std::string old = (dir / "old.bmp").string();
    std::string error;
    ASSERT_TRUE(WriteBmp24File(old, Gradient(3, 2), error)) << error;
    for (const std::string& target : {old, (dir / "new.bmp").string()}) {
        SCOPED_TRACE(target);
        // The save runs in a child process, so that the signal ends the child and the test can
        // look at the folder afterwards.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The file size limit kills the process in the middle of its write.
            const struct rlimit noCore {0, 0};
            // SIGXFSZ normally dumps core, which could leave a file behind; a limit of zero
            // prevents that.
            setrlimit(RLIMIT_CORE, &noCore);
            const struct rlimit tight {4096, 4096};
            setrlimit(RLIMIT_FSIZE, &tight);
            // The child inherits an ignored signal from its parent, and then the write would only
            // fail instead of killing the process.
            std::signal(SIGXFSZ, SIG_DFL);
            std::string childError;
            WriteBmp24File(target, Gradient(200, 200), childError);
            // Reached only if the save was not killed. It leaves without running the test
            // framework's exit code a second time, and the normal exit then fails the parent's
            // check for the signal.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        // For the new name this also shows that no partly written target appeared, only the old
        // picture.
        EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"old.bmp"});
        TImage back;
        ASSERT_TRUE(ReadBmpFile(old, back, error)) << error;
        EXPECT_EQ(back.Rgb, Gradient(3, 2).Rgb);
    }
    fs::remove_all(dir);
}
