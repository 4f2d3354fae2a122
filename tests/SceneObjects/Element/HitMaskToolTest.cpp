#include "Platform/Images/KPngWriter.h"
#include "SceneObjects/Element/HoHitMask.h"
#include "support/ArchiveMaker.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <vector>

// The tool's output is what the engine reads: alpha 128 and above is solid, the rest is not.
TEST(HitMaskTool, alphaThresholdBecomesTheMaskTheEngineReads) {
    testsupport::TempDir work;
    const int width = 13, height = 5; // rows that do not end on a byte boundary
    std::vector<uint32_t> pixels(size_t(width * height));
    for (int i = 0; i < width * height; ++i)
        pixels[size_t(i)] = uint32_t((i * 37) % 256) << 24 | 0x336699u;
    const std::string png = (work.path() / "door.png").string();
    ASSERT_TRUE(KPngWriter::writeFile(png, width, height, pixels.data()));
    ASSERT_TRUE(testsupport::run(testsupport::toolPath("hitmask") + " '" + png + "'"));

    const std::string file = testsupport::readFile(HoHitMask::pathForImage(png.c_str()));
    HoHitMask mask;
    ASSERT_TRUE(mask.read(reinterpret_cast<const unsigned char*>(file.data()), file.size(), "door.hit"));
    ASSERT_EQ(mask.width(), width);
    ASSERT_EQ(mask.height(), height);
    for (int i = 0; i < width * height; ++i)
        EXPECT_EQ(mask.bit(i), (pixels[size_t(i)] >> 24) >= 128) << "pixel " << i;
}
