/*
 * Checks how atlas text becomes pages and regions, and how texture coordinates are worked out from
 * them. Two hand-written texts describe the same first page in an older and a newer key style, so
 * one set of expected numbers serves both. The later tests carry the parsed regions on into
 * attachment corners, feed the parser broken and random text, and load from disk with hooks that
 * stand in for texture creation and file reading. The hooks outlast the call that sets them, so
 * the test that installs them also puts the defaults back.
 */
#include "Platform/Spine/Atlas.h"
#include "Platform/Spine/Attachments.h"
#include "Platform/Spine/Hooks.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace spine;

namespace {

// Old-style keys (xy/size/orig/offset, rotate true) and newer ones (bounds/offsets, rotate 90).
const char* kOldStyle = "\npage.png\nsize: 100,50\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                        "plain\n  rotate: false\n  xy: 10, 20\n  size: 30, 10\n  orig: 34, 14\n  offset: 1, 3\n  index: -1\n"
                        "side\n  rotate: true\n  xy: 50, 0\n  size: 20, 10\n  orig: 20, 10\n  offset: 0, 0\n  index: 4\n";
// Describes the same first page as the old text, but with CRLF line ends, tab indents and a second
// page after a blank line. The one offsets line carries both offset and original size: 1, 3 and 34
// x 14.
const char* kNewStyle = "page.png\r\n\tsize: 100, 50\r\n\tpma: true\r\nplain\r\n\tbounds: 10, 20, 30, 10\r\n\toffsets: 1, 3, 34, 14\r\n"
                        "side\r\n\tbounds: 50, 0, 20, 10\r\n\trotate: 90\r\n\tindex: 4\r\n\r\nsecond.png\r\nsize: 8, 8\r\nlone\r\nbounds: 0,0,8,8\r\n";

// Here s and t are fractions of the original, untrimmed picture, counted from its top-left corner;
// u and v are the expected fractions of the page.
void expectUV(const AtlasRegion& r, float s, float t, float u, float v) {
    float gotU, gotV;
    r.pageUV(s, t, gotU, gotV);
    EXPECT_NEAR(gotU, u, 1e-5f) << r.name << " at " << s << "," << t;
    EXPECT_NEAR(gotV, v, 1e-5f) << r.name << " at " << s << "," << t;
}

} // namespace

TEST(SpineAtlas, readsOldAndNewKeysAlike) {
    for (const char* text : {kOldStyle, kNewStyle}) {
        std::string error;
        auto atlas = Atlas::parse(text, &error);
        ASSERT_TRUE(atlas) << error;
        ASSERT_GE(atlas->pages().size(), 1u);
        EXPECT_EQ(atlas->pages()[0]->name, "page.png");
        EXPECT_EQ(atlas->pages()[0]->width, 100);
        EXPECT_EQ(atlas->pages()[0]->height, 50);

        const AtlasRegion* plain = atlas->findRegion("plain");
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->width, 30);
        EXPECT_EQ(plain->originalWidth, 34);
        EXPECT_EQ(plain->originalHeight, 14);
        EXPECT_FLOAT_EQ(plain->offsetX, 1);
        EXPECT_FLOAT_EQ(plain->offsetY, 3);
        // Page fractions of the packed rectangle: the left edge is 10 / 100, the bottom edge (20 +
        // 10) / 50.
        EXPECT_FLOAT_EQ(plain->u, 0.1f);
        EXPECT_FLOAT_EQ(plain->v2, 0.6f);
        // The trimmed part starts 1 pixel in from the left of the original picture and 1 from
        // its top (14 - 3 - 10).
        expectUV(*plain, 1.0f / 34, 1.0f / 14, 0.1f, 0.4f);
        // The opposite corner of the trimmed part: 1 + 30 = 31 across and 1 + 10 = 11 down.
        expectUV(*plain, 31.0f / 34, 11.0f / 14, 0.4f, 0.6f);

        const AtlasRegion* side = atlas->findRegion("side");
        ASSERT_TRUE(side);
        // The old "true" and the new "90" must both end up as 90 degrees.
        EXPECT_EQ(side->degrees, 90);
        EXPECT_EQ(side->index, 4);
        // Turned a quarter counter-clockwise: it covers 10 x 20 page pixels; its top-left corner
        // lies at the rectangle's bottom-left, its top-right at the top-left.
        EXPECT_FLOAT_EQ(side->u2, 0.6f);
        // The size is given as for the upright picture, 20 x 10, so on the page the two swap:
        // right edge (50 + 10) / 100, bottom edge (0 + 20) / 50.
        EXPECT_FLOAT_EQ(side->v2, 0.4f);
        expectUV(*side, 0, 0, 0.5f, 0.4f);
        expectUV(*side, 1, 0, 0.5f, 0.0f);
        expectUV(*side, 1, 1, 0.6f, 0.0f);
    }
    auto twoPages = Atlas::parse(kNewStyle);
    ASSERT_EQ(twoPages->pages().size(), 2u);
    EXPECT_TRUE(twoPages->pages()[0]->premultipliedAlpha);
    // A region belongs to the page whose header came last before it.
    EXPECT_EQ(twoPages->findRegion("lone")->page, twoPages->pages()[1].get());
}

TEST(SpineAtlas, regionAttachmentCornersFollowTrimAndRotation) {
    auto atlas = Atlas::parse(kOldStyle);
    ASSERT_TRUE(atlas);
    RegionAttachment trimmed("plain");
    // The attachment only points at the region, so the atlas has to stay alive while the
    // attachment is used. update() comes after the fields are set because it derives the corners
    // from them.
    trimmed.region = atlas->findRegion("plain");
    trimmed.width = 34;
    trimmed.height = 14;
    trimmed.update();
    // Corners are left-bottom, left-top, right-top, right-bottom; the empty border is left out.
    const float* uv = trimmed.uvs();
    EXPECT_FLOAT_EQ(uv[0], 0.1f);
    EXPECT_FLOAT_EQ(uv[1], 0.6f);
    EXPECT_FLOAT_EQ(uv[4], 0.4f);
    EXPECT_FLOAT_EQ(uv[5], 0.4f);

    RegionAttachment turned("side");
    turned.region = atlas->findRegion("side");
    turned.update();
    uv = turned.uvs();
    // Left-top of the picture sits at the page rectangle's bottom-left.
    EXPECT_FLOAT_EQ(uv[2], 0.5f);
    EXPECT_FLOAT_EQ(uv[3], 0.4f);
}

TEST(SpineAtlas, refusesWhatIsNotAnAtlas) {
    const char* bad[] = {
        "",                                       // no page at all
        "size: 10,10\n",                           // a key where the page name belongs
        "p.png\nsize: ten,10\n",                   // not a number
        "p.png\nsize: 10\n",                       // too few values
        "p.png\nsize: 10,10\nr\nbounds: 1,2,3\n",  // too few values
        "p.png\nsize: 10,10\nr\nrotate: 45\n",     // not a quarter turn
        "p.png\nsize: 10,10\nr\nbounds: 0,0,-4,4\n", // negative size
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(Atlas::parse(text, &error)) << text;
        // A refusal has to give a reason as well as a null result.
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(SpineAtlas, survivesEveryCutAndGarbage) {
    std::string text = testsupport::readFile(testsupport::sourceDir() / "data/spine/flower/flower.atlas");
    ASSERT_FALSE(text.empty());
    // The results are ignored, since a cut may or may not leave a readable atlas; the parser only
    // has to return. The range includes both the empty text and the whole file.
    for (size_t n = 0; n <= text.size(); ++n)
        Atlas::parse(std::string_view(text).substr(0, n));
    std::string noise;
    uint32_t seed = 7;
    for (int i = 0; i < 4000; ++i) {
        // The unsigned arithmetic wraps around, and the fixed seed gives the same noise on each
        // run, so a failure can be repeated.
        seed = seed * 1103515245u + 12345u;
        noise.push_back(static_cast<char>("ab:,\n 0123456789-xyzrotate"[(seed >> 16) % 25]));
    }
    // Starting 97 characters further on each time puts different noise where the page name is
    // expected.
    for (size_t n = 0; n < noise.size(); n += 97)
        Atlas::parse(std::string_view(noise).substr(n));
    // The largest numbers an int holds stay numbers.
    EXPECT_TRUE(Atlas::parse("p.png\nsize: 10,10\nr\nbounds: 2147483647,2147483647,2147483647,2147483647\n"
                             "rotate: 90\n"));
}

TEST(SpineAtlas, pagesGetTexturesThroughTheHooks) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.path() / "kit.atlas", kNewStyle);
    std::vector<std::string> made;
    int disposed = 0;
    // Only the address matters: it is the mark that the create hook leaves on a page and the
    // dispose hook looks for.
    static int texture = 0;
    Hooks hooks;
    hooks.createPageTexture = [&](AtlasPage& page, const std::string& path) {
        made.push_back(path);
        page.rendererObject = &texture;
    };
    hooks.disposePageTexture = [&](AtlasPage& page) {
        EXPECT_EQ(page.rendererObject, &texture);
        ++disposed;
    };
    setHooks(hooks);
    {
        auto atlas = Atlas::createFromFile((dir.path() / "kit.atlas").string());
        ASSERT_TRUE(atlas);
        ASSERT_EQ(made.size(), 2u);
        // Page names are resolved against the folder of the atlas file, not the working directory.
        EXPECT_EQ(made[0], (dir.path() / "page.png").string());
        EXPECT_EQ(made[1], (dir.path() / "second.png").string());
        EXPECT_EQ(disposed, 0);

        std::string error;
        // A load that fails must name the file and must not ask for textures, so the count stays
        // at 2.
        EXPECT_FALSE(Atlas::createFromFile((dir.path() / "missing.atlas").string(), &error));
        EXPECT_NE(error.find("missing.atlas"), std::string::npos);
        EXPECT_EQ(made.size(), 2u);
    }
    // The atlas went out of scope with the block above, which hands both of its pages to the
    // dispose hook.
    EXPECT_EQ(disposed, 2);

    // A file hook replaces the disk.
    hooks.readFile = [](const std::string& path, std::string& contents) {
        contents = kOldStyle;
        return path == "virtual.atlas";
    };
    setHooks(hooks);
    EXPECT_TRUE(Atlas::createFromFile("virtual.atlas"));
    // The hook fills in contents here too, but its false result alone makes the load fail.
    EXPECT_FALSE(Atlas::createFromFile("other.atlas"));
    // The texture hooks hold references to this function's locals, so they must be gone before it
    // returns.
    setHooks(Hooks{});
}
