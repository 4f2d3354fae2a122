/*
 * Exercises images whose content changes at run time: HoDrawableImage, which copies an element's
 * picture into memory and is erased there, and HoCustomImage, which shows a render target. The
 * drawable tests compare totalAlpha, the sum of the copy's alpha bytes, with a computed count
 * after capture, erase and restore. Erasing alters only the memory copy and sets changed; the next
 * draw uploads it and clears the flag. Drawing is queued in HoQuadBatch, so the batch must be
 * flushed before pixels are read back.
 */
#include "Core/Graphics/HoAtlases.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Images/KImage.h"
#include "Platform/System/KLog.h"
#include "Renderables/PictureRoomFixture.h"
#include "SceneObjects/Renderables/HoCustomImage.h"
#include "SceneObjects/Renderables/HoDrawableImage.h"
#include "SceneObjects/Renderables/HoPixelReader.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "support/RenderTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Alpha sum of a fully opaque 64 x 64 picture: 4096 * 255 = 1044480.
constexpr uint32_t kOpaqueWhole = 64u * 64u * 255u;

// Distinct columns: red grows with x, blue falls.
std::vector<uint32_t> columnPixels() {
    std::vector<uint32_t> pixels(64 * 64);
    // Pixels are stored row by row as ARGB. x * 4 peaks at 63 * 4 = 252, so neither channel spills
    // into its neighbour. Adjacent columns differ by 4, more than the tolerance of 2 used in the
    // comparison, so a shift by one column would show.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels[size_t(y * 64 + x)] = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(255 - x * 4);
    return pixels;
}

class DrawableImage : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        room_ = std::make_unique<PictureRoom>();
        PictureRoom::writePicture("opaque.png", 64, 64, solidPixels(64, 64, 0xFFFFFFFFu));
    }
    void TearDown() override {
        // Undoes SetUp in reverse order, so the room does not outlive the rendering setup it was
        // built on.
        room_.reset();
        RenderTest::TearDown();
    }

    // A paintable copy of an opaque 64 x 64 picture shown at w x h.
    HoDrawableImage& paintable(float w = 64, float h = 64) {
        ESceneElement& e = room_->element("pic", "opaque.png", 0, 0, w, h);
        auto* drawable = room_->scene->pools().drawableImages.allocate();
        // Capture has to run while the element still holds the picture from the file; after the
        // next line its renderable is the copy itself.
        drawable->capture(&e);
        e.renderable = drawable;
        return *drawable;
    }

    static int alphaAt(const HoDrawableImage& image, int x, int y) {
        // Alpha is the top byte. There is no bounds check, so x and y must lie inside the picture.
        return int(image.pixels[size_t(y) * image.width + size_t(x)] >> 24);
    }

    std::unique_ptr<PictureRoom> room_;
};

// The lattice points the eraser walks that lie inside the circle: the pixels it reaches.
uint32_t covered(float radius) {
    // Both loops stop short of +radius, so rim points count on the negative side only. For radius
    // 1 the offsets are -1 and 0; of those four points (-1, -1) is 1.41 away and drops out, which
    // leaves 3.
    uint32_t count = 0;
    for (float dy = -radius; dy < radius; dy += 1)
        for (float dx = -radius; dx < radius; dx += 1)
            count += std::sqrt(dx * dx + dy * dy) <= radius ? 1 : 0;
    return count;
}

} // namespace

TEST_F(DrawableImage, captureCopiesThePictureAndErasingLowersItsAlpha) {
    HoDrawableImage& image = paintable();
    ASSERT_EQ(image.width, 64u);
    ASSERT_NE(image.graphic, nullptr);
    EXPECT_EQ(image.totalAlpha, kOpaqueWhole);
    EXPECT_EQ(image.name, std::string("opaque.png"));

    // Hardness 1: the full strength out to the rim, the rim pixel itself included.
    image.erase(32, 32, 5, 255, 1);
    // covered(5) is 79, so the sum falls by 79 * 255 = 20145.
    EXPECT_EQ(image.totalAlpha, kOpaqueWhole - 255 * covered(5));
    EXPECT_EQ(alphaAt(image, 32, 32), 0);
    EXPECT_EQ(alphaAt(image, 27, 32), 0) << "d = radius";
    EXPECT_EQ(alphaAt(image, 38, 32), 255);
    EXPECT_TRUE(image.changed);
    // Again over the same spot: nothing goes below 0.
    image.erase(32, 32, 5, 255, 1);
    // The sum must fall by the alpha really removed, not by the strength asked for, or it would
    // drift away from the pixels.
    EXPECT_EQ(image.totalAlpha, kOpaqueWhole - 255 * covered(5));

    image.restore();
    EXPECT_EQ(image.totalAlpha, kOpaqueWhole);
    EXPECT_EQ(alphaAt(image, 32, 32), 255);

    // Hardness 0: strength at the centre falling linearly to 0 at the rim.
    image.erase(32, 32, 10, 200, 0);
    // The strength at distance d is 200 * (1 - d / 10): the centre loses 200 and keeps 55, and d =
    // 5 loses 100 and keeps 155.
    EXPECT_EQ(alphaAt(image, 32, 32), 55);
    EXPECT_EQ(alphaAt(image, 37, 32), 155);
    EXPECT_EQ(alphaAt(image, 22, 32), 255) << "the rim";
}

TEST_F(DrawableImage, erasingCountsInTheElementsUnits) {
    // Shown at half size: a radius of 10 units reaches 20 pixels.
    HoDrawableImage& image = paintable(32, 32);
    // 64 pixels across 32 units make 2 pixels per unit, so the centre lands on pixel 32.
    image.erase(16, 16, 10, 255, 1);
    EXPECT_EQ(alphaAt(image, 32 + 19, 32), 0);
    EXPECT_EQ(alphaAt(image, 32 - 20, 32), 0);
    EXPECT_EQ(alphaAt(image, 32 + 21, 32), 255);
}

TEST_F(DrawableImage, erasingOutsideOrWithoutASizeChangesNothingElse) {
    HoDrawableImage& image = paintable();
    struct Case {
        const char* what;
        float x, y, radius, strength, hardness;
        uint32_t removed;
    };
    // Strength 900 acts as 255 and hardness 7 as 1, so both cases remove covered(1) * 255 = 765.
    // The huge radius cannot be walked point by point: near 1e9 a float step of 1 is lost in
    // rounding, so the area has to be limited to the picture.
    const Case cases[] = {
        // Only (0,0), (1,0) and (0,1) of the circle about (-3,-3) lie inside the picture.
        {"negative centre", -3, -3, 5, 255, 1, 3 * 255},
        {"far outside", 500, -500, 5, 255, 1, 0},
        {"negative radius", 32, 32, -1, 255, 1, 0},
        {"strength out of range", 32, 32, 1, 900, 1, covered(1) * 255},
        {"hardness out of range", 32, 32, 1, 255, 7, covered(1) * 255},
        {"huge radius clears the whole picture at once", 32, 32, 1e9f, 255, 1, kOpaqueWhole},
    };
    for (const Case& c : cases) {
        // Starting from the whole picture makes the removed sum belong to this case alone.
        image.restore();
        image.erase(c.x, c.y, c.radius, c.strength, c.hardness);
        EXPECT_EQ(kOpaqueWhole - image.totalAlpha, c.removed) << c.what;
    }
    image.restore();
    image.erase(-3, -3, 5, 255, 1);
    EXPECT_EQ(alphaAt(image, 0, 0), 0);
    // (1, 1) is 4 away on both axes, a distance of 5.66, while (1, 0) is exactly 5 away and is
    // erased.
    EXPECT_EQ(alphaAt(image, 1, 1), 255);
    // The opposite corner would lose alpha if negative coordinates wrapped round.
    EXPECT_EQ(alphaAt(image, 63, 63), 255);

    // An element without a width covers no pixels.
    image.restore();
    // The scale from units to pixels depends on this width, and 0 gives no usable scale.
    image.source->transform.width.setNumber(0);
    image.erase(10, 10, 5, 255, 1);
    EXPECT_EQ(image.totalAlpha, kOpaqueWhole);
}

TEST_F(DrawableImage, anElementAtHalfAlphaShowsTheCopyAtAQuarter) {
    HoDrawableImage& image = paintable();
    ESceneElement& e = *image.source;
    e.alpha.setNumber(0.5f);
    clear(0, 0, 0);
    e.draw(1, false, 0);
    HoQuadBatch::instance().flushBatch();
    // The element's alpha counts twice: 0.5 * 0.5 = 0.25, and white over black at a quarter is
    // about 64, or 0x40.
    EXPECT_TRUE(pixelNear(pixel(32, 32), 0xFF404040u, 2));

    // An erased hole shows the background; the upload happens at the next draw.
    e.alpha.setNumber(1);
    image.erase(32, 32, 4, 255, 1);
    clear(0, 0, 0);
    e.draw(1, false, 0);
    HoQuadBatch::instance().flushBatch();
    EXPECT_FALSE(image.changed);
    EXPECT_TRUE(pixelNear(pixel(32, 32), 0xFF000000u, 2));
    EXPECT_TRUE(pixelNear(pixel(10, 10), 0xFFFFFFFFu, 2));
}

TEST_F(DrawableImage, releaseDropsThePixelsAndAcquireCapturesTheWholeImageAgain) {
    HoDrawableImage& image = paintable();
    image.erase(32, 32, 8, 255, 1);
    image.release();
    EXPECT_EQ(image.graphic, nullptr);
    EXPECT_TRUE(image.pixels.empty());
    image.acquire();
    // The pixels are read anew from the element's picture, so what was erased before the release
    // is whole again.
    EXPECT_EQ(image.totalAlpha, kOpaqueWhole);
    ASSERT_NE(image.graphic, nullptr);
    EXPECT_EQ(image.name, std::string("opaque.png"));

    // An element without an image, or a file that does not load, leaves it empty.
    ESceneElement& bare = room_->add("bare");
    ESceneElement& missing = room_->element("missing", "missing.png", 0, 0, 10, 10, false);
    for (ESceneElement* e : {&bare, &missing}) {
        HoDrawableImage empty;
        empty.capture(e);
        EXPECT_EQ(empty.graphic, nullptr);
        EXPECT_EQ(empty.totalAlpha, 0u);
        // With no pixels captured, erase and restore must leave the image empty and not touch the
        // buffer.
        empty.erase(1, 1, 5, 255, 1);
        empty.restore();
        EXPECT_EQ(empty.totalAlpha, 0u);
    }
}

TEST_F(DrawableImage, anAtlasSpriteOnACompressedPageGivesItsRegionOfThePage) {
    // The platform's own DXT fixtures as one-page atlases, described by hand; "far" reaches
    // past its 8 x 8 page.
    for (const char* page : {"opaque_dxt1", "alpha_dxt5"}) {
        testsupport::writeFile(std::string("data/atlas/") + page + "_01.dds",
                               testsupport::readFile(testsupport::sourceDir() / "tests/Platform/fixtures/images" /
                                                     (std::string(page) + ".dds")));
        // The first four numbers are x, y, width and height on the page. The far sprite starts at
        // 6 and is 4 wide, so it would end at 10, past the page's 8.
        testsupport::writeFile(std::string("data/atlas/") + page + ".map",
                               std::string("pages=1\nformat=dds\ndata/pics/") + page +
                                   ".png=2,1,4,5,1:1,2,0,1\ndata/pics/far_" + page + ".png=6,6,4,4,1\n");
    }
    // Names the atlases to load; this list, the pages and the maps must all be written before
    // loadAtlases runs.
    testsupport::writeFile("data/atlas/atlas_map.cfg", "opaque_dxt1\nalpha_dxt5\n");
    room_->engine->atlases->loadAtlases(*room_->engine->resources);

    for (const char* page : {"opaque_dxt1", "alpha_dxt5"}) {
        KImage decoded;
        // The whole page is decoded here so that the expected pixels can be picked out by
        // position.
        ASSERT_TRUE(loadImageFile(std::string("data/atlas/") + page + "_01.dds", decoded));
        const std::string sprite = std::string("data/pics/") + page + ".png";
        ESceneElement& e = room_->element(page, sprite.c_str(), 0, 0, 5, 8);
        ASSERT_NE(e.renderable->getTexture(), nullptr);
        HoDrawableImage image;
        image.capture(&e);
        EXPECT_EQ(image.sourceType, 6);
        // The copy has the region's size of 4 x 5, not the 5 x 8 at which the element is shown.
        ASSERT_EQ(image.width, 4u) << page;
        ASSERT_EQ(image.height, 5u);
        uint32_t total = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 4; ++x) {
                // Sprite pixel (0, 0) is page pixel (2, 1), which sits at index decoded.width + 2.
                const uint32_t expected = decoded.pixels[size_t((1 + y) * decoded.width + 2 + x)];
                EXPECT_EQ(image.pixels[size_t(y * 4 + x)], expected) << page << " " << x << "," << y;
                total += expected >> 24;
            }
        EXPECT_EQ(image.totalAlpha, total);
        // The shared reader gives the same pixels.
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(readRenderablePixels(e.renderable.get(), width, height, pixels));
        EXPECT_EQ(pixels, image.pixels);

        const std::string far = std::string("data/pics/far_") + page + ".png";
        ESceneElement& outside = room_->element("far", far.c_str(), 0, 0, 4, 4);
        HoDrawableImage refused;
        refused.capture(&outside);
        // A region that leaves its page is refused as a whole, not cut down to the part that fits.
        EXPECT_EQ(refused.graphic, nullptr);
        EXPECT_FALSE(readRenderablePixels(outside.renderable.get(), width, height, pixels));
    }
}

TEST_F(DrawableImage, aCustomImageShowsWhatWasDrawnIntoIt) {
    PictureRoom::writePicture("columns.png", 64, 64, columnPixels());
    ESceneElement& picture = room_->element("columns", "columns.png", 0, 0, 64, 64);
    clear(0, 0, 0);
    picture.draw(1, false, 0);
    HoQuadBatch::instance().flushBatch();
    // Kept as the reference: the same picture shown by way of the render target has to match it.
    const std::vector<uint32_t> direct = frame();

    ESceneElement& shower = room_->element("shower", nullptr, 0, 0, 64, 64, false);
    auto* custom = room_->scene->pools().customImages.allocate();
    shower.renderable = custom;
    custom->width = custom->height = 64;
    ASSERT_TRUE(custom->graphic->makeRenderTarget(64, 64));
    ASSERT_TRUE(custom->graphic->beginRenderToTarget());
    picture.draw(1, false, 0);
    // The flush must come before the target is ended, or the queued quad would be drawn to the
    // screen instead.
    HoQuadBatch::instance().flushBatch();
    custom->graphic->endRenderToTarget();

    clear(0, 0, 0);
    shower.draw(1, false, 0);
    HoQuadBatch::instance().flushBatch();
    const std::vector<uint32_t> shown = frame();
    for (int y : {1, 30, 62})
        for (int x : {0, 17, 40, 63})
            EXPECT_TRUE(pixelNear(shown[size_t(y * 64 + x)], direct[size_t(y * 64 + x)], 2)) << x << "," << y;

    // After release and acquire the new target holds nothing until drawn into again.
    custom->release();
    custom->acquire();
    clear(0, 0, 0);
    shower.draw(1, false, 0);
    HoQuadBatch::instance().flushBatch();
    // With a tolerance of 0, even a faint remnant of the old content would fail here.
    EXPECT_TRUE(pixelNear(pixel(20, 20), 0xFF000000u, 0));
}
