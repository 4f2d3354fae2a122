#include "support/RenderTest.h"

#include "Core/Graphics/HoQuadBatch.h"
#include "MiniGames/Match3Engine/EElement.h"

using OutlineTest = RenderTest;
using NSMatch3::EElement;

// The debug outline fills the node's rectangle where the chain puts it, in the node's colour.
TEST_F(OutlineTest, fillsTheNodesRectangleInWorldSpace) {
    EElement board, cell;
    board.x = board.y = 32;
    board.scaleX = board.scaleY = 2;
    cell.x = -8;
    cell.width = cell.height = 8; // world 8..24 by 24..40
    cell.red = 1;
    cell.green = cell.blue = 0;
    board.addChild(&cell);

    cell.render(1);
    HoQuadBatch::instance().flushBatch();
    EXPECT_TRUE(pixelNear(pixel(16, 32), 0xFF000000, 2)) << "no outline flag, nothing drawn";

    cell.outline = true;
    cell.render(0.5f);
    HoQuadBatch::instance().flushBatch();
    EXPECT_TRUE(pixelNear(pixel(16, 32), 0xFF800000, 3));
    EXPECT_TRUE(pixelNear(pixel(28, 32), 0xFF000000, 2));
    EXPECT_TRUE(pixelNear(pixel(16, 44), 0xFF000000, 2));
}
