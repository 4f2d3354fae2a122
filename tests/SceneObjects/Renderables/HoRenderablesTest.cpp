/*
 * Tests the pictures an element can show: sprite sheets cut into cells, animations read from
 * definition files, and the handles that point at pictures. The sheet, flip and lifetime tests
 * need no engine. The RenderableFolder tests write their data files, start an engine and then load
 * pictures through it, so a definition has to be on disk before it is loaded. Times are in ticks,
 * 100 to the second, and the expected cells and frames follow from the length of a loop in ticks.
 */
#include "Core/App/HoEngine.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Files/KResource.h"
#include "Platform/Images/KPngWriter.h"
#include "Platform/System/KLog.h"
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Element/ESceneLink.h"
#include "SceneObjects/Renderables/HoAnimatedImage.h"
#include "SceneObjects/Renderables/HoOwnedPicture.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A game folder with an engine (no window: textures decode but never upload) whose data files
// each test writes.
class RenderableFolder : public ::testing::Test {
protected:
    // The members below are set up before this body runs, so the temporary folder already exists
    // when it becomes the base folder. The log is emptied so that a test searching it finds only
    // its own lines.
    RenderableFolder() {
        KResource::setBaseFolder(home_.path().string());
        KLog::clear();
    }

    // Writes hover.cfg before the engine reads it, since the configuration is fetched right here
    // and kept in hoverConfig. An empty text stands for a game that lists no hover pictures.
    void startEngine(const std::string& hover = "") {
        testsupport::writeFile("data/hover.cfg", hover);
        engine_ = std::make_unique<HoEngine>(nullptr);
        engine_->hoverConfig = engine_->resources->getConfiguration("data/hover.cfg", true);
        // Reports reach the log only while a message callback is installed.
        engine_->messageCallback = [](const char*, void*, HoEngine*) {};
    }

    // ASSERT_TRUE returns from this helper only, so after a failed write the calling test is
    // marked as failed but still runs on.
    static void writePng(const std::string& name, int width, int height) {
        testsupport::writeFile(name, "");
        std::vector<uint32_t> pixels(size_t(width * height), 0xFF336699u);
        ASSERT_TRUE(KPngWriter::writeFile(name, width, height, pixels.data()));
    }

    // The order matters: inside_ is built from home_, and destruction runs backwards, so the
    // engine goes while its folder is still there.
    testsupport::IsolatedHome home_;
    testsupport::CurrentFolder inside_{home_.path()};
    std::unique_ptr<HoEngine> engine_;
};

TEST(HoSceneImageFrames, SheetTable) {
    HoTexture texture;
    KGraphic* loaded = reinterpret_cast<KGraphic*>(&texture); // only its presence is read
    texture.graphic = loaded;
    texture.width = 128;
    texture.height = 64;
    HoSceneImage sheet;
    sheet.texture = &texture;
    // Four columns and two rows over 128 x 64 pixels make cells of 32 x 32.
    sheet.columns = 4;
    sheet.rows = 2;
    sheet.framesPerSecond = 8;
    sheet.loopDelay = 50;
    struct Case {
        int32_t time;
        int cell;
    };
    // 150 ticks a loop: 50 on the first cell, then 8 cells over 100 ticks.
    const Case cases[] = {{0, 0}, {49, 0}, {50, 0}, {62, 0}, {63, 1}, {149, 7}, {150, 0}, {-1, 7}, {-151, 7}, {-150, 0}};
    // A cell lasts 100 / 8 = 12.5 ticks once the delay is over. Tick 62 gives (62 - 50) / 12.5 =
    // 0.96, still cell 0, and tick 63 gives 1.04, cell 1. Negative times count back from the end
    // of the loop, so -1 matches tick 149 and shows cell 7.
    for (const Case& c : cases) {
        EXPECT_EQ(sheet.frameIndex(c.time), c.cell) << c.time;
        float rect[4];
        sheet.getFrameRect(c.time, rect);
        // Cells are numbered row by row: cell 7 is column 3 of row 1, with its corner at (96, 32).
        EXPECT_EQ(rect[0], float(c.cell % 4) * 32) << c.time;
        EXPECT_EQ(rect[1], float(c.cell / 4) * 32) << c.time;
        EXPECT_EQ(rect[2] - rect[0], 32);
    }
    int32_t wrapped = 0;
    // Negative times differ between the two calls: getLoopTime drops the sign and gives 1, while
    // frameIndex counts back from the end.
    EXPECT_TRUE(sheet.getLoopTime(-1, wrapped));
    EXPECT_EQ(wrapped, 1) << "the magnitude of the remainder";

    sheet.firstFrame = 3;
    sheet.loopDelay = 0;
    sheet.rows = 1; // 4 cells at 8 per second: 50 ticks a loop
    // The shift is added to the running cell and wraps at the cell count: tick 13 is cell 1, and
    // (1 + 3) % 4 = 0; tick 49 is cell 3, and (3 + 3) % 4 = 2.
    EXPECT_EQ(sheet.frameIndex(0), 3);
    EXPECT_EQ(sheet.frameIndex(13), 0);
    EXPECT_EQ(sheet.frameIndex(49), 2);

    // Sheets that do not run show their first cell (plus the shift) and report no loop time.
    sheet.framesPerSecond = 0;
    EXPECT_EQ(sheet.frameIndex(77), 3);
    EXPECT_FALSE(sheet.getLoopTime(77, wrapped));
    // The variable still held 1 from the earlier call, so this shows that a refused call writes 0
    // to it.
    EXPECT_EQ(wrapped, 0);
    sheet.loopDelay = -1;
    sheet.framesPerSecond = 8;
    EXPECT_EQ(sheet.frameIndex(77), 3);
    sheet.loopDelay = 0;
    sheet.framesPerSecond = 1e9f; // a period of 0 ticks
    EXPECT_EQ(sheet.frameIndex(77), 3);
    EXPECT_FALSE(sheet.getLoopTime(77, wrapped));

    HoSceneImage still;
    still.texture = &texture;
    float rect[4];
    // With no columns, rows or speed set, the rectangle is the whole texture at whatever time is
    // asked for.
    still.getFrameRect(5, rect);
    EXPECT_EQ(rect[2], 128);
    EXPECT_EQ(rect[3], 64);
    // The graphic pointer is the texture's own address and no real KGraphic, so it is cleared
    // before the texture is destroyed.
    texture.graphic = nullptr;
}

// The eight numbers are four x, y corners in order around the quad. A flip in x swaps corners 0
// with 1 and 2 with 3, a flip in y swaps 0 with 3 and 1 with 2, and both together move each corner
// two places on.
TEST(HoSceneImageFrames, FlipsExchangeCorners) {
    FakeSceneHost host;
    HoScene& scene = host.addScene("flips");
    ESceneElement& element = addElement(scene, "flipped");
    const float source[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    struct Case {
        float flipX, flipY;
        float expected[8];
    };
    const Case cases[] = {
        {0, 0, {0, 0, 1, 0, 1, 1, 0, 1}},
        {1, 0, {1, 0, 0, 0, 0, 1, 1, 1}},
        {0, 1, {0, 1, 1, 1, 1, 0, 0, 0}},
        {1, 1, {1, 1, 0, 1, 0, 0, 1, 0}}, // half a turn
        {2, 0, {0, 0, 1, 0, 1, 1, 0, 1}}, // only the number 1 flips
    };
    for (const Case& c : cases) {
        element.flipX.setNumber(c.flipX);
        element.flipY.setNumber(c.flipY);
        float corners[8];
        // flipSourceQuad changes the corners in place, so each case starts from a fresh copy.
        std::copy(source, source + 8, corners);
        flipSourceQuad(element, corners);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(corners[i], c.expected[i]) << c.flipX << " " << c.flipY << " corner value " << i;
    }
}

// An empty hover.cfg gives every picture a twin. Once the file has entries, a picture gets one
// only if it is listed with 1; being absent or listed with 0 means none. The twin's name has _h
// before the extension.
TEST_F(RenderableFolder, HoverTwinFollowsHoverCfg) {
    struct Case {
        const char* hover;
        bool twin;
    };
    const Case cases[] = {{"", true}, {"data/other.png=1\n", false}, {"data/door.png=1\n", true}, {"data/door.png=0\n", false}};
    for (const Case& c : cases) {
        startEngine(c.hover);
        HoSceneImage image;
        image.setImage("data/door.png");
        ASSERT_NE(image.texture, nullptr);
        EXPECT_STREQ(image.texture->name, "data/door.png");
        EXPECT_EQ(image.hoverTexture != nullptr, c.twin) << c.hover;
        if (image.hoverTexture) {
            EXPECT_STREQ(image.hoverTexture->name, "data/door_h.png");
        }
        // Assigning a new engine would build it before destroying the old one, so the old one is
        // dropped here and two never exist together.
        engine_.reset();
    }
}

TEST_F(RenderableFolder, CellSizeCutsTheSheetOnAcquire) {
    writePng("data/lamp.png", 128, 64);
    startEngine();
    HoSceneImage image;
    image.setImage("data/lamp.png");
    image.cellWidth = 32;
    image.cellHeight = 32;
    // The grid is worked out in acquire from the cell size and the picture's size: 128 / 32 = 4
    // columns and 64 / 32 = 2 rows.
    image.acquire();
    EXPECT_EQ(image.columns, 4);
    EXPECT_EQ(image.rows, 2);
    // The picture and its hover twin are counted together, so each acquire needs one release to
    // bring both back to 0.
    EXPECT_EQ(image.texture->useCount, 1);
    EXPECT_EQ(image.hoverTexture->useCount, 1);
    image.release();
    EXPECT_EQ(image.texture->useCount, 0);
    EXPECT_EQ(image.hoverTexture->useCount, 0);
    EArray<const char*> files;
    image.collectFiles(files);
    EXPECT_EQ(files.count(), 2);
}

TEST_F(RenderableFolder, AnimationDefinitions) {
    for (int i = 1; i <= 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "data/anim/walk_%02d.png", i);
        writePng(name, 4, 4);
    }
    // The lines before the first Animation= fill the default animation: xx becomes 01 to 12,
    // giving twelve frames. "Animation=default" does not switch back, so Loops=0 lands on run. The
    // range on walk_03.png has no xx to replace, so it is logged and adds no frame.
    testsupport::writeFile("data/anim/walk.anim", "Duration=2\nwalk_xx.png=1:12\nAnimation=run\nDuration=1\n"
                                                  "walk_01.png=x3\nwalk_02.png\nAnimation=default\n"
                                                  "walk_03.png=1:3\nLoops=0\n");
    startEngine();
    HoAnimatedImage image;
    image.loadDefinition("data/anim", "walk.anim");
    ASSERT_EQ(image.animations.size(), 2u);
    EXPECT_EQ(image.current, image.animations[0].get());
    HoAnimatedImage::Animation& walk = *image.animations[0];
    ASSERT_EQ(walk.frames.count(), 12);
    EXPECT_STREQ(walk.frames[11]->name, "data/anim/walk_12.png");
    EXPECT_EQ(walk.duration, 2);
    EXPECT_TRUE(walk.loops);
    HoAnimatedImage::Animation& run = *image.animations[1];
    EXPECT_EQ(run.name, "run");
    ASSERT_EQ(run.frames.count(), 4) << "x3 and one plain line";
    EXPECT_EQ(run.frames[0], run.frames[2]);
    EXPECT_FALSE(run.loops) << "lines after \"default\" keep filling the current animation";
    EXPECT_NE(KLog::contents().find("ERROR FOR AIMATION DEFINITION IN data/anim/walk.anim: Texture name must have "
                                    "defined xx substring."),
              std::string::npos);

    image.acquire();
    float rect[4];
    image.getFrameRect(0, rect);
    EXPECT_EQ(walk.frame, 0);
    EXPECT_EQ(rect[2], 4);
    // Two seconds are 200 ticks, so a frame lasts 16.67: tick 17 is frame 1, and tick 199 gives
    // 11.94, frame 11. Reaching the last frame sets finished even on an animation that loops.
    image.getFrameRect(17, rect); // 200 / 12 ticks a frame
    EXPECT_EQ(walk.frame, 1);
    image.getFrameRect(199, rect);
    EXPECT_EQ(walk.frame, 11);
    EXPECT_TRUE(walk.finished);
    int32_t wrapped = 0;
    // The sign is dropped as for sheets: 250 % 200 = 50.
    EXPECT_TRUE(image.getLoopTime(-250, wrapped));
    EXPECT_EQ(wrapped, 50);

    // Switching away rewinds the animation being left, so walk starts afresh when it is chosen
    // again.
    EXPECT_TRUE(image.setAnimation("run"));
    EXPECT_EQ(walk.frame, 0);
    EXPECT_FALSE(walk.finished);
    // run lasts 100 ticks over 4 frames, 25 each, so tick 99 is frame 3, its last.
    image.getFrameRect(99, rect);
    EXPECT_EQ(run.frame, 3);
    image.getFrameRect(0, rect);
    EXPECT_EQ(run.frame, 3) << "a finished animation that does not loop stays on its last frame";
    EXPECT_FALSE(image.setAnimation("missing"));
    EXPECT_FALSE(image.setAnimationByIndex(2));
    EXPECT_TRUE(image.setAnimationByIndex(0));
    image.release();
    EXPECT_EQ(walk.frames[0]->useCount, 0);
}

// A range up to the largest int and a repeat count of two billion end; a file's frames are
// cut at kMaxDefinitionFrames, logged once.
TEST_F(RenderableFolder, HugeRepeatsAndRangesAreCutOnce) {
    writePng("data/anim/a.png", 2, 2);
    testsupport::writeFile("data/anim/huge.anim",
                           "Duration=-0.01\na_xx.png=2147483600:2147483647\na.png=x2000000000\na.png=x5\n");
    startEngine();
    HoAnimatedImage image;
    // The range ends at the largest int, where a plain int counter could not step past the end,
    // and the repeat count would fill memory if it were followed. The load has to stop by itself
    // in both cases.
    image.loadDefinition("data/anim", "huge.anim");
    ASSERT_NE(image.current, nullptr);
    EXPECT_EQ(image.current->frames.count(), HoAnimatedImage::kMaxDefinitionFrames);
    const std::string log = KLog::contents();
    const size_t cut = log.find("Animation data/anim/huge.anim: more than 10000 frames; a.png and the lines");
    ASSERT_NE(cut, std::string::npos) << log;
    // The search starts after the cut's own line, so the later "a.png=x5" must not have logged a
    // second one.
    EXPECT_EQ(log.find("more than", log.find('\n', cut)), std::string::npos) << "logged once";
    int32_t wrapped = -1;
    // Dividing INT32_MIN by -1 overflows a 32-bit int, so this time and period together need care
    // in the remainder.
    EXPECT_TRUE(image.getLoopTime(INT32_MIN, wrapped)) << "a period of -1 tick";
    EXPECT_EQ(wrapped, 0);
}

TEST_F(RenderableFolder, AnimationWithoutDurationStandsOnItsFirstFrame) {
    writePng("data/anim/a.png", 2, 2);
    writePng("data/anim/b.png", 2, 2);
    testsupport::writeFile("data/anim/still.anim", "a.png\nb.png\n");
    startEngine();
    HoAnimatedImage image;
    image.loadDefinition("data/anim", "still.anim");
    float rect[4];
    for (int32_t time : {0, 7, -3}) {
        image.getFrameRect(time, rect);
        EXPECT_EQ(image.current->frame, 0);
    }
    int32_t wrapped = -1;
    // A period of 0 still counts as a loop time here and gives 0, unlike a sheet, which returns
    // false.
    EXPECT_TRUE(image.getLoopTime(12, wrapped));
    EXPECT_EQ(wrapped, 0);

    // A definition that cannot be found leaves the image without animations, and its calls have to
    // cope with a null current.
    HoAnimatedImage missing;
    missing.loadDefinition("data/anim", "none.anim");
    EXPECT_EQ(missing.current, nullptr);
    EXPECT_EQ(missing.getTexture(), nullptr);
    EXPECT_FALSE(missing.getLoopTime(5, wrapped));
}

// A number picks an animation by its index from 0, a text picks it by name, and an empty value is
// accepted too. The frames before the first Animation= line are named "default".
TEST_F(RenderableFolder, ElementSelectsSpriteAnimations) {
    testsupport::writeFile("data/anim/two.anim", "Duration=1\na.png\nAnimation=second\nb.png\n");
    startEngine();
    FakeSceneHost host;
    HoScene& scene = host.addScene("sprites");
    ESceneElement& element = addElement(scene, "walker");
    EValue value;
    value.setNumber(1);
    EXPECT_FALSE(element.setSpriteAnimation(value)) << "no animated image";
    HoAnimatedImage* image = scene.pools().animatedImages.allocate();
    image->loadDefinition("data/anim", "two.anim");
    element.renderable = image;
    element.currentTime = 40;
    EXPECT_TRUE(element.setSpriteAnimation(value));
    EXPECT_EQ(image->current->name, "second");
    // A successful choice also sets the element's time back to 0, so the new animation starts at
    // its beginning.
    EXPECT_EQ(element.currentTime, 0);
    value.setNumber(2);
    EXPECT_FALSE(element.setSpriteAnimation(value));
    value.setText("default");
    EXPECT_TRUE(element.setSpriteAnimation(value));
    EXPECT_EQ(image->current->name, "default");
    value.setNone();
    EXPECT_TRUE(element.setSpriteAnimation(value));
}

// A picture carries the lifetime of the memory it lives in, so a handle made from the bare
// pointer, by anyone, reads null once its owner lets it go: a scene's pools at its clear, an
// owner outside them when it drops or replaces the picture.
TEST(PictureLifetime, AHandleMadeFromAPictureReadsNullOnceItsOwnerLetsItGo) {
    FakeSceneHost host;
    HoScene& scene = host.addScene("pictures");
    HoSceneImage* pooled = scene.pools().images.allocate();
    const HoRenderableLink ofPooled = pooled;
    EXPECT_EQ(ofPooled.get(), pooled);
    scene.clear();
    EXPECT_TRUE(ofPooled.lost());

    HoOwnedPicture<HoSceneImage> owned;
    owned.reset(std::make_unique<HoSceneImage>());
    const HoRenderableLink ofFirst = owned.get();
    EXPECT_EQ(ofFirst.get(), owned.get());
    // The new picture is made before the old one is let go, and the old handle must read as lost
    // rather than follow its owner to the replacement.
    owned.reset(std::make_unique<HoSceneImage>());
    EXPECT_TRUE(ofFirst.lost()) << "replaced";
    const HoRenderableLink ofSecond = owned.get();
    EXPECT_EQ(ofSecond.get(), owned.get());
    owned.reset();
    EXPECT_TRUE(ofSecond.lost()) << "dropped";
}

} // namespace
