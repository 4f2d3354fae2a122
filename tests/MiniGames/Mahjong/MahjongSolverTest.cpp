#include "MahjongFixture.h"

#include "MiniGames/Mahjong/EFigure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The free rule over the placed tiles alone: nothing in the layer above on either of its rows,
// and at the board's edge or with no tile beside it on one side.
bool plainlyFree(MahjongBoard& board, const EFigure* tile) {
    const int layer = tile->layer->index, column = tile->column(), row = tile->row();
    bool covered = false, leftOpen = column == 0, rightOpen = column == board.columns() - 1;
    bool leftTaken = false, rightTaken = false;
    for (const EFigure* other : board.tiles().placed) {
        if (other == tile || std::abs(other->row() - row) > 1)
            continue;
        const int otherLayer = other->layer->index, otherColumn = other->column();
        covered = covered || (otherLayer == layer + 1 && otherColumn == column);
        leftTaken = leftTaken || (otherLayer == layer && otherColumn == column - 1);
        rightTaken = rightTaken || (otherLayer == layer && otherColumn == column + 1);
    }
    return !covered && (leftOpen || !leftTaken || rightOpen || !rightTaken);
}

struct SolvedGame {
    bool emptied = false;
    int finishes = 0;
    std::string mismatch; // a tile on which the board's free rule and the plain one differ
};

// Matches the first free pair of the plain rule whenever the board is still, until the board
// is empty or the steps run out; every placed tile's freedom is compared on the way.
SolvedGame solve(MahjongFixture& game, int steps) {
    MahjongBoard& board = game.board();
    SolvedGame result;
    for (int step = 0; step < steps; ++step) {
        if (board.tiles().placed.empty() && board.tiles().dying.empty())
            break;
        if (!board.shuffling()) {
            std::vector<EFigure*> free;
            for (EFigure* tile : board.tiles().placed) {
                const bool plain = plainlyFree(board, tile);
                if (plain != board.isFree(tile) && result.mismatch.empty())
                    result.mismatch = "layer " + std::to_string(tile->layer->index) + " column " +
                                      std::to_string(tile->column()) + " row " + std::to_string(tile->row());
                if (plain)
                    free.push_back(tile);
            }
            for (size_t i = 0; i < free.size(); ++i) {
                auto same = std::find_if(free.begin() + std::ptrdiff_t(i) + 1, free.end(), [&](const EFigure* other) {
                    return other->face == free[i]->face && other->special == free[i]->special;
                });
                if (same != free.end()) {
                    board.clickTile(free[i], true);
                    board.clickTile(*same, true);
                    break;
                }
            }
        }
        game.ticks(1);
        for (const std::string& line : game.printed())
            result.finishes += line == "finish" ? 1 : 0;
    }
    result.emptied = board.tiles().placed.empty();
    return result;
}

} // namespace

TEST(MahjongSolver, SmallAndNarrowBoardsEndAndTheirStackedPairsAreFreed) {
    // Every board of up to three columns and three rows, and a few taller narrow ones. There is
    // no room two columns aside of the centre, and one or two columns of under four rows lay
    // one row of towers, which no order of free pairs clears.
    std::vector<std::pair<int, int>> boards = {{1, 4}, {1, 6}, {2, 4}, {2, 5}, {3, 4}, {4, 3}};
    for (int columns = 1; columns <= 3; ++columns)
        for (int rows = 1; rows <= 3; ++rows)
            boards.emplace_back(columns, rows);
    for (const auto& [columns, rows] : boards)
        for (uint32_t seed : {1u, 2u, 3u}) {
            MahjongFixture game;
            MahjongSetup setup;
            setup.init = " set #e_cols_count " + std::to_string(columns) + "\n set #e_rows_count " +
                         std::to_string(rows) + "\n";
            game.start(setup);
            MiniGameFixture::seed(seed);
            game.mahjong().reset(1);
            game.printed();
            const SolvedGame solved = solve(game, 4000);
            const std::string what = std::to_string(columns) + " x " + std::to_string(rows) + ", seed " +
                                     std::to_string(seed);
            EXPECT_TRUE(solved.emptied) << what;
            EXPECT_EQ(solved.finishes, 1) << what;
            EXPECT_EQ(solved.mismatch, "") << what;
        }
}

TEST(MahjongSolver, RandomSmallDealsFollowTheFreeRuleAndEmpty) {
    std::mt19937 random(89);
    for (int round = 0; round < 16; ++round) {
        const int columns = 1 + int(random() % 6), pairs = 1 + int(random() % 3);
        const int rows = 2 + int(random() % 7);
        MahjongFixture game;
        MahjongSetup setup;
        setup.init = " set #e_cols_count " + std::to_string(columns) + "\n set #e_rows_count " +
                     std::to_string(rows) + "\n";
        game.start(setup);
        MiniGameFixture::seed(random());
        game.mahjong().reset(pairs);
        game.printed();
        const SolvedGame solved = solve(game, 4000);
        const std::string what = std::to_string(columns) + " x " + std::to_string(rows);
        EXPECT_TRUE(solved.emptied) << what;
        EXPECT_EQ(solved.finishes, 1) << what;
        EXPECT_EQ(solved.mismatch, "") << what;
    }
}
