/*
 * Draws the item list into an off-screen picture and checks its pixels, first with all items
 * unfound, then with one struck out. SetUp prepares what the list draws with, a font and the hud's
 * line picture, and starts the search. draw() returns the picture and count() tells how many
 * near-grey pixels of a given brightness a rectangle holds. Positions come from the items
 * themselves, so the checks follow the layout.
 */
#include "HoSearchFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/Text/HoFontList.h"
#include "Game/Content/HoContent.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Images/KPngWriter.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "support/RenderTest.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Five objects labelled by their names ("a" .. "e"), listed around (160, 120) in 60 x 30 cells;
// the hud's strike-out line is a white 8 x 4 picture.
class ListDrawTest : public HoSearchFixture {
protected:
    void SetUp() override {
        RenderTest::window(); // a GL context for font pages and pictures
        std::string steps;
        // All five objects share one spot, which does no harm as only their labels are drawn.
        for (const char* name : {"ho_a", "ho_b", "ho_c", "ho_d", "ho_e"})
            steps += std::string("O ") + name + "\nW 20\nH 20\nX 1\nK 0 50\nY 1\nK 0 50\n";
        const std::vector<uint32_t> white(8 * 4, 0xffffffffu);
        // The folder and the picture must exist before the hud scene that names line.png loads its
        // resources.
        std::filesystem::create_directories(fixture.folder() / "data/c/scenes/hud");
        ASSERT_TRUE(KPngWriter::writeFile((fixture.folder() / "data/c/scenes/hud/line.png").string(), 8, 4,
                                          white.data()));
        start({{"ho_steps", steps}, {"hud", "O ho_strikeout:line.png\nI line.png\nW 8\nH 4\n"}},
              "hud.inventory_ho.x=160\nhud.inventory_ho.y=120\nhud.inventory_ho.w=60\nhud.inventory_ho.h=30\n"
              "hud.ho.found_alpha=0.5\n");
        HoEngine& engine = *HoEngine::instance();
        engine.useFont(1, false);
        engine.fonts->generate(2, false);
        engine.useFont(1, true);
        content->scenes().findScene(HoEngine::intern("hud"))->loadResources();
        setNumber("#e_override_ho_pick", 3, "ho_steps");
        call("ho_do_init", "ho_steps");
    }

    std::vector<uint32_t> draw() {
        KGraphic target;
        // EXPECT, not ASSERT: a fatal assertion needs a function that returns void.
        EXPECT_TRUE(target.makeRenderTarget(kWidth, kHeight));
        EXPECT_TRUE(target.beginRenderToTarget());
        KRenderer::setClearColor(0, 0, 0, 1);
        KRenderer::clear();
        search("ho_steps").drawItemList();
        // Whatever is still queued must be drawn while the target is bound, or it would be missing
        // from the pixels read below.
        KRenderer::flush();
        target.endRenderToTarget();
        std::vector<uint32_t> pixels;
        target.readPixels(pixels);
        return pixels;
    }

    // Pixels in the rectangle whose channels all lie in [low, high] and differ by at most 12.
    static int count(const std::vector<uint32_t>& pixels, int x1, int y1, int x2, int y2, int low, int high) {
        int found = 0;
        // The far edges are exclusive and the rectangle is clipped to the picture. One wholly
        // outside counts 0, so an expected 0 proves something only for a rectangle inside.
        for (int y = std::max(0, y1); y < std::min(kHeight, y2); ++y)
            for (int x = std::max(0, x1); x < std::min(kWidth, x2); ++x) {
                const uint32_t p = pixels[size_t(y) * kWidth + size_t(x)];
                const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
                if (r >= low && r <= high && std::abs(r - g) <= 12 && std::abs(r - b) <= 12)
                    ++found;
            }
        return found;
    }
};

TEST_F(ListDrawTest, LabelsSitInTheirCellsAndAFoundOneShowsGreyUnderItsLine) {
    HoSceneHo& scene = search("ho_steps");
    ASSERT_NE(HoEngine::instance()->getFont(1), nullptr);
    ticks(3, "ho_steps"); // the finish check shows the labels of items still to find
    std::vector<uint32_t> pixels = draw();
    for (const auto& item : scene.itemList()) {
        const int x = int(item->x), y = int(item->y);
        EXPECT_GT(count(pixels, x - 30, y - 15, x + 30, y + 25, 200, 255), 0) << item->name << " at " << x << "," << y;
    }

    // Holds the item itself, since its place in the list may change once it is struck out.
    HoSceneHOItem* found = scene.itemList()[0].get();
    pickAll(found);
    ASSERT_GT(ticksUntilStruckOut(found, 1000, "ho_steps"), 0);
    pixels = draw();
    const ESceneElement* object = found->elements[0];
    const float width = found->labelWidth;
    const int left = int(std::round(found->x - width * 0.5f)), top = int(found->y - 10);
    // A label 40 wide gives a line of 60. The check below then looks at 58 columns by 4 rows, 232
    // pixels, and wants more than 174 of them white, which leaves room for soft edges.
    const int line = int(width + 20);
    // The line: white from the label's left edge, as long as the label and 20 more.
    EXPECT_GT(count(pixels, left + 1, top, left + line - 1, top + 4, 240, 255), (line - 2) * 3);
    // Starts 2 pixels past the line's end to allow for rounding.
    EXPECT_EQ(count(pixels, left + line + 2, top, left + line + 10, top + 4, 240, 255), 0);
    // The label below it in grey only.
    EXPECT_GT(count(pixels, left, top + 5, left + int(width) + 1, top + 30, 100, 150), 0);
    // With found_alpha 0.5, white on black comes out near 128, inside 100 to 150; a label still
    // drawn at full strength would show up here.
    EXPECT_EQ(count(pixels, left, top + 5, left + int(width) + 1, top + 30, 200, 255), 0);
    // The object's strikeWidth reads -1 although the line is in the picture, so it can't serve to
    // tell whether an item is struck out.
    EXPECT_EQ(object->hoInfo->strikeWidth, -1);
}

} // namespace
