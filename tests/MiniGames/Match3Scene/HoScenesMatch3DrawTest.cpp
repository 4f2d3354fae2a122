#include "Match3BoardFixture.h"
#include "MiniGameFixture.h"

#include "Core/Graphics/HoQuadBatch.h"
#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "support/RenderTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
const uint32_t kColours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

// Three kinds of one colour each (pictures "p0".."p2", 10 x 10) on a board the test lays out.
class Match3Draw : public ::testing::Test {
protected:
    void start(const std::vector<std::string>& rows, float angle, float scale) {
        std::string scene;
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
        for (int kind = 0; kind < 3; ++kind) {
            ESceneElement* picture = board->findElement(("p" + std::to_string(kind)).c_str());
            picture->setVisible(false, 0, false, nullptr);
            properties->setKindBackground(kind, picture);
        }
        properties->table->angle.setNumber(angle);
        properties->table->sx.setNumber(scale);
        properties->table->sy.setNumber(scale);
        properties->publish();
        board->loadResources();
        board->tick();
        ASSERT_TRUE(board->built());
    }
    // The scene drawn at alpha into a black frame.
    std::vector<uint32_t> draw(float alpha) {
        KGraphic target;
        EXPECT_TRUE(target.makeRenderTarget(kWidth, kHeight));
        EXPECT_TRUE(target.beginRenderToTarget());
        KRenderer::setClearColor(0, 0, 0, 1);
        KRenderer::clear();
        board->render(alpha);
        HoQuadBatch::instance().flushBatch();
        KRenderer::flush();
        target.endRenderToTarget();
        std::vector<uint32_t> pixels;
        target.readPixels(pixels);
        return pixels;
    }
    static uint32_t at(const std::vector<uint32_t>& pixels, float x, float y) {
        return pixels[size_t(std::lround(y)) * kWidth + size_t(std::lround(x))];
    }

    MiniGameFixture game;
    HoScenesMatch3* board = nullptr;
    std::unique_ptr<Match3Properties> properties;
};

} // namespace

TEST_F(Match3Draw, FiguresShowTheirKindsWhereTheBoardPlacesThemAndFadeWithTheScene) {
    start({"012", "120", "201"}, 30, 1.5f);
    const std::vector<uint32_t> full = draw(1);
    const std::vector<uint32_t> half = draw(0.5f);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            Match3Figure& figure = *board->cellAt(column, row)->figure;
            const uint32_t colour = kColours[int(figure.kindIndex)];
            EXPECT_TRUE(pixelNear(at(full, figure.screenX, figure.screenY), colour, 2)) << column << ", " << row;
            const uint32_t halfColour = 0xFF000000u | ((colour & 0xFEFEFEu) >> 1);
            EXPECT_TRUE(pixelNear(at(half, figure.screenX, figure.screenY), halfColour, 2)) << column << ", " << row;
        }
}

TEST_F(Match3Draw, ASelectedFigureGrownPastItsCellCoversItsNeighboursEdge) {
    start({"012", "120", "201"}, 0, 1.5f);
    Match3Figure& selected = *board->cellAt(1, 1)->figure; // kind 2, blue; left of it kind 1, green
    selected.layer = 2;
    selected.scaleX = selected.scaleY = 1.2f;
    const std::vector<uint32_t> pixels = draw(1);
    // Figures are 15 pixels wide in 15-pixel cells: grown, the middle one reaches 1.5 pixels
    // into each neighbour.
    board->placeOnScreen(selected);
    EXPECT_TRUE(pixelNear(at(pixels, selected.screenX - 8, selected.screenY), kColours[2], 2));
    const Match3Figure& left = *board->cellAt(0, 1)->figure;
    EXPECT_TRUE(pixelNear(at(pixels, left.screenX, left.screenY), kColours[1], 2));
}

TEST_F(Match3Draw, FiguresOfOnePictureCostOneDrawCallAndAnOverlayEndsAfterItsDuration) {
    std::vector<std::string> rows(7, "0000000");
    start(rows, 0, 1);
    draw(1); // pictures uploaded
    const uint64_t before = KRenderer::getDrawCallCount();
    KGraphic target;
    ASSERT_TRUE(target.makeRenderTarget(kWidth, kHeight));
    ASSERT_TRUE(target.beginRenderToTarget());
    board->drawFigures();
    HoQuadBatch::instance().flushBatch();
    KRenderer::flush();
    target.endRenderToTarget();
    EXPECT_EQ(KRenderer::getDrawCallCount() - before, 1u);

    Match3Figure& figure = *board->cellAt(3, 3)->figure;
    board->showOverlay(figure, 1, 20);
    int shown = 0; // draws after which the overlay still shows: it was drawn in them
    for (int frame = 0; frame < 30; ++frame) {
        board->drawFigures();
        shown += figure.overlay.visible ? 1 : 0;
    }
    HoQuadBatch::instance().flushBatch();
    EXPECT_EQ(shown, 20);
}
