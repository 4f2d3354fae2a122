/*
 * Deals mahjong boards in a started game and checks their size, tile count, stacking, free rule,
 * solvability, shading and explode settings. Each test starts a game and calls reset, which deals,
 * before it looks at the board. Tiles move from the board's pool to its placed list as layers take
 * them, and takeOff removes them again. Tests that need an exact layout deal a small board, take
 * everything off and lay tiles by hand through placeNew.
 */
#include "MahjongFixture.h"

#include "Core/Base/Names/HoNames.h"
#include "MiniGames/Mahjong/EFigure.h"
#include "MiniGames/Mahjong/MahjongLayer.h"
#include "Platform/System/KRandom.h"
#include "Script/Language/HoScriptFunction.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Puts a fresh tile at (column, row) of layer; the layer it came to rest on, or -1.
int placeNew(MahjongBoard& board, MahjongLayer* layer, int column, int row) {
    // placeTile draws on the pool, so the new tile has to be there before the call. When the place
    // is refused the tile is still the last in the pool, and it is deleted here so that the next
    // call starts clean.
    board.tiles().pool.push_back(new EFigure());
    // Cells are numbered row by row: on 15 columns, column 2 of row 3 is cell 2 + 3 * 15 = 47.
    if (!layer->placeTile(column + row * board.columns())) {
        delete board.tiles().pool.back();
        board.tiles().pool.pop_back();
        return -1;
    }
    // The layer is read from the tile because it may have fallen below the layer that was asked
    // for.
    return board.tiles().placed.back()->layer->index;
}

} // namespace

TEST(MahjongDeal, ColumnAndRowCountsComeFromTheVariablesWithinTheirLimits) {
    // Columns are held to 1 to 20 and rows to at least 2, since a tile is two rows high. Without
    // variables both are 15, and a fraction is cut off: 7.9 rows give 7.
    const struct {
        const char* init;
        int columns, rows;
    } cases[] = {
        {"", 15, 15},
        {" set #e_cols_count 30\n set #e_rows_count 1\n", 20, 2},
        {" set #e_cols_count 0\n set #e_rows_count 7.9\n", 1, 7},
    };
    for (const auto& c : cases) {
        // The variables are set in the scene's init script, so each case needs a game of its own.
        MahjongFixture game;
        MahjongSetup setup;
        setup.init = c.init;
        game.start(setup);
        game.mahjong().reset(0);
        EXPECT_EQ(game.board().columns(), c.columns) << c.init;
        EXPECT_EQ(game.board().rows(), c.rows) << c.init;
        // Every board still deals, and lays an even number of tiles.
        EXPECT_GE(game.board().tiles().placed.size(), 10u) << c.init;
        // Tiles are matched in pairs, so an odd one could never be cleared.
        EXPECT_EQ(game.board().tiles().placed.size() % 2, 0u) << c.init;
    }
}

TEST(MahjongDeal, SmallAndOddCountsRoundUpAndTheCentrePairComesFirst) {
    MahjongFixture game;
    game.start();
    game.mahjong().reset(1);
    MahjongBoard& board = game.board();
    // Fewer than 10 tiles are raised to 10, and an odd count goes up to the next even one, as 11
    // to 12.
    for (const auto& [count, laid] : std::vector<std::pair<int, size_t>>{{3, 10}, {11, 12}, {0, 12}, {72, 72}}) {
        board.deal(count, 3);
        EXPECT_EQ(board.tiles().placed.size(), laid) << count;
        EXPECT_TRUE(board.tiles().pool.empty());
        ASSERT_GE(board.tiles().placed.size(), 2u);
        const EFigure* first = board.tiles().placed[0];
        const EFigure* second = board.tiles().placed[1];
        EXPECT_EQ(first->layer->index, 0);
        EXPECT_EQ(second->layer->index, 1);
        for (const EFigure* tile : {first, second}) {
            // Column 7 and row 7 are the middle of 15 by 15 cells counted from 0; the two tiles
            // lie on the same cell, one on top of the other.
            EXPECT_EQ(tile->column(), 7);
            EXPECT_EQ(tile->row(), 7);
        }
    }
}

TEST(MahjongDeal, ATileFallsToTheFirstLayerHoldingATileUnderItsTopCell) {
    MahjongFixture game;
    game.start();
    game.mahjong().reset(1);
    MahjongBoard& board = game.board();
    board.deal(10, 3);
    // takeOff removes the tile from placed, so the loop works from the back until the list is
    // empty.
    while (!board.tiles().placed.empty())
        board.takeOff(board.tiles().placed.back(), false, -1);
    // Four layers, 0 to 3, leave room to fall. The top is asked for again each time because
    // addAbove changes it.
    while (board.top()->index < 3)
        board.top()->addAbove();
    MahjongLayer* top = board.top();
    EXPECT_EQ(placeNew(board, top, 2, 2), 0);
    EXPECT_EQ(placeNew(board, top, 2, 2), 1);
    // Only the cell under the top cell counts: a tile one row lower rests on the one below.
    EXPECT_EQ(placeNew(board, top, 2, 3), 2);
    // Out of the layer, or no second row free: no place.
    EXPECT_EQ(placeNew(board, board.bottom(), 2, 15), -1);
    // The tile laid first still holds this cell on the bottom layer, and a tile put straight into
    // an occupied place is refused, not raised.
    EXPECT_EQ(placeNew(board, board.bottom(), 2, 2), -1);
    // The last row takes the row above it as its top cell.
    EXPECT_EQ(placeNew(board, board.bottom(), 5, 14), 0);
    // A tile covers its own row and the next, so row 14, the last of 15, cannot be its upper row;
    // it moves up to cover 13 and 14.
    EXPECT_EQ(board.tiles().placed.back()->row(), 13);
}

// Tiles are two rows high, so side neighbours touch when their rows differ by less than 2. The
// probe at row 4 covers rows 4 and 5: neighbours at rows 3 and 5 share one of them and block,
// while those at rows 2 and 6 do not.
TEST(MahjongDeal, TheFreeRuleNeedsNothingOnTopAndAnOpenSide) {
    MahjongFixture game;
    game.start();
    game.mahjong().reset(1);
    MahjongBoard& board = game.board();
    MahjongLayer* bottom = board.bottom();
    const struct {
        std::vector<std::pair<int, int>> below; // tiles on layer 0
        std::vector<std::pair<int, int>> above; // tiles on layer 1
        std::pair<int, int> probe;              // the layer-0 tile asked about
        bool free;
    } cases[] = {
        {{{0, 4}, {1, 4}}, {}, {0, 4}, true},                    // left edge, neighbour on the right
        {{{0, 4}, {1, 4}}, {{0, 4}}, {0, 4}, false},             // something lies on it
        {{{3, 4}, {4, 4}, {5, 4}}, {}, {4, 4}, false},           // both sides taken
        {{{3, 3}, {4, 4}, {5, 5}}, {}, {4, 4}, false},           // half-row neighbours block too
        {{{3, 2}, {4, 4}, {5, 6}}, {}, {4, 4}, true},            // these do not touch it
        {{{4, 4}, {5, 4}}, {{5, 4}}, {4, 4}, true},              // a neighbour on one side only
        {{{14, 4}, {13, 4}}, {}, {14, 4}, true},                 // right edge
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A fresh deal emptied at once gives every case the same bare board.
        board.deal(10, 3);
        while (!board.tiles().placed.empty())
            board.takeOff(board.tiles().placed.back(), false, -1);
        EFigure* probe = nullptr;
        for (const auto& [column, row] : cases[i].below) {
            ASSERT_EQ(placeNew(board, bottom, column, row), 0) << i;
            if (std::make_pair(column, row) == cases[i].probe)
                probe = board.tiles().placed.back();
        }
        // Each upper tile has a lower one under its cell, so it must come to rest on layer 1;
        // without that support it would fall to layer 0.
        for (const auto& [column, row] : cases[i].above)
            ASSERT_EQ(placeNew(board, bottom->above.get(), column, row), 1) << i;
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(board.isFree(probe), cases[i].free) << "case " << i;
        // The face simulation sees a taken tile as gone.
        for (EFigure* tile : board.tiles().placed)
            tile->taken = tile != probe;
        // With the second argument set, isFree passes over tiles marked taken. All but the probe
        // are marked, so even the blocked cases come out free.
        EXPECT_TRUE(board.isFree(probe, true)) << "case " << i;
    }
}

// Over many seeds: faces come in pairs, the centre pair is special face 0, and the recorded
// order clears the board with both tiles of each pair free at their turn.
TEST(MahjongDeal, EveryDealCanBeClearedInItsRecordedOrder) {
    MahjongFixture game;
    game.start();
    for (uint32_t seed = 1; seed <= 500; ++seed) {
        // The seed is set before reset because the deal draws its random numbers there; a failing
        // seed can then be dealt again.
        MiniGameFixture::seed(seed);
        game.mahjong().reset(0);
        MahjongBoard& board = game.board();
        // A copy, since the takeOff calls below shorten the board's own list.
        const std::vector<EFigure*> placed = board.tiles().placed;
        ASSERT_EQ(placed.size(), 72u) << seed;
        // The key holds both values because an ordinary and a special face may share a number.
        std::map<std::pair<int, int>, int> faces;
        int special = 0;
        for (const EFigure* tile : placed) {
            ++faces[{tile->face, tile->special}];
            special += tile->special;
        }
        for (const auto& [face, count] : faces)
            ASSERT_EQ(count % 2, 0) << "seed " << seed << " face " << face.first;
        ASSERT_EQ(special, 24) << seed;
        ASSERT_TRUE(placed[0]->special && placed[1]->special) << seed;
        ASSERT_EQ(placed[0]->face, 0);
        ASSERT_EQ(placed[1]->face, 0);
        const std::vector<EFigure*> pairs = board.pairs();
        // The recorded order leaves out two of the 72 tiles, so two remain on the board after the
        // loop.
        ASSERT_EQ(pairs.size(), 70u) << seed;
        for (size_t i = 0; i < pairs.size(); i += 2) {
            // Both tiles are tested before either is taken off, because removing the first could
            // open a side of the second.
            ASSERT_TRUE(board.isFree(pairs[i]) && board.isFree(pairs[i + 1])) << "seed " << seed << " pair " << i / 2;
            ASSERT_EQ(pairs[i]->face, pairs[i + 1]->face);
            ASSERT_EQ(pairs[i]->special, pairs[i + 1]->special);
            board.takeOff(pairs[i], true, 0);
            board.takeOff(pairs[i + 1], true, 0);
        }
        EXPECT_EQ(board.tiles().placed.size(), 2u);
    }
}

// The expected shade is 1 - shadow * (layers above) / 3. With 0.3, the bottom layer of three has
// two above it and gets 1 - 0.3 * 2 / 3 = 0.8, the middle one 0.9 and the top one 1.
TEST(MahjongDeal, FloorShadowDarkensLowerLayersAndZeroLeavesColours) {
    const struct {
        const char* init;
        float shades[3];
    } cases[] = {
        {" set #mj_floor_shadow 1\n", {1.0f / 3, 2.0f / 3, 1}},
        {" set #mj_floor_shadow 0\n", {1, 1, 1}}, // a fresh element's colour
        {"", {0.8f, 0.9f, 1}},                     // 0.3 without a number
    };
    for (const auto& c : cases) {
        MahjongFixture game;
        MahjongSetup setup;
        setup.init = c.init;
        game.start(setup);
        MiniGameFixture::seed(3);
        game.mahjong().reset(0);
        MahjongBoard& board = game.board();
        // The shades array has one value for each of three layers and is indexed by layer below,
        // so another layer count must stop the test here.
        ASSERT_EQ(board.layerCount(), 3);
        for (MahjongLayer* layer = board.bottom(); layer; layer = layer->above.get())
            for (const EFigure* tile : layer->tiles)
                EXPECT_NEAR(EValue::readNumber(&tile->g), c.shades[layer->index], 1e-5) << c.init << layer->index;
    }
}

TEST(MahjongDeal, TheExplodeSettingsKeepTheFirstBoardsOffsets) {
    MahjongFixture game;
    game.start();
    game.mahjong().reset(1);
    HoScriptFunction* holder = MahjongBoard::explodeSettings().asFunction();
    ASSERT_NE(holder, nullptr);
    // Passing false looks the name up without creating it. A missing setting reads as -1, which
    // none of the checks below accept.
    auto number = [holder](const char* name) {
        const ENamedValue* value = holder->properties.findOrCreate(gameNames().intern(name), false);
        return value ? EValue::readNumber(&value->value) : -1.0f;
    };
    const float offsetX = number("offset_explode_x");
    EXPECT_GT(offsetX, 0);
    EXPECT_EQ(number("parts"), 10);
    EXPECT_NEAR(number("air_friction_min"), 0.98f, 1e-6);
    EXPECT_NEAR(number("air_friction_max"), 0.95f, 1e-6);
    // A far wider table would show in the offset if the second reset worked it out anew; the value
    // must stay as it was first read.
    game.mahjong().findElement("table")->baseWidth = 5000;
    game.mahjong().reset(1);
    EXPECT_EQ(number("offset_explode_x"), offsetX);
}
