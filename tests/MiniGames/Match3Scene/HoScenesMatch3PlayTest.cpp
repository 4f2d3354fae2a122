/*
 * Drives a match-3 scene through the running engine: text rows become board properties, published
 * properties become a built board on a tick, and the pointer or script calls then act on it. The
 * fixture's calls go in that order, start(), board(), build(), and a board already built needs
 * reset() before new properties count. Results are read from the scene's state, the log, or the
 * lines that the script's callbacks print, so a change in callback order or number shows up as a
 * different list of lines.
 */
#include "Match3BoardFixture.h"
#include "MiniGameFixture.h"

#include "Core/App/HoEngine.h"
#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Each callback prints one line of its own wording, so a test can compare kind, cell, order and
// number of the calls with a single Lines value.
const char* const kCallbacks = R"(fun onDestroyed %t %k %x %y %c %r {
 print destroyed %c %r
}
fun onDroped %t %k %x %y %c %r {
 print droped %c %r
}
fun onSelected %t %k %x %y %c %r {
 print selected %c %r
}
fun onMove {
 print moved
}
fun onResetFigures {
 print reset figure
}
)";

// A scene "match3_t" whose script reports the callbacks; the test writes its board in C++.
class Match3Play : public ::testing::Test {
protected:
    // The scene file has to be written before the game starts from it. The scene pointer taken
    // here is what the other helpers use, so start() comes first in a test.
    void start(const std::string& script = kCallbacks) {
        game.writeScene("match3_t", "", script);
        game.start({"match3_t"});
        scene = &game.sceneAs<HoScenesMatch3>("match3_t");
        HoEngine::instance()->messageCallback = [](const char*, void*, HoEngine*) {}; // errors reach the log
        // Drops whatever starting printed, so that a test's first printed() holds just the lines
        // it caused itself.
        game.printed();
    }
    // A board of rows of kind digits ('.' empty, 's' empty spawner, 'a'-'f' kinds 0-5 on a
    // spawner), kinds 0-5 plain.
    Match3Properties& board(const std::vector<std::string>& rows, int plainKinds = 6) {
        // The first row's length is the column count, so the rows must be equally long. Another
        // board() call destroys the previous properties, and a reference kept from the earlier
        // call is then no longer valid.
        properties = std::make_unique<Match3Properties>(*scene, int(rows[0].size()), int(rows.size()));
        properties->addPlainKinds(plainKinds);
        std::vector<int> kinds;
        std::vector<uint32_t> types;
        for (const std::string& row : rows)
            for (char c : row) {
                const bool spawner = c == 's' || (c >= 'a' && c <= 'f');
                // A letter sets both lists: 'b' gives kind 1 and a spawner, 's' gives kind -1 and
                // a spawner, '4' gives kind 4 on an ordinary cell, and '.' gives -1 with type 0.
                kinds.push_back(c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' : -1);
                types.push_back(spawner ? uint32_t(kCellSpawner) : 0u);
            }
        properties->setFields(kinds, types);
        return *properties;
    }
    // One tick has to be enough to build the published properties. A failed ASSERT returns from
    // this helper alone, not from the test that called it.
    void build() {
        properties->publish();
        game.ticks(*scene, 1);
        ASSERT_TRUE(scene->built());
    }
    // Null stands for a cell that does not exist, an empty one, and one that still points to a
    // figure but is not marked occupied.
    Match3Figure* at(int column, int row) {
        Match3Cell* cell = scene->cellAt(column, row);
        return cell && cell->occupied ? cell->figure : nullptr;
    }
    // Presses (or releases) over the figure's screen centre and ticks.
    void pressOn(const Match3Figure& figure) {
        // Uses the stored screen position, so placeOnScreen() must have run for the figure since
        // the board or table last changed. The button stays held until release().
        game.pointTo(figure.screenX, figure.screenY);
        game.hold(true);
        game.ticks(*scene, 1);
    }
    // The tick lets the scene notice the button going up; the pointer stays where it was, so press
    // and release fall on the same spot.
    void release() {
        game.hold(false);
        game.ticks(*scene, 1);
    }

    // Declared first and so destroyed last: the properties, which were made from the scene, go
    // before the game that runs it.
    MiniGameFixture game;
    HoScenesMatch3* scene = nullptr;
    std::unique_ptr<Match3Properties> properties;
};

} // namespace

TEST_F(Match3Play, PropertiesThatCannotMakeABoardAreReportedAndTriedAgain) {
    start();
    board({"012", "120"}).remove("table");
    properties->publish();
    KLog::clear();
    game.ticks(*scene, 2);
    EXPECT_FALSE(scene->built());
    const std::string log = KLog::contents();
    const std::string error = "Error: #mg_match3Properties.table je nepostojeci element";
    ASSERT_NE(log.find(error), std::string::npos) << log;
    // Searches on from one character past the first hit; two ticks failed in between, so a second
    // hit would mean a report per tick.
    EXPECT_EQ(log.find(error, log.find(error) + 1), std::string::npos) << "tried on every tick, told once";

    // Sizes outside 1..100 fail without cells; a good one builds on the next tick.
    properties->setElement("table", properties->table);
    // Zero, a negative number, a text and a huge number: all four must end in the same range
    // message, the last without an attempt to allocate its cells.
    EValue sides[4];
    sides[0].setNumber(0);
    sides[1].setNumber(-3);
    sides[2].setText("x");
    sides[3].setNumber(1e9f);
    for (const EValue& side : sides) {
        // Cleared for each value, so the message found below belongs to this value and not to the
        // one before.
        KLog::clear();
        properties->set("cols", side);
        game.ticks(*scene, 1);
        EXPECT_FALSE(scene->built()) << side.toText();
        EXPECT_EQ(scene->cellCount(), 0) << side.toText();
        EXPECT_NE(KLog::contents().find("match3: cols must be 1 to 100"), std::string::npos) << side.toText();
    }
    // Three columns by the two rows still set need six fields, just what the board above supplied,
    // so nothing else has to change.
    properties->setNumber("cols", 3);
    game.ticks(*scene, 1);
    EXPECT_TRUE(scene->built());
}

TEST_F(Match3Play, FieldsMustCoverTheBoard) {
    start();
    Match3Properties& made = board({"012012", "120120", "201201", "012012", "120120"});
    build(); // 6 x 5 with 30 fields: built on its first tick
    EXPECT_EQ(scene->cellCount(), 30);
    // The pool is larger than the board: 34 figures for 30 cells.
    EXPECT_EQ(scene->pool().size(), 34u);

    // Without a size the board is 10 x 10: 99 fields leave it unbuilt, tick after tick.
    made.remove("cols");
    made.remove("rows");
    made.setFields(std::vector<int>(99, 0));
    // Drops the 6 x 5 board; without this it would stay built and the changed properties would not
    // be tried.
    scene->reset(nullptr);
    game.ticks(*scene, 3);
    EXPECT_FALSE(scene->built());
    // Kind -1 leaves a cell empty. The number of fields decides whether the board builds, not
    // whether there are figures in them.
    made.setFields(std::vector<int>(100, -1));
    game.ticks(*scene, 1);
    EXPECT_TRUE(scene->built());
    EXPECT_EQ(scene->columns(), 10);
    EXPECT_EQ(scene->rows(), 10);
}

TEST_F(Match3Play, PressesSelectTheFigureUnderThePointerOnATurnedScaledTable) {
    start();
    for (float angle : {0.0f, 30.0f, 90.0f, 210.0f}) {
        Match3Properties& made = board({"012", "120", "201"});
        made.table->angle.setNumber(angle);
        made.table->sx.setNumber(1.5f);
        made.table->sy.setNumber(1.5f);
        // The table's angle and scale are set before this reset, so the board built next starts
        // out with them.
        scene->reset(nullptr);
        build();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) {
                Match3Figure* figure = at(column, row);
                // Works out the figure's screen position through the turned and scaled table;
                // pressOn() then sends the pointer there, and the scene has to find its way back
                // to the same cell.
                scene->placeOnScreen(*figure);
                pressOn(*figure);
                EXPECT_EQ(scene->firstSelected(), figure) << angle << " at " << column << ", " << row;
                release();
                // Otherwise the next press could count as the second half of a swap instead of a
                // first selection.
                scene->clearSelection();
            }
    }
    // The board's right edge (15 units right of the table's centre at scale 1.5) is off the board.
    Match3Properties& made = board({"012", "120", "201"});
    made.table->sx.setNumber(1.5f);
    made.table->sy.setNumber(1.5f);
    scene->reset(nullptr);
    build();
    // Three columns of 10 units reach 15 from the centre, and 15 x 1.5 = 22.5. A position exactly
    // on the edge must not be taken for the last column.
    game.pointTo(100 + 22.5f, 100);
    game.hold(true);
    game.ticks(*scene, 1);
    EXPECT_EQ(scene->firstSelected(), nullptr);
}

TEST_F(Match3Play, ARefusedSwapGoesThereAndBackAndBlocksInput) {
    start();
    board({"012", "120", "201"}).setNumber("movingSpeed", 2);
    build();
    // Swapping these two gives 102, 120, 201, which has no line of three, so the scene has to
    // refuse the move.
    Match3Figure* a = at(0, 0);
    Match3Figure* b = at(1, 0);
    scene->placeOnScreen(*a);
    scene->placeOnScreen(*b);
    pressOn(*a);
    EXPECT_EQ(game.printed(), (Lines{"selected 0 0"}));
    // The button is still held from pressOn(), so moving onto the neighbour is enough to select it
    // as the second figure.
    game.pointTo(b->screenX, b->screenY); // dragged one cell right
    game.ticks(*scene, 1);
    EXPECT_EQ(scene->secondSelected(), b);
    EXPECT_EQ(scene->inputBlockedUntil(), scene->tickCount() + 15); // 10 units / 2 a step x 3
    const float startX = scene->cellAt(0, 0)->centerX;
    float furthest = startX;
    release();
    // 40 ticks are well past the 15 of the block, so the figures have come to rest when the checks
    // below run.
    for (int tick = 0; tick < 40; ++tick) {
        game.ticks(*scene, 1);
        furthest = std::max(furthest, a->x);
    }
    // More than half a cell of 10 units: without this check a swap that never moved at all would
    // pass the ones below.
    EXPECT_GT(furthest, startX + 5);
    EXPECT_EQ(a->x, startX);
    EXPECT_EQ(at(0, 0), a);
    EXPECT_EQ(at(1, 0), b);
    EXPECT_EQ(scene->firstSelected(), nullptr);
    EXPECT_EQ(scene->secondSelected(), nullptr);
    EXPECT_EQ(a->layer, 0);
}

TEST_F(Match3Play, AStuckFullBoardIsClearedFigureByFigureAndRefilled) {
    start();
    board({"abc", "120", "201"}); // every row and column holds three kinds: no move makes a line
    build();
    game.ticks(*scene, 1);
    EXPECT_EQ(scene->findHintFigure(), nullptr);
    // One line for each of the nine figures, already printed two ticks after publishing.
    EXPECT_EQ(game.printed(), Lines(9, "reset figure"));
    // Leaves time for the removals and for the spawners in row 0 to fill all three rows again.
    game.ticks(*scene, 400);
    for (int i = 0; i < scene->cellCount(); ++i)
        EXPECT_TRUE(scene->cells()[i].occupied) << i;
}

TEST(Match3Callbacks, AResetFromACallbackWaitsForTheStepAndBuildsAgain) {
    // "onDestroyed" comes when the figure's removal ends, "onDroped" when its refill lands.
    for (const char* callback : {"onDestroyed", "onDroped"}) {
        SCOPED_TRACE(callback);
        MiniGameFixture game;
        game.writeScene("match3_t", "", std::string("fun ") + callback + " %t %k %x %y %c %r {\n print " + callback +
                                            "\n call match3_reset\n}\n");
        game.start({"match3_t"});
        auto& scene = game.sceneAs<HoScenesMatch3>("match3_t");
        Match3Properties made(scene, 3, 3);
        made.addPlainKinds(3);
        // Types are given for the first three fields, so row 0 holds the spawners. Kinds 001, 120,
        // 212 contain no line, so the destruction below is what sets the callbacks off.
        made.setFields({0, 0, 1, 1, 2, 0, 2, 1, 2}, {kCellSpawner, kCellSpawner, kCellSpawner});
        made.publish();
        game.ticks(scene, 2);
        ASSERT_TRUE(scene.built());
        scene.destroyFigure(scene.cellAt(0, 0)->figure, false, 0);
        int ticks = 0;
        // Stops after the first tick that printed something. A callback that never comes ends the
        // loop with ticks at 301, which the ASSERT below reports instead of hanging.
        while (game.printed().empty() && ticks++ < 300)
            game.ticks(scene, 1);
        ASSERT_LT(ticks, 300);
        // The callback ran inside the tick that just ended, so the reset it asked for has been
        // carried out by the end of that same tick.
        EXPECT_FALSE(scene.built());
        game.ticks(scene, 1);
        EXPECT_TRUE(scene.built());
        // Runs the rebuilt board on without further checks, so that a leftover pointer to the old
        // board's figures would get its chance to fail.
        game.ticks(scene, 100);
    }
}

TEST_F(Match3Play, NativesFindTheHintLockCellsAndChangeFiguresAndAClickReportsItsFigure) {
    start(R"(fun ask_hint {
 call match3_hintPosition #found #hint_x #hint_y
}
fun lock_middle {
 call match3_fieldInputEnable 1 1 0
}
fun unlock_middle {
 call match3_fieldInputEnable 1 1 1
}
fun stray_cells {
 call match3_fieldInputEnable 7 -3 0
 call match3_changeFigure 3 0 9 9
 call match3_changeFigure 9 0 0 0
}
fun to_colour_three {
 call match3_changeFigure 3 0 0 0
}
fun onClick %t %k %x %y %c %r {
 print click %c %r
}
)");
    auto call = [&](const char* function) {
        scene->scriptContext()->findOrCreateFunction(function)->call(false, nullptr);
    };
    auto number = [&](const char* variable) { return scene->findVariable(variable)->value->number(); };
    board({"010", "101", "212"}); // swapping the top middle 1 with the 0 below makes two lines
    build();
    // The board is full, so each cell has a figure to place. The positions are needed both for
    // comparing the hint and for the presses further down.
    for (int i = 0; i < scene->cellCount(); ++i)
        scene->placeOnScreen(*scene->cells()[i].figure);
    call("ask_hint");
    EXPECT_EQ(number("#found"), 1);
    bool atAFigureWithAMove = false;
    for (int i = 0; i < scene->cellCount(); ++i) {
        const Match3Figure& figure = *scene->cells()[i].figure;
        int column = 0, row = 0;
        // More than one figure may have a move, so the hint may point to any of them, provided its
        // position matches and hintTarget() finds that figure a destination.
        atAFigureWithAMove = atAFigureWithAMove ||
                             (figure.screenX + HoScenesMatch3::screenOffsetX() == number("#hint_x") &&
                              figure.screenY + HoScenesMatch3::screenOffsetY() == number("#hint_y") &&
                              scene->hintTarget(&figure, column, row));
    }
    EXPECT_TRUE(atAFigureWithAMove);

    // A click is a press and a release over one figure; a locked cell takes neither.
    Match3Figure& middle = *at(1, 1);
    call("lock_middle");
    pressOn(middle);
    release();
    EXPECT_EQ(scene->firstSelected(), nullptr);
    EXPECT_EQ(game.printed(), Lines{});
    call("unlock_middle");
    pressOn(middle);
    EXPECT_EQ(scene->firstSelected(), &middle);
    release();
    EXPECT_EQ(game.printed(), (Lines{"click 1 1"}));
    scene->clearSelection();

    // A kind of that colour and type: kind 2 (colour 3); cells off the board and unknown kinds
    // change nothing.
    call("stray_cells");
    game.ticks(*scene, 2);
    EXPECT_EQ(at(0, 0)->kindIndex, 0);
    call("to_colour_three");
    game.ticks(*scene, 2);
    EXPECT_EQ(at(0, 0)->kindIndex, 2);
    EXPECT_EQ(at(0, 0)->color, 3u);

    // Without a move on a full board: nothing found (and the board is cleared to refill).
    board({"012", "120", "201"});
    scene->reset(nullptr);
    build();
    call("ask_hint");
    EXPECT_EQ(number("#found"), 0);
    EXPECT_EQ(number("#hint_x"), 0);
    EXPECT_EQ(number("#hint_y"), 0);
}
