/*
 * Checks that a sprite cut from an atlas page looks the same as its own image file, and that
 * loading, sharing and switching follow the use counts. Most tests write PNG files and a .map
 * description into a temporary folder, load the atlases, fetch a texture by name, take a reference
 * and compare rendered frames. Fetching only names a texture; its graphic arrives with addRef and
 * goes with the last release, so each addRef needs its release. Drawing goes through the shared
 * quad batch, which must be flushed before pixels or draw calls are read. The parser tests at the
 * start need no renderer and look at the parsed fields and the log.
 */
#include "Core/Graphics/HoAtlas.h"
#include "Core/Graphics/HoAtlasTexture.h"
#include "Core/Graphics/HoAtlases.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Resources/HoResourceManager.h"
#include "Core/Graphics/HoTexture.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/System/KLog.h"
#include "Platform/Images/KPngWriter.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Files/KResource.h"
#include "support/ArchiveMaker.h"
#include "support/RenderTest.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

// The sprite "data/items/key.png": 16 x 12 pixels whose visible part (11 x 9) starts at (2, 1);
// the margins (left 2, top 1, right 3, bottom 2) are transparent. Every visible pixel differs.
constexpr int kFullW = 16, kFullH = 12, kLeft = 2, kTop = 1, kRight = 3, kBottom = 2;

// Packs opaque ARGB: red follows x, green follows y and blue is the shade, so one blue byte tells
// which file a pixel came from. The products fit their byte up to x 12 and y 10; above that the
// extra bit runs into the next channel, which does no harm because both sides of a comparison use
// the same colours.
uint32_t visiblePixel(int x, int y, int shade) { return 0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 25) << 8 | uint32_t(shade); }

// Creates the file empty first and then lets the PNG writer replace it. A failed assertion here
// leaves only this helper; the calling test goes on, marked as failed.
void writePng(const testsupport::GameFolder& folder, const std::string& name, int w, int h,
              const std::vector<uint32_t>& argb) {
    folder.write(name, "");
    ASSERT_TRUE(KPngWriter::writeFile((folder / name).string(), w, h, argb.data()));
}

// The untrimmed image as its own file, and an atlas whose 32 x 32 page holds its visible part at
// (5, 7); `shade` tells the SD and HD versions apart.
void writeKeyFiles(const testsupport::GameFolder& folder, int shade) {
    std::vector<uint32_t> full(kFullW * kFullH, 0);
    // The page is filled with an opaque colour, so a sprite that samples outside its rectangle
    // shows it instead of blending in.
    std::vector<uint32_t> page(32 * 32, 0xFF102030u);
    for (int y = kTop; y < kFullH - kBottom; ++y)
        for (int x = kLeft; x < kFullW - kRight; ++x) {
            full[size_t(y * kFullW + x)] = visiblePixel(x, y, shade);
            // Moves the visible part from its place in the full image to (5, 7) on the page: the
            // first visible pixel, (2, 1), lands at index 7 * 32 + 5 = 229.
            page[size_t((7 + y - kTop) * 32 + 5 + x - kLeft)] = visiblePixel(x, y, shade);
        }
    writePng(folder, "data/items/key.png", kFullW, kFullH, full);
    writePng(folder, "data/atlas/items_01.png", 32, 32, page);
    // The sprite line holds x, y, width and height on the page, the page number from 1, then the
    // trims left, top, right and bottom. They must add up to the full image: 2 + 11 + 3 = 16 and 1
    // + 9 + 2 = 12.
    folder.write("data/atlas/items.map", "pages=1\nformat=png\nscale=1\ndata/items/key.png=5,7,11,9,1:2,1,3,2\n");
    folder.write("data/atlas/atlas_map.cfg", "items\n");
}

// Fixture with its own game folder, resource manager and atlases, the latter made active for the
// time of a test. Members are destroyed in reverse order, so the atlases go before the manager,
// and the manager before the folder.
class AtlasFrame : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        HoAtlases::setActive(&atlases);
    }
    void TearDown() override {
        // Quads still waiting in the shared batch are drawn while their textures exist; the next
        // test uses the same batch.
        HoQuadBatch::instance().flushBatch();
        // Withdraws the pointer to a member that is about to be destroyed with the fixture.
        HoAtlases::setActive(nullptr);
        RenderTest::TearDown();
    }

    // Draws `texture`'s source rectangle onto the quad (x, y, w, h) through the quad batch.
    static std::vector<uint32_t> draw(HoTexture* texture, const float source[4], float x, float y, float w, float h) {
        clear(0, 0, 0);
        // `source` is left, top, right, bottom in pixels of the untrimmed image, while the target
        // is given as position and size. Both become four corners in the same order, clockwise
        // from the top left, so that corner matches corner.
        const float sourceQuad[8] = {source[0], source[1], source[2], source[1], source[2], source[3], source[0], source[3]};
        const float quad[8] = {x, y, x + w, y, x + w, y + h, x, y + h};
        HoQuadBatch::instance().setBatchTexture(texture, 0);
        texture->drawBatched(sourceQuad, quad);
        // Without the flush the quad would still wait in the batch and the frame would be read
        // without it.
        HoQuadBatch::instance().flushBatch();
        return frame();
    }


    // Each name drawn from its atlas sprite and from its own file, with nearest sampling.
    void expectSpritesDrawLikeTheirFiles(const std::vector<const char*>& names) {
        for (const char* name : names) {
            SCOPED_TRACE(name);
            HoTexture* own = manager.getTexture(name, true);
            HoTexture* sprite = atlases.getTexture(manager, name, true, true, nullptr);
            // getTexture may also answer with the plain file texture; the comparison would then
            // set the file against itself and prove nothing.
            ASSERT_EQ(sprite->typeId, kResourceAtlasTexture);
            manager.addRef(own);
            manager.addRef(sprite);
            ASSERT_NE(sprite->graphic, nullptr);
            // The sprite must report the untrimmed size, not that of the part stored on the page.
            EXPECT_EQ(sprite->width, own->width);
            EXPECT_EQ(sprite->height, own->height);
            own->graphic->setSmooth(false);
            sprite->graphic->setSmooth(false);
            // Small pictures whole at twice their size; larger ones in 48 x 48 pieces at their own.
            const bool small = own->width * 2 <= kSize - 4 && own->height * 2 <= kSize - 4;
            // For a small picture the step is its longer side, so the loops run once. A picture
            // 100 wide drawn in pieces takes three steps across, of 48, 48 and 4 pixels.
            const float step = small ? std::max(own->width, own->height) : 48.f;
            const float scale = small ? 2.f : 1.f;
            for (float y = 0; y < own->height; y += step)
                for (float x = 0; x < own->width; x += step) {
                    // Cuts the last piece of a row or column off at the edge of the picture.
                    const float source[4] = {x, y, std::min(x + step, own->width), std::min(y + step, own->height)};
                    const float w = (source[2] - source[0]) * scale, h = (source[3] - source[1]) * scale;
                    const std::vector<uint32_t> expected = draw(own, source, 2, 3, w, h);
                    const std::vector<uint32_t> actual = draw(sprite, source, 2, 3, w, h);
                    for (size_t i = 0; i < expected.size(); ++i)
                        ASSERT_TRUE(pixelNear(actual[i], expected[i], 0))
                            << "piece " << x << "," << y << " at " << i % kSize << "," << i / kSize;
                }
            manager.release(sprite);
            manager.release(own);
        }
    }

    testsupport::GameFolder folder;
    HoResourceManager manager{nullptr};
    HoAtlases atlases;
};

} // namespace

TEST(HoAtlas, spriteLinesFormatsAndRefusals) {
    KLog::setEcho(false);
    // The log is checked below for the refused names, so entries of earlier tests must go first.
    KLog::clear();
    HoAtlas atlas("demo");
    // The order of lines matters: "format" applies to the pages known when it is read. The line
    // for sprite a says page 2, position (10, 20), size 100 x 50 and trims 4, 6, 8, 2.
    atlas.parse("format=png,png\npages=2\nscale=2\n"
                "data/a.png=10,20,100,50,2:4,6,8,2\n"
                "data/b.png=1,2,3,4,1\n"
                "data/c.png=1,2,3,4,3\n"     // page out of range
                "data/d.png=-1,2,3,4,1\n"    // negative position
                "data/e.png=1,2,3,4,0\n"     // no page
                "no equals sign\n"
                "data/f.png=7,8\n"            // missing numbers read as 0: page 0, refused
                "data/g.png=0,0,1,1,1:2000000000,0,2000000000,0\n", // trims whose sum overflows int
                "demo.map");
    EXPECT_EQ(atlas.pageCount, 2);
    EXPECT_EQ(atlas.scale, 2.0f);
    // "format" came before "pages": every page stays dds.
    EXPECT_EQ(atlas.pageFormats, (std::vector<int>{kPageDds, kPageDds}));
    // Only a and b remain; a refused line does not stop the lines after it from being read, but it
    // takes no place in the list.
    ASSERT_EQ(atlas.count(), 2);
    const HoAtlasTextureInfo& a = *atlas[0];
    EXPECT_STREQ(a.name, "data/a.png");
    EXPECT_EQ(a.page, 2);
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(a.y, 20);
    // The full size is the visible part plus its trims: 4 + 100 + 8 = 112 wide and 6 + 50 + 2 = 58
    // high.
    EXPECT_EQ(a.fullWidth, 112);
    EXPECT_EQ(a.fullHeight, 58);
    EXPECT_EQ(a.trimLeft, 4);
    EXPECT_EQ(a.trimTop, 6);
    EXPECT_EQ(a.trimRight, 8);
    EXPECT_EQ(a.trimBottom, 2);
    // Without a trim list the full size is the stored size.
    EXPECT_EQ(atlas[1]->fullWidth, 3);
    // Each refused sprite must leave its name in the log, so that a broken description can be
    // traced.
    for (const char* refused : {"data/c.png", "data/d.png", "data/e.png", "data/f.png", "data/g.png"})
        EXPECT_NE(KLog::contents().find(refused), std::string::npos) << refused;

    HoAtlas later("later");
    later.parse("pages=3\nformat=png,jpg,xyz,bid\n", "later.map");
    // With three pages the fourth format, "bid", has no page and is ignored; the unknown "xyz"
    // keeps its place as -1, so the formats still line up with the pages.
    EXPECT_EQ(later.pageFormats, (std::vector<int>{kPagePng, kPageJpg, -1}));
    HoResourceManager manager(nullptr);
    later.makePages(manager);
    ASSERT_EQ(later.pages.count(), 3);
    EXPECT_STREQ(later.pages[0]->path, "data/atlas/later_01.png");
    EXPECT_STREQ(later.pages[1]->path, "data/atlas/later_02.jpg");
    EXPECT_EQ(later.pages[2], nullptr); // unknown format: the page stays empty
    KLog::setEcho(true);
}

TEST(HoAtlas, garbageDescriptionsNeverCrash) {
    KLog::setEcho(false);
    uint32_t seed = 99;
    // A small generator of its own, whose unsigned arithmetic wraps without undefined behaviour.
    // The fixed seed yields the same 300 texts in each run.
    auto next = [&seed] { return seed = seed * 1664525 + 1013904223; };
    const std::string alphabet = "0123456789,:=-pagesformatscale\n\r .png/";
    for (int round = 0; round < 300; ++round) {
        std::string text = "pages=2\n";
        const size_t length = next() % 200;
        // About one character in five is an arbitrary byte; the rest come from the alphabet of the
        // format, so that many texts get past the first checks. The shifts take higher bits, as
        // the low bits of such a generator repeat quickly.
        for (size_t i = 0; i < length; ++i)
            text.push_back((next() >> 8) % 5 == 0 ? char(next() >> 16) : alphabet[(next() >> 8) % alphabet.size()]);
        HoAtlas atlas("fuzz");
        atlas.parse(text.c_str(), "fuzz.map");
        for (int i = 0; i < atlas.count(); ++i) {
            // Page numbers count from 1 and later select a page, so even garbage must not leave
            // one outside 1 to pageCount.
            EXPECT_GE(atlas[i]->page, 1);
            EXPECT_LE(atlas[i]->page, atlas.pageCount);
        }
        // A later "pages" line in the garbage may change the count, and the list of formats has to
        // follow it.
        EXPECT_EQ(int(atlas.pageFormats.size()), atlas.pageCount);
    }
    KLog::setEcho(true);
}

TEST_F(AtlasFrame, spriteDrawsLikeItsOwnFileWholeAndInParts) {
    writeKeyFiles(folder, 7);
    atlases.loadAtlases(manager);
    HoTexture* own = manager.getTexture("data/items/key.png", true);
    HoTexture* sprite = atlases.getTexture(manager, "data/items/key.png", true, true, nullptr);
    ASSERT_EQ(sprite->typeId, kResourceAtlasTexture);
    manager.addRef(own);
    manager.addRef(sprite);
    ASSERT_NE(sprite->graphic, nullptr);
    EXPECT_EQ(sprite->width, float(kFullW));
    EXPECT_EQ(sprite->height, float(kFullH));
    // Nearest sampling: with linear, the file's transparent margins bleed into the enlarged edges.
    own->graphic->setSmooth(false);
    // The sprite's graphic is the whole page, so this setting is made on the page and not on the
    // sprite alone.
    sprite->graphic->setSmooth(false);

    struct Case {
        const char* name;
        float source[4];
        float x, y, w, h;
    };
    // Sources are left, top, right, bottom in the full image and may include margins. "right half"
    // starts at x 8 and runs to 16, across the visible columns 8 to 12 and the empty ones 13 to
    // 15, so the sprite has to shrink the target quad accordingly.
    const Case cases[] = {
        {"whole", {0, 0, kFullW, kFullH}, 3, 4, kFullW, kFullH},
        {"whole, doubled", {0, 0, kFullW, kFullH}, 3, 4, 2 * kFullW, 2 * kFullH},
        {"right half", {kFullW / 2, 0, kFullW, kFullH}, 10, 10, kFullW / 2, kFullH},
        {"bottom left quarter", {0, kFullH / 2, kFullW / 2, kFullH}, 20, 30, kFullW / 2, kFullH / 2},
        {"inner part", {4, 3, 9, 8}, 1, 1, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> expected = draw(own, c.source, c.x, c.y, c.w, c.h);
        const std::vector<uint32_t> actual = draw(sprite, c.source, c.x, c.y, c.w, c.h);
        // Counts pixels that are not black, since two empty frames would also be equal. The
        // smallest case, "inner part", covers 5 x 5 = 25 visible pixels.
        int lit = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_TRUE(pixelNear(actual[i], expected[i], 1)) << "at " << i % kSize << "," << i / kSize;
            lit += (expected[i] & 0xFFFFFF) != 0;
        }
        EXPECT_GT(lit, 10);
    }

    // A source wholly inside the right margin draws nothing.
    float margin[4] = {kFullW - 2, 0, kFullW, kFullH};
    float quad[8] = {0, 0, 2, 0, 2, 12, 0, 12};
    EXPECT_FALSE(sprite->mapSourceRect(margin, quad));
    manager.release(sprite);
    manager.release(own);
}

TEST_F(AtlasFrame, documentedSpriteInsetsReadBackFromAFrame) {
    // The page: white where the sprite's 100 x 50 visible part sits at (10, 20) of page 2.
    std::vector<uint32_t> page(128 * 80, 0);
    for (int y = 20; y < 70; ++y)
        for (int x = 10; x < 110; ++x)
            page[size_t(y * 128 + x)] = 0xFFFFFFFFu;
    // Page 1 is a tiny transparent image, so a sprite taken from the wrong page would light no
    // pixel.
    writePng(folder, "data/atlas/big_01.png", 4, 1, std::vector<uint32_t>(4, 0));
    writePng(folder, "data/atlas/big_02.png", 128, 80, page);
    folder.write("data/atlas/big.map", "pages=2\nformat=png,png\ndata/big.png=10,20,100,50,2:4,6,8,2\n");
    folder.write("data/atlas/atlas_map.cfg", "big\n");
    atlases.loadAtlases(manager);
    HoAtlasTexture* sprite = manager.getAtlasTexture("data/big.png");
    manager.addRef(sprite);
    ASSERT_NE(sprite->graphic, nullptr);

    KGraphic target;
    // Large enough for the full 112 x 58 sprite, which is drawn at the origin at its own size, so
    // target coordinates equal image coordinates.
    ASSERT_TRUE(target.makeRenderTarget(128, 64));
    ASSERT_TRUE(target.beginRenderToTarget());
    const float sourceQuad[8] = {0, 0, 112, 0, 112, 58, 0, 58};
    const float quad[8] = {0, 0, 112, 0, 112, 58, 0, 58};
    HoQuadBatch::instance().setBatchTexture(sprite, 0);
    sprite->drawBatched(sourceQuad, quad);
    // The batch must be flushed while the target is still bound, or the quad would be drawn
    // elsewhere.
    HoQuadBatch::instance().flushBatch();
    target.endRenderToTarget();
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(target.readPixels(pixels));
    auto lit = [&](int x, int y) { return pixels[size_t(y * 128 + x)] == 0xFFFFFFFFu; };
    // Inset 4 on the left, 8 on the right, 6 at the top, 2 at the bottom.
    EXPECT_FALSE(lit(3, 30));
    // The visible part starts at the left inset and is 100 wide, so columns 4 to 103 are lit and
    // 104 is the first dark one. Likewise the rows run from 6 to 6 + 50 - 1 = 55.
    EXPECT_TRUE(lit(4, 30));
    EXPECT_TRUE(lit(103, 30));
    EXPECT_FALSE(lit(104, 30));
    EXPECT_FALSE(lit(50, 5));
    EXPECT_TRUE(lit(50, 6));
    EXPECT_TRUE(lit(50, 55));
    EXPECT_FALSE(lit(50, 56));
    manager.release(sprite);
}

TEST_F(AtlasFrame, forcedFilesAndMissingSprites) {
    writeKeyFiles(folder, 7);
    // An entry in this configuration makes the image come from its own file even though an atlas
    // holds it.
    folder.write("data/textures.cfg", "data/items/key.png=1\n");
    atlases.loadAtlases(manager);
    HoConfiguration* forced = manager.getConfiguration("data/textures.cfg", true);
    EXPECT_EQ(atlases.getTexture(manager, "data/items/key.png", true, true, forced)->typeId, kResourceTexture);
    // Either flag set to false is enough to get the file texture; only with both true and no
    // forced entry does the atlas sprite come back.
    EXPECT_EQ(atlases.getTexture(manager, "data/items/key.png", true, false, nullptr)->typeId, kResourceTexture);
    EXPECT_EQ(atlases.getTexture(manager, "data/items/key.png", false, true, nullptr)->typeId, kResourceTexture);
    EXPECT_EQ(atlases.getTexture(manager, "data/items/key.png", true, true, nullptr)->typeId, kResourceAtlasTexture);

    // A sprite name in no atlas stays empty; the page texture of a known one loads once.
    HoAtlasTexture* unknown = manager.getAtlasTexture("data/items/none.png");
    manager.addRef(unknown);
    EXPECT_EQ(unknown->graphic, nullptr);
    HoTexture* page = atlases.atlases()[0]->pages[0];
    HoAtlasTexture* sprite = manager.getAtlasTexture("data/items/key.png");
    manager.addRef(sprite);
    // The sprite holds one reference on its page, which loads it, and uses the page's graphic
    // instead of a copy. Releasing the sprite gives that reference back, and the page, now without
    // users, drops its graphic.
    EXPECT_EQ(page->useCount, 1);
    EXPECT_EQ(sprite->graphic, page->graphic);
    manager.release(sprite);
    EXPECT_EQ(page->useCount, 0);
    EXPECT_EQ(page->graphic, nullptr);
    manager.release(unknown);
    manager.release(forced);
}

TEST_F(AtlasFrame, archiveSwitchShowsTheOtherArchivesPixels) {
    // SD and HD archives, each with the image file and the atlas in its own shade.
    testsupport::TempDir sd, hd;
    // Both archives are built from the same file names and differ only in the shade. The staging
    // folder lasts for one round, which is enough because its content is zipped within it.
    for (auto [dir, shade] : {std::pair{&sd, 40}, std::pair{&hd, 200}}) {
        testsupport::GameFolder staging;
        writeKeyFiles(staging, shade);
        writePng(staging, "data/unused.png", 2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu));
        ASSERT_TRUE(testsupport::zipFolder(staging.path(), dir->path() / "data.zip"));
    }
    // The fixture's folder is left empty here, so the images can come only from the archive.
    KResource::setBaseFolder(folder.path().string());
    ASSERT_EQ(KResource::addArchive((sd.path() / "data.zip").string()), KResource::kOk);
    atlases.loadAtlases(manager);
    HoTexture* own = atlases.getTexture(manager, "data/items/key.png", false, true, nullptr);
    HoTexture* sprite = atlases.getTexture(manager, "data/items/key.png", true, true, nullptr);
    HoTexture* unused = manager.getTexture("data/unused.png", true);
    manager.addRef(own);
    manager.addRef(sprite);
    const float source[4] = {0, 0, kFullW, kFullH};
    // Row 6, column 5 lies inside the visible part, columns 2 to 12 and rows 1 to 9. Its blue byte
    // is the shade: 40 for SD, 200 for HD.
    const int probe = (1 + 5) * kSize + 5; // a visible pixel of both drawings below
    EXPECT_EQ(draw(own, source, 0, 0, kFullW, kFullH)[probe] & 0xFF, 40u);
    EXPECT_EQ(draw(sprite, source, 0, 0, kFullW, kFullH)[probe] & 0xFF, 40u);

    // The callback exchanges the archives in the middle of the switch. Textures in use are loaded
    // anew behind the same pointers, so `own` and `sprite` are drawn below without being fetched
    // again.
    atlases.switchArchives(manager, true, [&] {
        KResource::dropArchives();
        KResource::addArchive((hd.path() / "data.zip").string());
    });
    EXPECT_EQ(draw(own, source, 0, 0, kFullW, kFullH)[probe] & 0xFF, 200u);
    EXPECT_EQ(draw(sprite, source, 0, 0, kFullW, kFullH)[probe] & 0xFF, 200u);
    EXPECT_EQ(unused->graphic, nullptr); // never referenced, never loaded
    manager.release(sprite);
    manager.release(own);
}

TEST_F(AtlasFrame, damagedImageFilesLeaveTexturesEmpty) {
    // The explicit length 24 keeps the zero bytes of the header, at which the literal would
    // otherwise end.
    folder.write("data/bad.bid", std::string("BID\0\0\0\0\x10\0\0\0\x10\0\0\0\4\0\0\0\0\4\0\0\1", 24) + "short");
    folder.write("data/bad.png", "\x89PNG garbage");
    for (const char* name : {"data/bad.bid", "data/bad.png", "data/missing.png"}) {
        HoTexture* texture = manager.getTexture(name, true);
        // Loading fails here without an error for the caller: the texture stays valid with no
        // graphic and width 0, and its reference is released as usual.
        manager.addRef(texture);
        EXPECT_EQ(texture->graphic, nullptr) << name;
        EXPECT_EQ(texture->width, 0.f);
        manager.release(texture);
    }
}

TEST_F(AtlasFrame, packedAtlasesDrawLikeTheirSourceImages) {
    // Three images: trimmed margins, none, and nothing visible at all; small pages force two.
    std::vector<uint32_t> a(20 * 14, 0), b(12 * 12), c(5 * 5, 0);
    for (int y = 3; y < 12; ++y)
        for (int x = 2; x < 17; ++x)
            a[size_t(y * 20 + x)] = visiblePixel(x, y, 9);
    for (int i = 0; i < 144; ++i)
        b[size_t(i)] = visiblePixel(i % 12, i / 12, 99);
    writePng(folder, "data/items/a.png", 20, 14, a);
    writePng(folder, "data/items/sub/b.png", 12, 12, b);
    writePng(folder, "data/items/c.png", 5, 5, c);
    // Runs the packing tool as a separate program: page size 20, the test folder, the atlas name
    // and the image folder, whose subfolder is to be included.
    const std::string tool = testsupport::toolPath("atlas") + " --size 20 '" +
                             folder.path().string() + "' items data/items";
    ASSERT_TRUE(testsupport::run(tool));
    ASSERT_TRUE(testsupport::run(tool)); // again: the atlas is listed once
    EXPECT_EQ(testsupport::loadData("data/atlas/atlas_map.cfg"), "items\n");
    const std::string map = testsupport::loadData("data/atlas/items.map");
    EXPECT_NE(map.find("data/items/a.png="), std::string::npos) << map;
    EXPECT_NE(map.find("pages=2"), std::string::npos) << map;

    atlases.loadAtlases(manager);
    // The fully transparent c.png must still be found as an atlas sprite with its full size of 5 x
    // 5, although it has nothing to show.
    expectSpritesDrawLikeTheirFiles({"data/items/a.png", "data/items/sub/b.png", "data/items/c.png"});
}

TEST_F(AtlasFrame, demoAtlasMatchesItsPictures) {
    // Reads the pictures and the atlas from the source tree, so this fails when one of them is
    // changed without packing again.
    KResource::setBaseFolder(testsupport::sourceDir().string());
    atlases.loadAtlases(manager);
    expectSpritesDrawLikeTheirFiles({"data/items/coin.png", "data/items/gem.png", "data/items/key.png", "data/items/scroll.png"});
}

TEST_F(AtlasFrame, consecutiveSpritesOfOnePageShareOneDrawCall) {
    KResource::setBaseFolder(testsupport::sourceDir().string());
    atlases.loadAtlases(manager);
    std::vector<HoTexture*> sprites;
    for (const char* name : {"data/items/coin.png", "data/items/gem.png", "data/items/key.png", "data/items/scroll.png"}) {
        sprites.push_back(atlases.getTexture(manager, name, true, true, nullptr));
        manager.addRef(sprites.back());
    }
    HoTexture* own = manager.getTexture("data/items/key.png", true);
    manager.addRef(own);
    // Work still pending from before must be counted before the starting value is taken.
    KRenderer::flush();
    const uint64_t before = KRenderer::getDrawCallCount();
    auto drawAll = [&](int blendMode) {
        for (HoTexture* sprite : sprites) {
            const float source[8] = {0, 0, sprite->width, 0, sprite->width, sprite->height, 0, sprite->height};
            const float quad[8] = {0, 0, 16, 0, 16, 16, 0, 16};
            // Set anew for each sprite: the textures are different objects but share the graphic
            // of their page, and this is what lets the batch continue.
            HoQuadBatch::instance().setBatchTexture(sprite, blendMode);
            sprite->drawBatched(source, quad);
        }
    };
    drawAll(0);
    HoQuadBatch::instance().flushBatch();
    // The batch hands its quads to the renderer, which may hold them as well; both are flushed, in
    // this order, before the counter is read.
    KRenderer::flush();
    EXPECT_EQ(KRenderer::getDrawCallCount() - before, 1u);
    // Another graphic or another blend mode in between starts a new batch.
    drawAll(0);
    const float pixel[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    HoQuadBatch::instance().setBatchTexture(own, 0);
    own->drawBatched(pixel, pixel);
    // Since the starting value there have been four calls: the first group alone, the group before
    // `own`, `own` itself, and this group with blend mode 2.
    drawAll(2);
    HoQuadBatch::instance().flushBatch();
    KRenderer::flush();
    EXPECT_EQ(KRenderer::getDrawCallCount() - before, 4u);
    for (HoTexture* sprite : sprites)
        manager.release(sprite);
    manager.release(own);
}

TEST_F(AtlasFrame, texturesLoadedOnAnotherThreadDrawOnTheMainThread) {
    writeKeyFiles(folder, 77);
    atlases.loadAtlases(manager);
    HoTexture* own = manager.getTexture("data/items/key.png", true);
    HoTexture* sprite = atlases.getTexture(manager, "data/items/key.png", true, true, nullptr);
    std::thread loader([&] {
        // The first reference loads the image, so decoding happens on this thread; the sprite
        // brings its page along.
        manager.addRef(own);
        manager.addRef(sprite);
    });
    // The main thread touches the textures only after the loader has ended, so the test covers
    // loading elsewhere and not simultaneous use.
    loader.join();
    ASSERT_NE(own->graphic, nullptr);
    EXPECT_EQ(own->width, float(kFullW));
    const float source[4] = {0, 0, kFullW, kFullH};
    const int probe = (1 + 5) * kSize + 5;
    EXPECT_EQ(draw(own, source, 0, 0, kFullW, kFullH)[probe] & 0xFF, 77u);
    EXPECT_EQ(draw(sprite, source, 0, 0, kFullW, kFullH)[probe] & 0xFF, 77u);
    manager.release(sprite);
    manager.release(own);
}
