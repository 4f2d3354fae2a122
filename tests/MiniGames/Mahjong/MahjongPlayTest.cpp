/*
 * Plays the mahjong through clicks, script calls and direct board calls, and checks the tile
 * lists, the printed event names and the script variables. A test starts the fixture, gets a board
 * from a reset, a seeded deal or entering the scene, and then steps ticks; where the exact
 * position matters, layTiles replaces the deal. Reading printed() also empties it, so a call whose
 * result is dropped discards the lines of earlier steps. Pointers to tiles stay usable after a
 * match only until the board deletes the exploded pair.
 */
#include "MahjongFixture.h"

#include "Core/App/HoEngine.h"
#include "Game/Content/HoContent.h"
#include "MiniGames/Mahjong/EFigure.h"
#include "MiniGames/Mahjong/MahjongLayer.h"
#include "Platform/System/KInput.h"
#include "Platform/System/KLog.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptSignal.h"
#include "Script/Runtime/HoScriptVariable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// 0 is the plain state; a blocked tile dimmed by a bad click reads about -0.7.
float highlightOf(const EFigure* tile) {
    return EValue::readNumber(&tile->highlight);
}

// Empties the board and lays tiles of the given faces at (column, row, layer).
struct LaidTile {
    // Columns, rows and layers count from 0, and layer 0 is the bottom one.
    int column, row, layer, face;
    bool special = false;
};

std::vector<EFigure*> layTiles(MahjongBoard& board, const std::vector<LaidTile>& laid) {
    // Dealing first gives the board its layers and tiles; the dealt tiles are then taken off one
    // by one to leave the cells empty.
    board.deal(10, 3);
    while (!board.tiles().placed.empty())
        board.takeOff(board.tiles().placed.back(), false, -1);
    std::vector<EFigure*> tiles;
    for (const LaidTile& tile : laid) {
        MahjongLayer* layer = board.bottom();
        // Climbs from the bottom and creates a layer where none exists yet, so a tile for layer 1
        // takes one step up.
        for (int i = 0; i < tile.layer; ++i)
            layer = layer->above ? layer->above.get() : layer->addAbove();
        // placeTile draws on the pool, so an empty pool is given a new tile first.
        if (board.tiles().pool.empty())
            board.tiles().pool.push_back(new EFigure());
        // Cells are numbered row by row: with 15 columns, column 6 of row 4 is 6 + 4 * 15 = 66.
        EXPECT_TRUE(layer->placeTile(tile.column + tile.row * board.columns()));
        // The tile just laid is the last of the placed list, which is how it is found again to get
        // its face.
        EFigure* placed = board.tiles().placed.back();
        placed->face = tile.face;
        placed->special = tile.special;
        placed->taken = 1;
        // The picture comes from the normal templates for a special tile as well, and wraps round:
        // with three templates face 3 shows the first. Matching goes by face and special, not by
        // this picture.
        placed->showImageOf(board.normalTemplates()[size_t(tile.face) % board.normalTemplates().size()]);
        tiles.push_back(placed);
    }
    // The pool holds plain pointers, so the spare tiles are deleted before the list is cleared;
    // clearing alone would leak them.
    for (EFigure* extra : board.tiles().pool)
        delete extra;
    board.tiles().pool.clear();
    board.placeAllTiles();
    return tiles;
}

// Returns null when no tile is blocked, so callers check the result before they click it.
EFigure* firstBlocked(MahjongBoard& board) {
    for (EFigure* tile : board.tiles().placed)
        if (!board.isFree(tile))
            return tile;
    return nullptr;
}

} // namespace

TEST(MahjongPlay, ClicksSelectDeselectDimAndMatch) {
    MahjongFixture game;
    MahjongBoard& board = game.dealt(5);
    board.inputEnabled = true;
    game.ticks(1);
    // Drops what the deal and the first tick printed, so the checks below see the lines of the
    // clicks alone.
    game.printed();
    EFigure *a = nullptr, *b = nullptr;
    ASSERT_TRUE(board.findFreePair(a, b));

    game.click(a);
    EXPECT_EQ(board.selected(), a);
    EXPECT_TRUE(hasLine(game.printed(), "select"));
    game.click(a); // again: deselected, and no event
    EXPECT_EQ(board.selected(), nullptr);
    EXPECT_EQ(highlightOf(a), 0);
    // The earlier check has already taken the "select" line, so an empty list here means that
    // deselecting printed nothing.
    EXPECT_TRUE(game.printed().empty());

    EFigure* blocked = firstBlocked(board);
    ASSERT_NE(blocked, nullptr);
    // Selects a again, so the blocked click has a selection to clear as well as a tile to dim.
    game.click(a);
    game.click(blocked);
    EXPECT_EQ(board.selected(), nullptr);
    EXPECT_EQ(highlightOf(a), 0);
    EXPECT_NEAR(highlightOf(blocked), -0.7f, 1e-6);
    EXPECT_TRUE(hasLine(game.printed(), "bad"));
    game.click(a); // a free click lights the blocked tiles again
    EXPECT_EQ(highlightOf(blocked), 0);

    // One face index, one special and one normal: no match.
    EFigure *c = nullptr, *d = nullptr;
    // The first free tile other than a and b goes to c and the second to d. Once both are set, d
    // is assigned to itself and later tiles change nothing.
    for (EFigure* tile : board.tiles().placed)
        if (tile != a && tile != b && board.isFree(tile))
            (c ? d : c) = d ? d : tile;
    ASSERT_TRUE(c && d);
    // The real values are kept and put back after the check, because faces left changed could
    // spoil the pairs of the deal.
    const int faceC = c->face, faceD = d->face, specialC = c->special, specialD = d->special;
    c->face = d->face = 1;
    c->special = 1;
    d->special = 0;
    game.click(c);
    game.click(d);
    // A second free tile that does not match takes over the selection.
    EXPECT_EQ(board.selected(), d);
    EXPECT_EQ(board.tiles().dying.size(), 0u);
    c->face = faceC;
    d->face = faceD;
    c->special = uint8_t(specialC);
    d->special = uint8_t(specialD);
    game.printed();

    const size_t before = board.tiles().placed.size();
    // d is still selected, so this click moves the selection to a. The seeded deal must not make d
    // and a a pair, or b would be left selected at the end.
    game.click(a);
    game.click(b);
    EXPECT_EQ(board.tiles().placed.size(), before - 2);
    EXPECT_EQ(board.tiles().dying.size(), 2u);
    // a has left the placed list but is still alive in the dying list, so its fields can be read.
    EXPECT_TRUE(hasLine(game.printed(), a->special ? "special" : "normal"));
    EXPECT_EQ(board.selected(), nullptr);
    // The main scene keeps the trace: count, columns, rows, then four numbers a tile.
    const HoScriptVariable* trace = game.mahjong().scriptContext()->findVariable("#e_mahjong_private_saved");
    ASSERT_TRUE(trace && trace->value->asArray());
    // For example, 70 tiles left give 3 + 4 * 70 = 283 numbers.
    EXPECT_EQ(trace->value->asArray()->count(), int(3 + 4 * board.tiles().placed.size()));
    EXPECT_EQ(EValue::readNumber(arrayItem(trace->value->asArray(), 0)), float(board.tiles().placed.size()));
    // Matched tiles explode, vanish and are deleted 101 steps later.
    game.ticks(100);
    // One step before the deletion both tiles are still held, already invisible.
    EXPECT_EQ(board.tiles().dying.size(), 2u);
    EXPECT_FALSE(a->visible);
    // This tick deletes a and b, and neither pointer may be used after it.
    game.ticks(1);
    EXPECT_TRUE(board.tiles().dying.empty());
}

TEST(MahjongPlay, AHitOnATilesEdgeBesideItsFaceGoesToTheNextTile) {
    MahjongFixture game;
    MahjongSetup setup;
    setup.init = " set #e_x_shadow 6\n";
    game.start(setup);
    game.mahjong().reset(1);
    MahjongBoard& board = game.board();
    board.inputEnabled = true;
    // A stack at column 6 and a tile to its right at 7: the top tile's edge lies over the
    // right tile's face.
    const std::vector<EFigure*> tiles = layTiles(board, {{6, 4, 0, 0}, {6, 4, 1, 1}, {7, 4, 0, 2}});
    game.ticks(1);
    EFigure* right = tiles[2];
    const float scale = EValue::readNumber(&right->transform.scaleX);
    // The point lies 2 units inside the right tile's left edge and one cell down, halfway down its
    // face; both distances grow with the tile's scale.
    const float x = EValue::readNumber(&right->transform.x) + 2 * scale;
    const float y = EValue::readNumber(&right->transform.y) + board.cellHeight() * scale;
    float localX = 0;
    // These two checks prove the setup: the upper tile is hit at this point, but beyond the width
    // of its face. Without them the click could reach the right tile simply because nothing lay
    // over it.
    ASSERT_TRUE(tiles[1]->hitTest(x, y, &localX));
    ASSERT_GT(localX, EValue::readNumber(&board.top()->face()->transform.width));
    game.clickAt(x, y);
    EXPECT_EQ(board.selected(), right);
    // Past every face: nothing counts, and the selection goes.
    game.clickAt(x + 200, y);
    EXPECT_EQ(board.selected(), nullptr);
}

// The pair is stacked, so the lower tile is blocked and no free pair exists although both faces
// match. The upper tile moves two columns: from 7 to 9, but from 13 to 11, because 15 would be
// past the last column, 14.
TEST(MahjongPlay, TwoStuckTilesMoveApartWithoutAShuffle) {
    const struct {
        int column;
        int movedTo;
    } cases[] = {{7, 9}, {13, 11}};
    for (const auto& c : cases) {
        MahjongFixture game;
        game.start();
        game.mahjong().reset(1);
        MahjongBoard& board = game.board();
        board.inputEnabled = true;
        const std::vector<EFigure*> tiles = layTiles(board, {{c.column, 4, 0, 0, true}, {c.column, 4, 1, 0, true}});
        game.printed();
        game.ticks(1);
        // The tile has its new column after a single tick, while shuffling() stays true until the
        // movement is over.
        EXPECT_EQ(tiles[1]->column(), c.movedTo) << c.column;
        EXPECT_EQ(tiles[0]->column(), c.column);
        EXPECT_TRUE(board.shuffling());
        game.ticks(40);
        EXPECT_FALSE(board.shuffling());
        // The pair is set apart as it is: no tile is added and the faces stay, unlike the shuffle
        // of four tiles into ten below.
        EXPECT_EQ(board.tiles().placed.size(), 2u);
        EXPECT_EQ(tiles[1]->face, 0);
        ASSERT_TRUE(board.isFree(tiles[0]) && board.isFree(tiles[1]));
        game.click(tiles[0]);
        game.click(tiles[1]);
        game.ticks(5);
        const std::vector<std::string> lines = game.printed();
        // Counted rather than searched for, so a finish event raised twice would fail too.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "finish"), 1) << c.column;
        EXPECT_TRUE(board.tiles().placed.empty());
    }
}

// Moving two columns aside is impossible on these boards: from column 1 of three it would lead to
// 3 or -1. In one column of four rows, a tile at row 2 covers rows 2 and 3 and leaves 0 and 1 for
// the other. With three rows a tile at row 1 leaves only row 0, too little for a tile two rows
// high.
TEST(MahjongPlay, OnANarrowBoardTheUpperStuckTileMovesInItsLayerAndWithNoRoomThePairGoes) {
    const struct {
        const char* init;
        int column, row;
        bool moves; // else the pair goes as a match at once
    } cases[] = {
        {" set #e_cols_count 3\n set #e_rows_count 3\n", 1, 1, true},
        {" set #e_cols_count 1\n set #e_rows_count 4\n", 0, 2, true},
        {" set #e_cols_count 1\n set #e_rows_count 3\n", 0, 1, false},
    };
    for (const auto& c : cases) {
        MahjongFixture game;
        MahjongSetup setup;
        setup.init = c.init;
        game.start(setup);
        game.mahjong().reset(1);
        MahjongBoard& board = game.board();
        board.inputEnabled = true;
        const std::vector<EFigure*> tiles = layTiles(board, {{c.column, c.row, 0, 0, true}, {c.column, c.row, 1, 0, true}});
        game.printed();
        // The log outlives the fixture of one case, so it is cleared to keep an earlier case's
        // message from counting here.
        KLog::clear();
        game.ticks(1);
        // The message must appear exactly when no place was found, so it is checked in the moving
        // cases as well.
        const bool logged = KLog::contents().find("cannot be set apart") != std::string::npos;
        EXPECT_EQ(logged, !c.moves) << c.init;
        if (!c.moves) {
            EXPECT_TRUE(board.tiles().placed.empty()) << c.init;
            const std::vector<std::string> lines = game.printed();
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "finish"), 1) << c.init;
            // The pair has already left the board, so the checks on its cells and the clicks below
            // do not apply.
            continue;
        }
        // The lower tile keeps its cell; the upper one is the one that moves.
        EXPECT_EQ(tiles[0]->column(), c.column) << c.init;
        EXPECT_EQ(tiles[0]->row(), c.row) << c.init;
        EXPECT_TRUE(board.isFree(tiles[0]) && board.isFree(tiles[1])) << c.init;
        game.ticks(40);
        // Calls the board directly, past the pointer and the hit test, so it does not matter how
        // the faces overlap on such a small board.
        board.clickTile(tiles[1], board.isFree(tiles[1]));
        board.clickTile(tiles[0], board.isFree(tiles[0]));
        game.ticks(5);
        const std::vector<std::string> lines = game.printed();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "finish"), 1) << c.init;
        EXPECT_TRUE(board.tiles().placed.empty()) << c.init;
    }
}

TEST(MahjongPlay, FourTilesWithoutAPairShuffleIntoTen) {
    MahjongFixture game;
    game.start();
    game.mahjong().reset(1);
    MahjongBoard& board = game.board();
    // The last tile shares face 0 with the first, but one is special and the other normal, so no
    // two of the four match.
    layTiles(board, {{2, 2, 0, 0}, {6, 2, 0, 1}, {10, 2, 0, 2}, {2, 8, 0, 0, true}});
    EFigure *a = nullptr, *b = nullptr;
    ASSERT_FALSE(board.findFreePair(a, b));
    game.ticks(1);
    EXPECT_TRUE(board.shuffling());
    game.ticks(80);
    EXPECT_FALSE(board.shuffling());
    // The shuffle brings the four tiles up to ten, and a free pair must exist among them.
    EXPECT_EQ(board.tiles().placed.size(), 10u);
    EXPECT_TRUE(board.findFreePair(a, b));
    // Back at their cells.
    for (EFigure* tile : board.tiles().placed)
        EXPECT_NEAR(EValue::readNumber(&tile->x), float(tile->column()) * board.cellWidth(), 1e-3);
}

TEST(MahjongPlay, TheEndKeyShufflesAndAShuffleOfAnEmptiedTopLayerStillEnds) {
    MahjongFixture game;
    // A fixed seed gives the same layers in each run.
    MahjongBoard& board = game.dealt(9);
    // Empty the top layer: the shuffle must end on a tile that moved.
    while (!board.top()->tiles.empty())
        board.takeOff(board.top()->tiles.back(), true, 0);
    const size_t left = board.tiles().placed.size();
    board.startShuffle();
    game.ticks(80);
    EXPECT_FALSE(board.shuffling());
    // An odd number of tiles gets one more, so that they can pair up: 59 would become 60, while 60
    // stays.
    EXPECT_EQ(board.tiles().placed.size(), left + left % 2);
    // The key is held for one tick and released, so the 80 ticks below do not see it pressed and
    // the shuffle can end.
    HoEngine::instance()->input.keyHeld[kKeyEnd] = true;
    game.ticks(1);
    HoEngine::instance()->input.keyHeld[kKeyEnd] = false;
    EXPECT_TRUE(board.shuffling());
    game.ticks(80);
    EXPECT_FALSE(board.shuffling());
}

TEST(MahjongPlay, AResetFromAMatchEventWaitsForTheStepsEnd) {
    MahjongFixture game;
    MahjongSetup setup;
    // Both match events ask for the reset, because the free pair found below may be of either
    // kind. Defining them here keeps the fixture from adding its printing versions.
    setup.functions = "fun e_mj_on_match_normal {\n print normal\n call e_mahjong_reset 2\n}\n"
                      "fun e_mj_on_match_special {\n print special\n call e_mahjong_reset 2\n}\n";
    game.start(setup);
    game.mahjong().applySettings();
    MiniGameFixture::seed(4);
    game.mahjong().reset(0);
    game.board().inputEnabled = true;
    game.ticks(1);
    EFigure *a = nullptr, *b = nullptr;
    ASSERT_TRUE(game.board().findFreePair(a, b));
    game.click(a);
    game.click(b);
    // The event is raised while the old board is still handling the click. Replacing the board at
    // that moment would leave the rest of the step working on a deleted object, so the new one may
    // appear only when the step is over.
    ASSERT_NE(game.mahjong().board(), nullptr);
    // A reset for 2 deals 6 * 2 = 12 tiles, so this count shows that the new board is in place.
    // The pointers a and b belong to the old one.
    EXPECT_EQ(game.board().tiles().placed.size(), 12u);
    // Input was enabled on the old board, and the new one takes that over, so play goes on without
    // entering the scene again.
    EXPECT_TRUE(game.board().inputEnabled);
}

TEST(MahjongPlay, AHintPointsAtAFreePairAndLeavesTheTileSize) {
    for (int normals : {1, 3}) {
        MahjongFixture game;
        MahjongSetup setup;
        setup.normals = normals;
        game.start(setup);
        game.mahjong().reset(0);
        game.ticks(1);
        MahjongBoard& board = game.board();
        const float tileWidth = board.tileWidth();
        EArray<ESceneElement*, 0> goThere;
        ASSERT_TRUE(game.mahjong().findHint(goThere)) << normals;
        ASSERT_EQ(goThere.count(), 1);
        ESceneElement* marker = goThere[0];
        // The marker is an invisible element that only carries the place; what the hint points at
        // is its useTarget, which must be something other than the marker.
        EXPECT_FALSE(marker->visible);
        ASSERT_NE(marker->useTarget, nullptr);
        EXPECT_NE(marker->useTarget, marker);
        EFigure *a = nullptr, *b = nullptr;
        // Nothing has moved since the hint, so the board finds the same pair and a is the tile the
        // marker should sit on.
        ASSERT_TRUE(board.findFreePair(a, b));
        EXPECT_NEAR(EValue::readNumber(&marker->x),
                    EValue::readNumber(&a->transform.x) - 4 + EValue::readNumber(&a->transform.width) * 0.5f, 1e-3);
        // A second board is built to show that the hint did not change the size the tiles are made
        // from. From here on the board is fetched again through game.board(), not through the
        // reference taken before this reset.
        game.mahjong().reset(0);
        EXPECT_EQ(game.board().tileWidth(), tileWidth) << normals;
        // Without a free pair there is no hint.
        while (!game.board().tiles().placed.empty())
            game.board().takeOff(game.board().tiles().placed.back(), true, 0);
        goThere.clear();
        EXPECT_FALSE(game.mahjong().findHint(goThere));
    }
}

// A script's buttons: the hint natives publish a free pair's two centres (0 without one), and the
// shuffle native shuffles as End does.
TEST(MahjongPlay, TheScriptAsksForAHintsPairAndForAShuffle) {
    MahjongFixture game;
    game.start();
    game.mahjong().reset(0);
    game.ticks(1);
    MahjongBoard& board = game.board();
    // A missing variable or one that is not a number gives -1, which cannot be mistaken for the 0
    // that stands for no pair.
    auto number = [&game](const char* name) {
        HoSceneVariable* variable = game.mahjong().findVariable(HoEngine::intern(name));
        return variable && variable->value->kind() == vtNumber ? variable->value->number() : -1.0f;
    };
    game.game.base.runInScene(game.mahjong(), "call e_mahjong_hint\n");
    EFigure *a = nullptr, *b = nullptr;
    // The same search on an unchanged board gives the pair the script was given, in the same
    // order, so a belongs to the first point and b to the second.
    ASSERT_TRUE(board.findFreePair(a, b));
    EXPECT_EQ(number("#e_mj_hint"), 1);
    const struct {
        const EFigure* tile;
        const char *x, *y;
    } pair[2] = {{a, "#e_mj_hint_x1", "#e_mj_hint_y1"}, {b, "#e_mj_hint_x2", "#e_mj_hint_y2"}};
    for (const auto& end : pair) {
        EXPECT_NEAR(number(end.x), EValue::readNumber(&end.tile->transform.x) - 4 +
                                       EValue::readNumber(&end.tile->transform.width) * 0.5f, 1e-3);
        EXPECT_NEAR(number(end.y), EValue::readNumber(&end.tile->transform.y) - 4 +
                                       EValue::readNumber(&end.tile->transform.height) * 0.5f, 1e-3);
    }
    game.game.base.runInScene(game.mahjong(), "call e_mahjong_shuffle\n");
    // The shuffle has begun when the native returns; no tick is needed in between.
    EXPECT_TRUE(board.shuffling());
    game.ticks(80);
    EXPECT_FALSE(board.shuffling());
    while (!board.tiles().placed.empty())
        board.takeOff(board.tiles().placed.back(), true, 0);
    // The board was emptied without a tick, so the 1 from the first call must be overwritten by
    // the native itself.
    game.game.base.runInScene(game.mahjong(), "call e_mahjong_hint\n");
    EXPECT_EQ(number("#e_mj_hint"), 0);
}

TEST(MahjongPlay, BadBoardsAndOddGeometryNeitherHangNorCrash) {
    auto setupOf = [](int normals, int specials, bool table, const char* init) {
        MahjongSetup setup;
        setup.normals = normals;
        setup.specials = specials;
        setup.table = table;
        setup.init = init;
        return setup;
    };
    // Without a table or without a special template the board is not valid; one special template
    // is enough. In the last case the offsets equal the tile's 40 x 50, so 40 - 40 and 50 - 50
    // leave a cell of no size.
    const struct {
        const char* what;
        MahjongSetup setup;
        bool valid;
    } cases[] = {
        {"no table", setupOf(3, 3, false, ""), false},
        {"no special template", setupOf(3, 0, true, ""), false},
        {"one special template", setupOf(3, 1, true, ""), true},
        {"one row", setupOf(3, 3, true, " set #e_rows_count 1\n"), true},
        {"one column", setupOf(3, 3, true, " set #e_cols_count 1\n"), true},
        {"no tile size", setupOf(3, 3, true, " set #e_x_offset 40\n set #e_y_offset 50\n"), true},
    };
    for (const auto& c : cases) {
        MahjongFixture game;
        game.start(c.setup);
        MiniGameFixture::seed(2);
        game.mahjong().reset(0);
        // The reset creates a board object for invalid setups too, so it can be asked and clicked.
        EXPECT_EQ(game.board().valid(), c.valid) << c.what;
        game.board().inputEnabled = true;
        // The click at the table's centre and the ticks run for the invalid boards as well, since
        // returning from them is part of what is tested.
        game.clickAt(320, 240);
        game.ticks(120);
        if (!c.valid)
            continue;
        // Counts normal tiles in the first slot and special ones in the second. Their sum must be
        // even, as an odd tile could never be matched away.
        size_t faces[2] = {};
        for (EFigure* tile : game.board().tiles().placed)
            ++faces[tile->special ? 1 : 0];
        EXPECT_EQ((faces[0] + faces[1]) % 2, 0u) << c.what;
    }
}

TEST(MahjongPlay, EnteringDealsWithInputWaitingAndRaisesNoEnteredSignal) {
    MahjongFixture game;
    game.start();
    HoSceneMahjong& mahjong = game.mahjong();
    mahjong.onEnter();
    ASSERT_NE(mahjong.board(), nullptr);
    EXPECT_EQ(game.board().tiles().placed.size(), 72u);
    EXPECT_FALSE(game.board().inputEnabled);
    HoScriptSignal* entered = mahjong.scriptContext()->findOrCreateSignal("entered");
    HoScriptSignal* opened = mahjong.scriptContext()->findOrCreateSignal("opened");
    // Cleared just before the two calls, so a count found afterwards can come only from them.
    entered->pending = opened->pending = 0;
    mahjong.onEntered();
    mahjong.onOpened();
    // Input stays off through onEnter and is on after these two calls, so clicks during the
    // opening do not play.
    EXPECT_TRUE(game.board().inputEnabled);
    EXPECT_EQ(entered->pending, 0);
    EXPECT_EQ(opened->pending, 0);
    // Leaving unloads the board; the scene and its templates stay.
    mahjong.unloadResources();
    EXPECT_EQ(mahjong.board(), nullptr);
    EXPECT_NE(mahjong.findElement("mj_normal_01"), nullptr);
}

// A face template may be a clone of another scene's element: its tiles show that scene's picture,
// and none once it is cleared, as the tiles of a missing face would. The control clones the
// mahjong's own template.
TEST(MahjongPlay, TilesOfAFaceClonedFromAnotherSceneShowNothingOnceItIsCleared) {
    for (const bool lent : {true, false}) {
        SCOPED_TRACE(lent ? "cloned from the hall" : "cloned from the mahjong's own");
        MahjongFixture game;
        MahjongSetup setup;
        setup.hall = true;
        game.start(setup);
        // As clone_element in the mahjong's script makes it.
        HoScene& lender = lent ? game.game.scene("hall") : game.mahjong();
        // The clone takes the next free template number, so the board picks it up as a fourth
        // normal face.
        game.mahjong().cloneElement(lender.findElement(lent ? "chest" : "mj_normal_01"), "mj_normal_04");
        MiniGameFixture::seed(5);
        game.mahjong().reset(0);
        MahjongBoard& board = game.board();
        ASSERT_EQ(board.normalTemplates().size(), 4u);
        std::vector<EFigure*> cloned;
        // Collects the tiles that show the fourth template's picture. This has to happen before
        // the clearing, after which the lent picture can no longer be compared.
        for (EFigure* tile : board.tiles().placed)
            if (tile->renderable.names(board.normalTemplates()[3]->renderable.get()))
                cloned.push_back(tile);
        // With no tile of that face in the deal, the final loop would check nothing.
        ASSERT_FALSE(cloned.empty());
        game.game.cleanFrom(game.mahjong(), "hall");
        game.ticks(2);
        // Draws a frame after the clearing, so that tiles without a picture go through drawing
        // too.
        MiniGameFixture::drawFrame(game.mahjong(), 64, 48, 1);
        // In the control the same scene is cleared but the picture is the mahjong's own, so its
        // tiles must keep it.
        for (EFigure* tile : cloned)
            EXPECT_EQ(bool(tile->renderable), !lent);
    }
}

// A block on a matched tile runs only while the tile is still exploding: one due after the board
// deletes it is dropped unrun, so a script counts its matches in e_mj_on_match_normal and
// e_mj_on_match_special, as docs/minigames.md says.
TEST(MahjongPlay, ABlockDueAfterAMatchedTileGoesIsDroppedUnrun) {
    // The matched tile lives for 101 steps. The fade of 0.3 ends within that time and its block
    // runs once; the fade of 5 is still going when the tile is deleted.
    const struct {
        const char* trace;
        const char* fade;
        float count;
    } rows[] = {
        {"a fade ending after the tile goes", "fadeout_fx #faded 5", 0},
        {"control: a fade ending while the tile explodes", "fadeout_fx #faded 0.3", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.trace);
        MahjongFixture game;
        game.start(MahjongSetup());
        MiniGameFixture::seed(5);
        game.mahjong().reset(0);
        EFigure* a = nullptr;
        EFigure* b = nullptr;
        ASSERT_TRUE(game.board().findFreePair(a, b));
        // The script reaches the tile through this variable, so it must be set before the block is
        // started.
        game.mahjong().findOrCreateVariable("#faded")->value->setElement(a);
        game.game.base.runInScene(game.mahjong(), std::string("set #count 0\n") + row.fade + " {\n add #count 1\n}\n");
        // The fade has to be running before the match, as the block would otherwise not be
        // attached to the tile when it starts to explode.
        game.ticks(2);
        game.board().clickTile(a, true);
        game.board().clickTile(b, true);
        // Makes sure that a really was matched; a count of 0 would prove nothing if the tile had
        // stayed on the board.
        ASSERT_TRUE(std::find(game.board().tiles().placed.begin(), game.board().tiles().placed.end(), a) ==
                    game.board().tiles().placed.end())
            << "matched";
        // Runs far past the 101 steps, so a block that was merely late would show up in the count.
        game.ticks(700);
        EXPECT_EQ(game.mahjong().findOrCreateVariable("#count")->value->number(), row.count);
    }
}

// A fade's block on a tile goes with the tile when the board deletes it, as at the scene's clear
// (a goto_clean while the fade runs), where the board goes before the element lists are read. The
// sanitizer build's leak check finds one left behind; the control fades the scene's own element.
TEST(MahjongPlay, AFadesBlockOnATileGoesWithTheTile) {
    for (const bool onTile : {true, false}) {
        SCOPED_TRACE(onTile ? "a tile at the scene's clear" : "control: the scene's own element at the clear");
        MahjongFixture game;
        MahjongSetup setup;
        setup.hall = true;
        game.start(setup);
        MiniGameFixture::seed(5);
        game.mahjong().reset(0);
        ASSERT_FALSE(game.board().tiles().placed.empty());
        ESceneElement* faded = onTile ? static_cast<ESceneElement*>(game.board().tiles().placed.front())
                                      : game.mahjong().findElement("mj_normal_01");
        ASSERT_NE(faded, nullptr);
        game.mahjong().findOrCreateVariable("#faded")->value->setElement(faded);
        // The fade is long enough to be still running at the clear; after its end there would be
        // no block left to release.
        game.game.base.runInScene(game.mahjong(), "fadeout_fx #faded 100 {\n print faded\n}\n");
        game.ticks(2);
        ASSERT_NE(faded->fadeClosure, nullptr) << "the fade runs with its block";
        // Clears the mahjong with the hall as the other scene, while the tile still holds its
        // block.
        game.game.cleanFrom(game.game.scene("hall"), "tiles");
        // No value is checked after this: getting through the clear and two more ticks is the
        // result in an ordinary build.
        game.ticks(2);
    }
}
