/*
 * Runs the mahjong beside a hidden-object room and checks what passes between them. The deal takes
 * six tiles for each item left in the room, a special pair finds one of the items, and the board's
 * trace is stored in the room, which is the main scene. The save test then shows that the trace
 * survives a restart while the board does not.
 */
#include "MahjongFixture.h"

#include "Game/Content/HoContent.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "MiniGames/Mahjong/EFigure.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

namespace {

// Two free tiles made a special pair of one face, then clicked.
void matchSpecialPair(MahjongFixture& game) {
    // Input must be enabled and a tick run beforehand, or the clicks would not land on the tiles.
    MahjongBoard& board = game.board();
    std::vector<EFigure*> free;
    for (EFigure* tile : board.tiles().placed)
        if (board.isFree(tile) && free.size() < 2)
            free.push_back(tile);
    ASSERT_EQ(free.size(), 2u);
    for (EFigure* tile : free) {
        // Both fields are overwritten, so the two match whatever the deal gave them.
        tile->face = 1;
        tile->special = 1;
    }
    game.click(free[0]);
    game.click(free[1]);
}

// Gives -1 when the variable is missing or holds no array, which keeps that apart from an empty
// trace.
int traceCount(HoScene& scene) {
    const HoScriptVariable* trace = scene.scriptContext()->findVariable("#e_mahjong_private_saved");
    const EValueArray* array = trace && trace->value ? trace->value->asArray() : nullptr;
    return array ? array->count() : -1;
}

} // namespace

TEST(MahjongSearch, TilesFollowTheItemsLeftAndSpecialPairsFindThem) {
    MahjongFixture game;
    MahjongSetup setup;
    setup.searchItems = 3;
    game.start(setup);
    HoSceneHo& room = *game.search();
    ASSERT_EQ(room.countRemainingItems(), 3);
    game.game.content().miniScenes().openMiniScene(&game.mahjong(), nullptr, false);
    MahjongBoard& board = game.board();
    // Three items left give 6 * 3 = 18 tiles.
    ASSERT_EQ(board.tiles().placed.size(), 18u);
    int special = 0;
    for (const EFigure* tile : board.tiles().placed)
        special += tile->special;
    // Two special tiles for each of the three items, which is one special pair per item.
    EXPECT_EQ(special, 6);
    EXPECT_TRUE(board.tiles().placed[0]->special && board.tiles().placed[1]->special);

    board.inputEnabled = true;
    game.ticks(1);
    game.printed();
    matchSpecialPair(game);
    EXPECT_TRUE(board.tiles().dying.size() == 2u);
    // The trace goes to the main scene.
    EXPECT_EQ(traceCount(room), 3 + 4 * 16);
    int found = 0;
    for (ESceneElement* element : heldPointers(room.elements()))
        found += element->hoInfo && element->hoInfo->foundTriggered ? 1 : 0;
    EXPECT_EQ(found, 1);

    // An emptied board is dealt again, 6 tiles for each item still left.
    while (!board.tiles().placed.empty())
        board.takeOff(board.tiles().placed.back(), true, 0);
    // Long enough for the matched pair to be deleted, which takes 101 steps, and for the emptied
    // board to be dealt again.
    game.ticks(102);
    const int left = room.countRemainingItems();
    // With nothing left to find, the comparison below would pass on an empty board; with 2 items
    // left it expects 12 tiles.
    ASSERT_GT(left, 0);
    EXPECT_EQ(board.tiles().placed.size(), size_t(6 * left));
}

// The form is the parameter: false binary, true XML.
class MahjongSave : public ::testing::TestWithParam<bool> {};

TEST_P(MahjongSave, ASaveKeepsNoBoardButTheMainScenesTraceAndTheSetsOtherRecords) {
    MahjongFixture game;
    MahjongSetup setup;
    setup.searchItems = 3;
    // The game's own setting follows the parameter, so the restarted game reads the same form that
    // was saved.
    setup.gameConfig = std::string("startup=ho_room\nscenes.paths.gameplay=scenes/\nserialization.xml=") +
                       (GetParam() ? "1" : "0") + "\n";
    game.start(setup);
    game.game.content().miniScenes().openMiniScene(&game.mahjong(), nullptr, false);
    game.board().inputEnabled = true;
    game.ticks(1);
    for (int i = 0; i < 2; ++i) {
        EFigure *a = nullptr, *b = nullptr;
        ASSERT_TRUE(game.board().findFreePair(a, b));
        game.click(a);
        game.click(b);
    }
    const int placed = int(game.board().tiles().placed.size());
    // Two matches take 4 of the 18 tiles.
    ASSERT_EQ(placed, 14);
    // Differs from the 3 that the scene's init sets, so a 7 after loading can only come from the
    // save.
    game.game.scene("after").findVariable("#visits")->value->setNumber(7);
    const std::string bytes = game.game.saveContent(GetParam());
    game.game.restartAndLoad(GetParam(), bytes);
    // The restart replaced the scenes, so the fixture's pointer and the main scene are set again
    // before use.
    game.bindScenes();
    // The mahjong is left out here; its board is expected to be missing until the scene is opened.
    for (const char* name : {"ho_room", "after"})
        game.game.scene(name).restoreSavedState();
    EXPECT_EQ(game.mahjong().board(), nullptr);
    // The trace still describes the 14 tiles of the saved game: 3 + 4 * 14 = 59 numbers.
    EXPECT_EQ(traceCount(*game.search()), 3 + 4 * placed);
    EXPECT_EQ(EValue::readNumber(game.game.scene("after").findVariable("#visits")->value), 7);
    // Entering again deals afresh.
    game.mahjong().onOpen();
    ASSERT_NE(game.mahjong().board(), nullptr);
    // The new deal goes by the items left, not by the 14 tiles in the trace.
    EXPECT_EQ(game.board().tiles().placed.size(), size_t(6 * game.search()->countRemainingItems()));
}

INSTANTIATE_TEST_SUITE_P(Forms, MahjongSave, ::testing::Values(false, true));
