/*
 * Checks how a hit mask is read from bytes or from a file, and how its path is derived from an
 * image's path. Expected bits come from a 10 x 3 fixture; broken input is either built in memory
 * or loaded from fixtures. The log is shared, so the refusal tests clear it before a read and then
 * search it for the message that read should have left.
 */
#include "SceneObjects/Element/HoHitMask.h"
#include "Platform/System/KLog.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

bool logMentions(const char* text) {
    return KLog::contents().find(text) != std::string::npos;
}

} // namespace

TEST(HoHitMask, readsTheBitStreamRowMajorMostSignificantBitFirst) {
    HoHitMask mask;
    ASSERT_TRUE(mask.load("fixtures/hit/mask10x3.hit"));
    EXPECT_EQ(mask.width(), 10);
    EXPECT_EQ(mask.height(), 3);
    // 10 x 3 is 30 bits, rounded up to 4 whole bytes. Rows are packed without padding, so row 1
    // starts at bit 10, in the middle of byte 1.
    EXPECT_EQ(HoHitMask::byteCount(10, 3), 4u);
    // Row 0 solid, then only pixel (9, 2): bit 29, byte 3, mask 0x04. Byte 3 also sets bit 30,
    // which lies past the last pixel and is ignored.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 10; ++col)
            EXPECT_EQ(mask.bit(row * 10 + col), row == 0 || (row == 2 && col == 9)) << col << "," << row;
    EXPECT_FALSE(mask.bit(30));
    EXPECT_FALSE(mask.bit(-1));
}

TEST(HoHitMask, refusesBadSizesAndShortFilesWithALogLine) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The first 8 bytes are width and height in the machine's own byte order, the rest is filled
    // with set bits. The last argument counts bytes, not bits: 10 x 3 needs 4, so 3 is one short.
    auto file = [](int32_t width, int32_t height, size_t bits) {
        std::string bytes(8 + bits, '\xFF');
        std::memcpy(bytes.data(), &width, 4);
        std::memcpy(bytes.data() + 4, &height, 4);
        return bytes;
    };
    const Case cases[] = {
        {"no sizes", std::string("\x0A\x00\x00", 3)},
        {"zero width", file(0, 3, 1)},
        {"negative height", file(10, -3, 4)},
        {"side above the limit", file(HoHitMask::kMaxSide + 1, 1, 2049)},
        {"product would overflow", file(0x10000, 0x10000, 16)},
        {"one byte short", file(10, 3, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KLog::clear();
        HoHitMask mask;
        EXPECT_FALSE(mask.read(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), "test.hit"));
        EXPECT_TRUE(mask.empty());
        EXPECT_TRUE(logMentions("Hit mask test.hit")) << KLog::contents();
    }
    HoHitMask largest;
    // The largest side itself has to pass; together with the refused case one above it, this pins
    // the limit as inclusive.
    const std::string limit = file(HoHitMask::kMaxSide, 1, HoHitMask::kMaxSide / 8 + 1);
    EXPECT_TRUE(largest.read(reinterpret_cast<const unsigned char*>(limit.data()), limit.size(), "limit.hit"));
}

TEST(HoHitMask, fixtureFilesThatAreRefusedLeaveNoMask) {
    for (const char* path : {"fixtures/hit/truncated10x3.hit", "fixtures/hit/negative.hit"}) {
        SCOPED_TRACE(path);
        KLog::clear();
        HoHitMask mask;
        // Without a good mask loaded first, empty() would hold even if a refused load changed
        // nothing.
        ASSERT_TRUE(mask.load("fixtures/hit/mask10x3.hit"));
        EXPECT_FALSE(mask.load(path));
        EXPECT_TRUE(mask.empty()) << "a refused file drops the previous mask";
        EXPECT_TRUE(logMentions(path));
    }
    KLog::clear();
    HoHitMask missing;
    EXPECT_FALSE(missing.load("fixtures/hit/none.hit"));
    EXPECT_FALSE(logMentions("Hit mask")) << "most images have no mask: a missing file is no fault";
}

TEST(HoHitMask, maskPathReplacesTheLastExtension) {
    EXPECT_EQ(HoHitMask::pathForImage("data/scenes/hall/door.png"), "data/scenes/hall/door.hit");
    EXPECT_EQ(HoHitMask::pathForImage("data/a.b/door.tar.png"), "data/a.b/door.tar.hit");
    EXPECT_EQ(HoHitMask::pathForImage("data/door"), "");
}
