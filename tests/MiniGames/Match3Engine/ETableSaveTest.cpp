/*
 * Saves a scene while a board is running on one of its elements, restarts the game, loads the
 * bytes and builds the board anew, once for each save form. The element must report its own
 * picture with the board present, after the board is gone and after the load, and the new board
 * must get its figures from the record. Scene and element pointers belong to one run of the game,
 * so both are looked up again after the restart.
 */
#include "BoardFixture.h"

#include "Core/App/HoEngine.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace NSMatch3;

namespace {

// A board's state is not saved: the scene saves as it would without one, and its board element
// keeps its own picture. The form is the parameter: false binary, true XML.
class ETableSave : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        game.writePicture("board_s", "board.png", 4, 4, 0xFF336699u);
        game.writePicture("board_s", "f0.png", 8, 8, 0xFFFF0000u);
        game.writeScene("board_s",
                        "O match3:board.png\nI board.png\nW 100\nH 100\nX 1\nK 0 100\nY 1\nK 0 100\n"
                        "O figure_00:f0.png\nI f0.png\nW 8\nH 8\n",
                        "");
        game.start({"board_s"}, std::string("startup=board_s\nscenes.paths.gameplay=scenes/\nserialization.xml=") +
                                    (GetParam() ? "1" : "0") + "\n");
    }
    // A board on the scene's "match3" with record {"0."}.
    std::unique_ptr<ETable> build(HoScene& scene) {
        // The slots other than 0 stay null, which is enough because the record uses figure 0
        // alone.
        ETable::Templates templates{};
        templates[0] = scene.findElement(HoEngine::intern("figure_00"));
        auto board = std::make_unique<ETable>(scene, *scene.findElement(HoEngine::intern("match3")), templates);
        board->setup();
        board->setupFromRecord(BoardFixture::record({"0."}));
        board->start();
        board->tick();
        return board;
    }

    MiniGameFixture game;
};

} // namespace

TEST_P(ETableSave, theBoardElementKeepsItsPictureAndTheBoardIsBuiltAgain) {
    HoScene* scene = &game.scene("board_s");
    ESceneElement* element = scene->findElement(HoEngine::intern("match3"));
    ASSERT_NE(element->renderable, nullptr);
    // Copied into a string because it is compared again after the restart, when the element it
    // came from has been replaced.
    const std::string picture = element->renderable->name;
    std::unique_ptr<ETable> board = build(*scene);
    ASSERT_NE(element->renderable, nullptr);
    EXPECT_STREQ(element->renderable->name, picture.c_str()) << "the renderer names the element's own picture";

    const std::string bytes = game.saveContent(GetParam());
    // The board goes before the restart, since it was built on the scene and element of the old
    // run.
    board.reset();
    EXPECT_STREQ(element->renderable->name, picture.c_str());

    game.restartAndLoad(GetParam(), bytes);
    scene = &game.scene("board_s");
    scene->restoreSavedState();
    element = scene->findElement(HoEngine::intern("match3"));
    ASSERT_NE(element->renderable, nullptr);
    EXPECT_STREQ(element->renderable->name, picture.c_str());
    board = build(*scene);
    // The record "0." is one row of two cells: a figure in column 0 and none in column 1.
    ASSERT_EQ(board->cells.size(), 2u);
    EXPECT_NE(board->cellAt(0, 0)->figure, nullptr);
    EXPECT_EQ(board->cellAt(1, 0)->figure, nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothForms, ETableSave, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "xml" : "binary"; });
