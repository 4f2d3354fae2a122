/*
 * Draws match-3 boards into a 320 x 240 frame and compares single pixels with the colours of the
 * kinds. start() writes the pictures and the scene, describes the board through Match3Properties
 * and ticks once to build it; tests that then change kinds or cell types call rebuild(). A
 * figure's screen position is refreshed by drawing, so tests draw first and then sample at screenX
 * and screenY. Animation and beams follow the content clock, which tests advance by hand.
 */
#include "Match3BoardFixture.h"
#include "MiniGameFixture.h"

#include "Core/Graphics/HoQuadBatch.h"
#include "Game/Content/HoContent.h"
#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Images/KPngWriter.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "support/RenderTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
const uint32_t kColours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

// Three kinds of one colour each (pictures "p0".."p2", 10 x 10) on a board the test lays out;
// the scene file may hold more elements.
class Match3Draw : public ::testing::Test {
protected:
    // Files the scene names must be written before this call, because the set is loaded here. Each
    // character of a row is a kind, '0' being kind 0.
    void start(const std::vector<std::string>& rows, float angle, float scale, std::string scene = "") {
        for (int kind = 0; kind < 3; ++kind) {
            const std::string name = "p" + std::to_string(kind);
            game.writePicture("match3_t", name + ".png", 8, 8, kColours[kind]);
            scene += "O " + name + ":" + name + ".png\nI " + name + ".png\nW 10\nH 10\n";
        }
        game.writeScene("match3_t", scene, "");
        game.start({"match3_t"});
        board = &game.sceneAs<HoScenesMatch3>("match3_t");
        properties = std::make_unique<Match3Properties>(*board, int(rows[0].size()), int(rows.size()));
        properties->addPlainKinds(3);
        std::vector<int> kinds;
        for (const std::string& row : rows)
            for (char c : row)
                kinds.push_back(c - '0');
        properties->setFields(kinds);
        kinds_ = kinds;
        for (int kind = 0; kind < 3; ++kind) {
            ESceneElement* picture = board->findElement(("p" + std::to_string(kind)).c_str());
            // The element only lends its picture to the kind. Left visible, it would also be drawn
            // by itself in the frame the tests sample.
            picture->setVisible(false, 0, false, nullptr);
            properties->setKindBackground(kind, picture);
        }
        properties->table->angle.setNumber(angle);
        properties->table->sx.setNumber(scale);
        properties->table->sy.setNumber(scale);
        // The order matters: the properties are published first, then the resources loaded, and
        // the tick builds the board from both.
        properties->publish();
        board->loadResources();
        board->tick();
        ASSERT_TRUE(board->built());
    }
    // Builds again after the test changed kinds or properties; types: the cells', row by row.
    void rebuild(const std::vector<uint32_t>& types = {}) {
        // Uses the layout given to start() again, so a test changes what a kind looks like or what
        // a cell is, not where the kinds lie.
        properties->setFields(kinds_, types);
        properties->publish();
        board->loadResources();
        board->reset(nullptr);
        board->tick();
        ASSERT_TRUE(board->built());
    }
    void writePixels(const std::string& file, int width, int height, const std::vector<uint32_t>& pixels) {
        const std::filesystem::path folder = game.base.folder() / "data/c/scenes/match3_t";
        // Tests call this before start() has written the scene, so the folder may not exist yet.
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(KPngWriter::writeFile((folder / file).string(), width, height, pixels.data()));
    }
    // Pressed with the pointer, as the player selects it.
    void select(const Match3Figure& figure) {
        // Needs a figure that has been drawn or placed before, since the pointer goes to its last
        // screen position.
        game.pointTo(figure.screenX, figure.screenY);
        game.hold(true);
        // The tick must run while the button is held; it is what turns the press into a selection.
        game.ticks(*board, 1);
        game.hold(false);
        ASSERT_EQ(board->firstSelected(), &figure);
    }
    // The scene drawn at alpha into a black frame.
    std::vector<uint32_t> draw(float alpha) { return MiniGameFixture::drawFrame(*board, kWidth, kHeight, alpha); }
    // Rounds to the nearest pixel of a frame stored row by row. The point has to lie inside the
    // frame.
    static uint32_t at(const std::vector<uint32_t>& pixels, float x, float y) {
        return pixels[size_t(std::lround(y)) * kWidth + size_t(std::lround(x))];
    }

    MiniGameFixture game;
    HoScenesMatch3* board = nullptr;
    std::unique_ptr<Match3Properties> properties;
    std::vector<int> kinds_;
};

} // namespace

TEST_F(Match3Draw, FiguresShowTheirKindsWhereTheBoardPlacesThemFadeWithTheSceneAndHideWithTheTable) {
    // Each row and each column holds all three kinds, so no line of equal figures exists that
    // could be removed before the drawing.
    start({"012", "120", "201"}, 30, 1.5f);
    const std::vector<uint32_t> full = draw(1);
    const std::vector<uint32_t> half = draw(0.5f);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            Match3Figure& figure = *board->cellAt(column, row)->figure;
            const uint32_t colour = kColours[int(figure.kindIndex)];
            EXPECT_TRUE(pixelNear(at(full, figure.screenX, figure.screenY), colour, 2)) << column << ", " << row;
            // Half of each channel over black. The mask clears the lowest bit of each channel so
            // that the shift cannot carry it into the next one: 0xFF0000 becomes 0xFE0000 and then
            // 0x7F0000.
            const uint32_t halfColour = 0xFF000000u | ((colour & 0xFEFEFEu) >> 1);
            EXPECT_TRUE(pixelNear(at(half, figure.screenX, figure.screenY), halfColour, 2)) << column << ", " << row;
        }
    // A hidden table hides its board: nothing of a figure shows.
    properties->table->setVisible(false, 0, false, nullptr);
    const std::vector<uint32_t> hidden = draw(1);
    const Match3Figure& first = *board->cellAt(0, 0)->figure;
    EXPECT_EQ(at(hidden, first.screenX, first.screenY), 0xFF000000u);
}

TEST_F(Match3Draw, ASelectedFigureGrownPastItsCellCoversItsNeighboursEdge) {
    start({"012", "120", "201"}, 0, 1.5f);
    Match3Figure& selected = *board->cellAt(1, 1)->figure; // kind 2, blue; left of it kind 1, green
    // The higher layer is what lets the figure cover its neighbours whatever the order of the
    // cells.
    selected.layer = 2;
    selected.scaleX = selected.scaleY = 1.2f;
    const std::vector<uint32_t> pixels = draw(1);
    // Figures are 15 pixels wide in 15-pixel cells: grown, the middle one reaches 1.5 pixels
    // into each neighbour.
    board->placeOnScreen(selected);
    // Grown to 18 pixels, the figure reaches 9 from its centre, while its cell ends at 7.5. A
    // point 8 to the left is therefore inside the green neighbour's cell but must be blue.
    EXPECT_TRUE(pixelNear(at(pixels, selected.screenX - 8, selected.screenY), kColours[2], 2));
    const Match3Figure& left = *board->cellAt(0, 1)->figure;
    EXPECT_TRUE(pixelNear(at(pixels, left.screenX, left.screenY), kColours[1], 2));
}

TEST_F(Match3Draw, FiguresOfOnePictureCostOneDrawCallAndAnOverlayEndsAfterItsDuration) {
    // 49 figures of one kind, so all of them need the same picture.
    std::vector<std::string> rows(7, "0000000");
    start(rows, 0, 1);
    draw(1); // pictures uploaded
    const uint64_t before = KRenderer::getDrawCallCount();
    KGraphic target;
    ASSERT_TRUE(target.makeRenderTarget(kWidth, kHeight));
    ASSERT_TRUE(target.beginRenderToTarget());
    // Called directly and not through draw(), so that nothing else in the scene adds to the count.
    board->drawFigures();
    // Quads wait in the batch and then in the renderer. Both are flushed before the counter is
    // read, or the call would not be counted yet.
    HoQuadBatch::instance().flushBatch();
    KRenderer::flush();
    target.endRenderToTarget();
    EXPECT_EQ(KRenderer::getDrawCallCount() - before, 1u);

    Match3Figure& figure = *board->cellAt(3, 3)->figure;
    board->showOverlay(figure, 1, 20);
    int shown = 0; // draws after which the overlay still shows: it was drawn in them
    // No tick runs in this loop, so the duration of 20 is counted in drawings; the 21st finds it
    // used up and hides the overlay.
    for (int frame = 0; frame < 30; ++frame) {
        board->drawFigures();
        shown += figure.overlay.visible ? 1 : 0;
    }
    // Sends off the quads of these 30 drawings, so none stay queued for a later one.
    HoQuadBatch::instance().flushBatch();
    EXPECT_EQ(shown, 20);
}

// A 2 x 2 sheet of four colours at 4 frames a second as kind 0's picture.
TEST_F(Match3Draw, ASelectedSheetRunsByTheContentClockAndShowsItsFirstFrameWhenLetGo) {
    const uint32_t frames[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    std::vector<uint32_t> sheet(16 * 16);
    // Four 8 x 8 quarters in reading order: x 0, y 8 gives 1 * 2 + 0 = 2, the blue frame.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            sheet[size_t(y * 16 + x)] = frames[(y / 8) * 2 + x / 8];
    writePixels("sheet.png", 16, 16, sheet);
    start({"120", "201", "012"}, 0, 1, "O sheet:sheet.png\nI sheet.png\nW 10\nH 10\nf 4\nw 8\nh 8\n");
    ESceneElement* picture = board->findElement("sheet");
    picture->setVisible(false, 0, false, nullptr);
    properties->setKindBackground(0, picture);
    // The kind got its new picture after start() had built the board, so the board is built again
    // to take it.
    rebuild();
    Match3Figure& figure = *board->cellAt(2, 0)->figure; // kind 0
    ASSERT_EQ(figure.kindIndex, 0);
    auto shown = [&] {
        const std::vector<uint32_t> pixels = draw(1); // places the figure
        return at(pixels, figure.screenX, figure.screenY);
    };

    EXPECT_TRUE(pixelNear(shown(), frames[0], 2)); // not selected: the clock does not move it
    // 600 ms would be more than two frames of 250 ms if the sheet were running.
    game.content().tickState().advance(600);
    EXPECT_TRUE(pixelNear(shown(), frames[0], 2));

    select(figure);
    EXPECT_TRUE(pixelNear(shown(), frames[0], 2)); // the first drawing takes the time
    // One frame lasts 250 ms, so 249 ms still show the old frame and one more shows the next. Step
    // 4 wraps round to frame 0, and step 5 proves that the sheet goes on from there.
    for (int step = 1; step <= 5; ++step) {
        game.content().tickState().advance(249);
        EXPECT_TRUE(pixelNear(shown(), frames[(step - 1) % 4], 2)) << "249 ms into step " << step;
        game.content().tickState().advance(1);
        EXPECT_TRUE(pixelNear(shown(), frames[step % 4], 2)) << "step " << step;
    }
    // The loop ended on frame 1, so seeing frame 0 now comes from letting go and not from the
    // sheet's own round.
    board->clearSelection();
    EXPECT_TRUE(pixelNear(shown(), frames[0], 2));
}

// A thunderbolt ('3') at (3, 1) of 7 x 7 with a wall ('#') at (3, 5): its beams (white) are
// drawn for 200 ms of the content clock and stop at the wall.
TEST_F(Match3Draw, ThunderboltBeamsShowFor200msAndStopAtTheWall) {
    writePixels("beam.png", 4, 10, std::vector<uint32_t>(40, 0xFFFFFFFFu));
    start({"0120120", "1203201", "2012012", "0120120", "1201201", "201#012", "0120120"}, 0, 1,
          "O beam:beam.png\nI beam.png\nW 4\nH 10\n");
    ESceneElement* picture = board->findElement("beam");
    picture->setVisible(false, 0, false, nullptr);
    // Added after the three plain kinds, this one gets index 3, which is the '3' in the layout.
    // The beam's kind comes next and stands in no cell; it only supplies the picture that
    // effectThunderbolt names.
    const int bolt = properties->addKind(9, kFigureThunderbolt, 0);
    properties->setKindBackground(bolt, board->findElement("p0"));
    const int beam = properties->addKind(10, 0, 0);
    properties->setKindBackground(beam, picture);
    properties->setNumber("effectThunderbolt", float(beam));
    std::vector<uint32_t> types(49, 0);
    // Cell types run row by row like the kinds: column 3 of row 5 is index 38.
    types[5 * 7 + 3] = kCellWall;
    rebuild(types);
    ASSERT_TRUE(board->thunderboltImage());
    const Match3Cell& wall = *board->cellAt(3, 5);
    ASSERT_FALSE(wall.occupied);
    Match3Figure* figure = board->cellAt(3, 1)->figure;
    ASSERT_TRUE(figure->has(kFigureThunderbolt));
    const Match3Figure& below = *board->cellAt(3, 3)->figure;
    const Match3Figure& right = *board->cellAt(5, 1)->figure;
    board->destroyFigure(figure, false, 0);

    auto white = [&](const std::vector<uint32_t>& pixels, float x, float y) {
        return pixelNear(at(pixels, x, y), 0xFFFFFFFFu, 2);
    };
    // The first round draws at 0 ms and the second at 190. The 10 ms added after the loop bring
    // the total to exactly 200, when the beams must be gone.
    for (int elapsed : {0, 190}) {
        game.content().tickState().advance(elapsed ? 190 : 0);
        const std::vector<uint32_t> pixels = draw(1);
        EXPECT_TRUE(white(pixels, below.screenX, below.screenY)) << elapsed << " ms";
        EXPECT_TRUE(white(pixels, right.screenX, right.screenY)) << elapsed << " ms";
        // Down the column, nothing white from the wall's cell to the board's edge.
        const float cell = below.screenBottom - below.screenTop;
        // From the centre of row 3, 1.5 cells down is the upper edge of the wall's row 5 and 3.5
        // cells down is the board's lower edge. One pixel is left out at either end.
        for (float y = below.screenY + 1.5f * cell + 1; y < below.screenY + 3.5f * cell - 1; y += 1)
            EXPECT_FALSE(white(pixels, below.screenX, y)) << "y " << y;
    }
    game.content().tickState().advance(10);
    const std::vector<uint32_t> after = draw(1);
    EXPECT_FALSE(white(after, below.screenX, below.screenY));
    EXPECT_FALSE(board->thunderboltImage()->main.visible);
}

// A figure whose picture is a particle element draws the effect's particles (white) around
// its place, not the picture.
TEST_F(Match3Draw, AParticlePictureDrawsItsParticlesAtTheFigure) {
    game.base.write("data/particles/glow.particles", "E 100\nC 2\nL 1 1\nS 4 8\nT 4 8\nX 6 6\nF 0 0\nO A 1\nI dot.png 1 1\n");
    const std::filesystem::path particles = game.base.folder() / "data/particles";
    std::filesystem::create_directories(particles);
    const std::vector<uint32_t> white(16, 0xFFFFFFFFu);
    ASSERT_TRUE(KPngWriter::writeFile((particles / "dot.png").string(), 4, 4, white.data()));
    // The element also has p0.png as its picture, so if the figure drew that instead of its
    // particles, its centre would be red.
    start({"120", "201", "012"}, 0, 1, "O glow:glow.particles\nI p0.png\nW 10\nH 10\n");
    ESceneElement* glow = board->findElement("glow");
    ASSERT_TRUE(glow && glow->particleSystem);
    glow->setVisible(false, 0, false, nullptr);
    // An effect with play at 0 emits nothing, so it is set before the board is built.
    glow->play.setNumber(1);
    properties->setKindBackground(0, glow);
    rebuild();
    Match3Figure& figure = *board->cellAt(2, 0)->figure; // kind 0
    // Gives the effect time to emit, since the check needs at least one live particle.
    for (int i = 0; i < 20; ++i)
        board->tick();
    ASSERT_TRUE(figure.main.particles);
    ASSERT_GT(figure.main.particles->liveCount(), 0);
    const std::vector<uint32_t> pixels = draw(1);
    int lit = 0;
    // Particles have no fixed place, so the 31 x 31 pixels around the figure are searched. The
    // wide tolerance accepts particles that are not fully white, and none of the three kinds'
    // colours comes near it.
    for (float y = figure.screenY - 15; y <= figure.screenY + 15; y += 1)
        for (float x = figure.screenX - 15; x <= figure.screenX + 15; x += 1)
            lit += pixelNear(at(pixels, x, y), 0xFFFFFFFFu, 60) ? 1 : 0;
    EXPECT_GT(lit, 0);
    EXPECT_FALSE(pixelNear(at(pixels, figure.screenX, figure.screenY), kColours[0], 2)); // not the picture
}
