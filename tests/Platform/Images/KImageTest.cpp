/*
 * Checks decodeImage across its formats in two ways: against a PNG original of the same picture,
 * and with damaged input that must be refused or at least leave a consistent image. Formats
 * without a fixture file are assembled in memory by the make functions, most of them from a
 * decoded PNG, so PNG decoding has to work before their results mean anything. The samples list
 * drives the comparison, and damageInputs reuses its bytes for the truncation and corruption
 * tests. Tests that expect refusals turn the global log echo off and must turn it on again at
 * their end.
 */
#include "Platform/Images/KImage.h"
#include "Platform/System/KLog.h"

#include "support/TestEnvironment.h"

#include <cstring>
#include <gtest/gtest.h>
#include <squish.h>

namespace {

std::string fixture(const std::string& name) {
    return testsupport::readFile(testsupport::sourceDir() / "tests/Platform/fixtures/images" / name);
}

// The result flag is dropped on purpose: callers recognise a failure by the empty image.
KImage decode(const std::string& bytes, const std::string& name) {
    KImage image;
    decodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), name, image);
    return image;
}

// Writes the low byte first whatever the host's byte order, so 0x03525650 comes out as the bytes
// 'P', 'V', 'R', 3.
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char(v >> (8 * i) & 0xFF));
}

// DXT3 has no ImageMagick writer: squish makes it from the PNG original.
std::string makeDxt3(const KImage& original) {
    std::vector<unsigned char> rgba;
    // Pixels are ARGB words, but squish reads bytes in the order R, G, B, A, so the alpha in the
    // top byte goes last.
    for (uint32_t p : original.pixels) {
        rgba.push_back(p >> 16 & 0xFF);
        rgba.push_back(p >> 8 & 0xFF);
        rgba.push_back(p & 0xFF);
        rgba.push_back(p >> 24);
    }
    std::string blocks(size_t(squish::GetStorageRequirements(original.width, original.height, squish::kDxt3)), '\0');
    squish::CompressImage(rgba.data(), original.width, original.height, blocks.data(), squish::kDxt3);
    std::string dds = "DDS ";
    putU32(dds, 124);
    putU32(dds, 0x1007);
    putU32(dds, uint32_t(original.height));
    putU32(dds, uint32_t(original.width));
    // Only 20 bytes are written so far. Zeros fill the header up to offset 76, where the pixel
    // format block begins.
    dds.resize(76, '\0');
    putU32(dds, 32);
    putU32(dds, 0x4);
    dds += "DXT3";
    // The blocks must start at byte 128, after the 4-byte signature and the 124-byte header.
    dds.resize(128, '\0');
    return dds + blocks;
}

// Version 3 PVR with the given channel layout ("rgba" 8888 or "rgb" 565).
std::string makePvr(const KImage& original, bool packed565) {
    std::string pvr;
    putU32(pvr, 0x03525650);
    putU32(pvr, 0);
    // The explicit length keeps the trailing zero byte, which a plain literal would lose. Channel
    // names and their bit counts take four bytes each, and the counts are octal escapes, so \10
    // means 8 bits.
    pvr += packed565 ? std::string("rgb\0", 4) : std::string("rgba");
    pvr += packed565 ? std::string("\5\6\5\0", 4) : std::string("\10\10\10\10", 4);
    putU32(pvr, 0); // colour space
    putU32(pvr, 0); // channel type
    putU32(pvr, uint32_t(original.height));
    putU32(pvr, uint32_t(original.width));
    for (int i = 0; i < 4; ++i)
        putU32(pvr, 1); // depth, surfaces, faces, mip levels
    putU32(pvr, 3);     // metadata size
    // Three bytes of metadata push the pixels from byte 52 to byte 55, so a decoder that ignores
    // the metadata size reads shifted pixels.
    pvr += "abc";
    for (uint32_t p : original.pixels) {
        const unsigned r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF, a = p >> 24;
        if (packed565) {
            // Red takes the top 5 bits, green the middle 6 and blue the low 5: pure red 255
            // becomes 31 << 11, or 0xF800, stored as 00 F8.
            const unsigned word = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
            pvr.push_back(char(word & 0xFF));
            pvr.push_back(char(word >> 8));
        } else {
            pvr += {char(r), char(g), char(b), char(a)};
        }
    }
    return pvr;
}

// Field offsets matter to the tests that patch this header: width at 7, height at 11, bytes per
// pixel at 15, data size at 19, alpha flag at 23, pixels from 24. The pixel words are copied as
// they lie in memory, which on a little-endian host gives B, G, R, A.
std::string makeBid(const KImage& original, bool alpha) {
    std::string bid = "BID";
    putU32(bid, 0);
    putU32(bid, uint32_t(original.width));
    putU32(bid, uint32_t(original.height));
    putU32(bid, 4);
    putU32(bid, uint32_t(original.pixels.size() * 4));
    bid.push_back(alpha ? 1 : 0);
    bid.append(reinterpret_cast<const char*>(original.pixels.data()), original.pixels.size() * 4);
    return bid;
}

void putBe16(std::string& out, unsigned v) {
    out.push_back(char(v >> 8));
    out.push_back(char(v & 0xFF));
}

void putBe64(std::string& out, uint64_t v) {
    for (int i = 7; i >= 0; --i)
        out.push_back(char(v >> (8 * i) & 0xFF));
}

// Two ETC1 blocks side by side (8 x 4 pixels, shown 7 x 3): an individual-mode block split left
// and right, and a differential block split top and bottom with its own pixel indices.
std::string makePkm() {
    std::string pkm = "PKM 10";
    putBe16(pkm, 0);
    // The coded size comes first and is a multiple of the 4-pixel block; the shown size that
    // follows crops one column and one row.
    putBe16(pkm, 8);
    putBe16(pkm, 4);
    putBe16(pkm, 7);
    putBe16(pkm, 3);
    // Left red 0xF, right green 0xF, tables 0, every pixel index 0 (+2).
    putBe64(pkm, uint64_t(0xF) << 60 | uint64_t(0xF) << 48);
    // Base red 16 (5 bits), delta -1; tables 1 (top) and 7 (bottom); flip; pixel (0, 0) index 3 (-b).
    uint64_t block = uint64_t(16) << 59 | uint64_t(7) << 56 | uint64_t(1) << 37 | uint64_t(7) << 34;
    // Bits 33 and 32 select differential mode and the flip. A pixel's index is split in two, so
    // bit 16 (high) and bit 0 (low) together give pixel (0, 0) the index 3. The delta of -1 above
    // is stored as 7 in three bits.
    block |= uint64_t(1) << 33 | uint64_t(1) << 32 | uint64_t(1) << 16 | uint64_t(1);
    putBe64(pkm, block);
    return pkm;
}

// The field original names the PNG fixture to compare with, and tolerance is the largest
// difference allowed in a single 8-bit channel. It is 0 for lossless formats and above 0 for the
// JPEG and DXT samples.
struct Sample {
    std::string name;
    std::string bytes;
    std::string original;
    int tolerance;
};

std::vector<Sample> samples() {
    const KImage alpha = decode(fixture("alpha.png"), "alpha.png");
    return {
        {"alpha.png", fixture("alpha.png"), "alpha.png", 0},
        {"alpha.tga", fixture("alpha.tga"), "alpha.png", 0},
        {"opaque.bmp", fixture("opaque.bmp"), "opaque.png", 0},
        {"opaque.gif", fixture("opaque.gif"), "opaque.png", 0},
        {"opaque.jpg", fixture("opaque.jpg"), "opaque.png", 6},
        {"opaque_dxt1.dds", fixture("opaque_dxt1.dds"), "opaque.png", 4},
        {"alpha_dxt5.dds", fixture("alpha_dxt5.dds"), "alpha.png", 4},
        {"alpha_dxt3.dds", makeDxt3(alpha), "alpha.png", 8},
        {"alpha.pvr", makePvr(alpha, false), "alpha.png", 0},
        {"opaque565.pvr", makePvr(decode(fixture("opaque.png"), "opaque.png"), true), "opaque.png", 0},
        {"alpha.bid", makeBid(alpha, true), "alpha.png", 0},
    };
}

// Every format's bytes, for the damage tests.
std::vector<std::pair<std::string, std::string>> damageInputs() {
    std::vector<std::pair<std::string, std::string>> inputs;
    for (const Sample& sample : samples())
        inputs.emplace_back(sample.name, sample.bytes);
    // This one has no PNG twin, so it is missing from samples and joins only the damage tests.
    inputs.emplace_back("page.pkm", makePkm());
    return inputs;
}

} // namespace

TEST(KImage, everyFormatDecodesLikeItsPngOriginal) {
    for (const Sample& sample : samples()) {
        SCOPED_TRACE(sample.name);
        const KImage original = decode(fixture(sample.original), sample.original);
        const KImage image = decode(sample.bytes, sample.name);
        // A known width proves that the original was decoded. Two failed decodes would leave
        // nothing to compare and pass with a worst difference of 0.
        ASSERT_EQ(original.width, 8);
        ASSERT_EQ(image.width, original.width);
        ASSERT_EQ(image.height, original.height);
        int worst = 0;
        for (size_t i = 0; i < image.pixels.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int(image.pixels[i] >> shift & 0xFF) - int(original.pixels[i] >> shift & 0xFF)));
        EXPECT_LE(worst, sample.tolerance);
    }
}

TEST(KImage, etc1BlocksDecodeByTheirModes) {
    const std::string pkm = makePkm();
    const KImage image = decode(pkm, "page.pkm");
    ASSERT_EQ(image.width, 7);
    ASSERT_EQ(image.height, 3);
    // Rows are 7 pixels apart, not 8, because the image holds only the shown part of the blocks.
    auto at = [&](int x, int y) { return image.pixels[size_t(y * 7 + x)]; };
    EXPECT_EQ(at(0, 0), 0xFFFF0202u); // left half: red 255 + 2 clamped
    EXPECT_EQ(at(3, 2), 0xFF02FF02u); // right half: green
    EXPECT_EQ(at(4, 0), 0xFF730000u); // top, index 3 of table 1: 132 - 17 = 115, others clamped at 0
    EXPECT_EQ(at(5, 1), 0xFF890505u); // top: 132 + 5
    // The delta lowers the 5-bit red from 16 to 15, which widens to 15 * 8 + 3 = 123; 123 + 47 =
    // 170 is 0xAA.
    EXPECT_EQ(at(6, 2), 0xFFAA2F2Fu); // bottom, table 7: 123 + 47
}

TEST(KImage, bidImagesAreValidated) {
    KLog::setEcho(false);
    const KImage alpha = decode(fixture("alpha.png"), "alpha.png");
    // Without the alpha flag the pixels count as opaque.
    const KImage opaque = decode(makeBid(alpha, false), "page.bid");
    ASSERT_EQ(opaque.pixels.size(), 64u);
    EXPECT_EQ(opaque.pixels[63], alpha.pixels[63] | 0xFF000000u);
    struct Case {
        const char* what;
        size_t offset;
        char value;
    };
    // The patches hit single bytes of the makeBid header. For 8 x 8 pixels the data size is 256,
    // so its low byte is 0 and writing 1 there makes 257; writing 16 at offset 7 doubles the width
    // of 8.
    const Case cases[] = {{"BIX signature", 2, 'X'}, {"2 bytes per pixel", 15, 2}, {"data size off by one", 19, 1},
                          {"width doubled", 7, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bid = makeBid(alpha, true);
        bid[c.offset] = c.value;
        // Clearing per case ensures that the file name found below was logged by this case and not
        // by an earlier one.
        KLog::clear();
        EXPECT_TRUE(decode(bid, "page.bid").empty());
        EXPECT_NE(KLog::contents().find("page.bid"), std::string::npos);
    }
    KLog::setEcho(true);
}

TEST(KImage, bidThreeBytePixelsAreOpaque) {
    KLog::setEcho(false);
    // 2 x 1: B, G, R per pixel; the alpha flag does not matter.
    std::string bid = "BID";
    putU32(bid, 0);
    putU32(bid, 2);
    putU32(bid, 1);
    putU32(bid, 3);
    putU32(bid, 6);
    bid.push_back(1);
    bid += {char(0x10), char(0x20), char(0x30), char(0xFF), char(0x00), char(0x80)};
    const KImage image = decode(bid, "rgb.bid");
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.pixels.size(), 2u);
    EXPECT_EQ(image.pixels[0], 0xFF302010u);
    EXPECT_EQ(image.pixels[1], 0xFF8000FFu);

    // A data size short of width x height x 3 is refused, whatever follows it.
    std::string shortData = bid;
    // The size field drops from 6 to 5 while all six pixel bytes stay in place. The later pop_back
    // does the reverse: the field says 6 and five bytes remain.
    shortData[19] = 5;
    KLog::clear();
    EXPECT_TRUE(decode(shortData, "short.bid").empty());
    EXPECT_NE(KLog::contents().find("short.bid"), std::string::npos);
    bid.pop_back();
    EXPECT_TRUE(decode(bid, "cut.bid").empty()) << "fewer bytes present than the data size";
    KLog::setEcho(true);
}

TEST(KImage, pixelsAreArgbWords) {
    const KImage image = decode(fixture("alpha.png"), "alpha.png");
    ASSERT_EQ(image.pixels.size(), 64u);
    EXPECT_EQ(image.pixels[0], 0xFFFF0000u);              // red block, opaque
    EXPECT_EQ(image.pixels[8 * 4 + 4], 0x40FFFF00u);      // yellow block, alpha 64
}

TEST(KImage, truncatedFilesFailCleanly) {
    KLog::setEcho(false);
    for (const auto& [name, bytes] : damageInputs()) {
        const size_t size = bytes.size();
        for (size_t length : {size_t(0), size_t(1), size_t(8), size_t(20), size / 2, size * 3 / 4}) {
            SCOPED_TRACE(name + " cut to " + std::to_string(length));
            // A copy of exactly that length, so that the sanitizer sees any read past it.
            std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + ptrdiff_t(length));
            // A fresh image for each length, so leftovers of an earlier decode cannot affect the
            // check for emptiness.
            KImage image;
            EXPECT_FALSE(decodeImage(cut.data(), cut.size(), name, image));
            EXPECT_TRUE(image.empty());
        }
    }
    KLog::setEcho(true);
}

TEST(KImage, corruptedFilesNeverCrash) {
    KLog::setEcho(false);
    // The fixed seed makes a failure repeatable. It must not be zero, because this shift-and-xor
    // generator would then return zero forever. The sequence runs on from one input to the next,
    // so adding or reordering samples changes the damage done to later ones.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    for (const auto& [name, original] : damageInputs()) {
        for (int trial = 0; trial < 300; ++trial) {
            std::vector<unsigned char> bytes(original.begin(), original.end());
            const int changes = 1 + int(next() % 8);
            for (int i = 0; i < changes; ++i)
                bytes[next() % bytes.size()] = static_cast<unsigned char>(next());
            KImage image;
            // Damage may hit bytes that do not matter, so success is allowed; the pixel count must
            // then still match the size.
            if (decodeImage(bytes.data(), bytes.size(), name, image)) {
                EXPECT_EQ(image.pixels.size(), size_t(image.width) * size_t(image.height));
            }
        }
    }
    KLog::setEcho(true);
}

TEST(KImage, unknownFormatsAreRefusedWithALogLine) {
    KLog::setEcho(false);
    KLog::clear();
    const std::string text = "this is not a picture";
    KImage image;
    EXPECT_FALSE(decodeImage(reinterpret_cast<const unsigned char*>(text.data()), text.size(), "notes.xyz", image));
    EXPECT_NE(KLog::contents().find("notes.xyz"), std::string::npos);
    // A compressed PVR layout is not decoded either.
    std::string pvr;
    putU32(pvr, 0x03525650);
    // Covers the 52 header bytes that makePvr also writes, plus 64 bytes of data. Byte 8 is where
    // the channel names would start.
    pvr.resize(52 + 64, '\0');
    pvr[8] = 2; // PVRTC 4 bpp code, no channel bits
    EXPECT_FALSE(decodeImage(reinterpret_cast<const unsigned char*>(pvr.data()), pvr.size(), "page.pvr", image));
    KLog::setEcho(true);
}
