/*
 * Feeds in-memory cursor files to KCursorFile::decode and checks the picture, the hot spot and the
 * refusal of damaged input. The helper decoded turns raw bytes into a result and a success flag,
 * while makeCursorFile supplies valid files that the tests patch at fixed byte offsets. Those
 * offsets rest on the container layout: a 6-byte header, one 16-byte directory entry, then the
 * picture at byte 22.
 */
#include "Platform/Images/KCursorFile.h"
#include "Platform/Images/KPngWriter.h"
#include "support/CursorMaker.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The file is returned even when decoding fails, so a test can check that no picture was left
// behind.
KCursorFile decoded(const std::string& bytes, bool& ok) {
    KCursorFile file;
    ok = file.decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "test.cur");
    return file;
}

} // namespace

TEST(KCursorFile, ABitmapCursorGivesItsPictureAndItsHotSpot) {
    bool ok = false;
    KCursorFile file = decoded(testsupport::makeCursorFile(32, 32, 5, 7, 0x80FF2010u), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(file.image.width, 32);
    EXPECT_EQ(file.image.height, 32);
    EXPECT_EQ(file.hotX, 5);
    EXPECT_EQ(file.hotY, 7);
    EXPECT_EQ(file.image.pixels[0], 0x80FF2010u) << "32-bit pixels keep their own alpha";

    // Without alpha of its own, the AND mask decides: a set bit is a clear pixel.
    std::string masked = testsupport::makeCursorFile(8, 2, 30, 0, 0x00102030u);
    const size_t mask = masked.size() - 2 * 4; // two rows of 4 bytes, bottom row first
    masked[mask] = char(0x80);                 // the bottom row's first pixel
    file = decoded(masked, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(file.image.pixels[8], 0u);
    EXPECT_EQ(file.image.pixels[9], 0xFF102030u);
    EXPECT_EQ(file.image.pixels[0], 0xFF102030u);
    EXPECT_EQ(file.hotX, 7) << "the hot spot stays on the picture";
}

TEST(KCursorFile, APngEntryIsReadAndDamagedFilesAreRefused) {
    testsupport::TempDir dir;
    const std::vector<uint32_t> pixels(4 * 4, 0xFF00FF00u);
    ASSERT_TRUE(KPngWriter::writeFile((dir.path() / "p.png").string(), 4, 4, pixels.data()));
    const std::string png = testsupport::readFile(dir.path() / "p.png");
    // Keeping the first 22 bytes leaves the entry pointing at byte 22, where the PNG now stands in
    // place of the bitmap.
    std::string withPng = testsupport::makeCursorFile(4, 4, 1, 2, 0).substr(0, 22) + png;
    // The entry holds the picture size as a little-endian 32-bit value in bytes 14 to 17. Only the
    // low two bytes are filled in, so the PNG must stay under 65536 bytes.
    withPng[14] = char(png.size() & 0xFF);
    withPng[15] = char(png.size() >> 8 & 0xFF);
    withPng[16] = withPng[17] = 0;
    bool ok = false;
    KCursorFile file = decoded(withPng, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(file.image.pixels[5], 0xFF00FF00u);
    EXPECT_EQ(file.hotY, 2);

    const std::string good = testsupport::makeCursorFile(16, 16, 0, 0, 0xFFFFFFFFu);
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"empty", ""},
        {"no directory entry", good.substr(0, 10)},
        {"no pictures", std::string("\0\0\2\0\0\0", 6) + good.substr(6)},
        {"picture cut short", good.substr(0, good.size() - 600)},
        {"not a container", "\x89PNG...."},
        {"compressed bitmap", [&] {
             std::string b = good;
             // The bitmap header starts at byte 22 and has its compression field at offset 16,
             // zero for plain pixels.
             b[22 + 16] = 1;
             return b;
         }()},
        {"2 bits per pixel", [&] {
             std::string b = good;
             // The bit count sits at offset 14 of the same header.
             b[22 + 14] = 2;
             return b;
         }()},
    };
    for (const auto& row : bad) {
        file = decoded(row.bytes, ok);
        EXPECT_FALSE(ok) << row.what;
        EXPECT_TRUE(file.image.empty()) << row.what;
    }
}
