#include "BoardFixture.h"

#include "Core/App/HoEngine.h"
#include "MiniGames/Match3Engine/Effects/EEffect.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace NSMatch3;

namespace {

// Every event prints its name; "#keep 1" refuses the swap's removal, "#block 1" every selection.
const char* const kEvents = R"(
fun e_m3_on_select %b %f {
 print select %f.column %f.row
 if #block == 1 {
  set #e_m3_return 0
 }
}
fun e_m3_on_diselect %b %f {
 print diselect
}
fun e_m3_on_drag %b %f %d {
 print drag %d
}
fun e_m3_on_mix %b %f %g {
 print mix
}
fun e_m3_on_match %b %x %y %n {
 set ##line %x
 count_array %i %x
 count_array %j %y
 print match %i %j %n
 if #keep == 1 {
  set #e_m3_return 0
 }
}
fun e_m3_on_drop %b %f {
 print drop
}
fun e_m3_on_drop_to_border %b %f {
 print border
}
)";

struct Board {
    explicit Board(const EInfoTable& table, const std::string& settings = "")
        : fixture("print spawn\n", "", "%b %f %r", std::string(kEvents) + "init {\n" + settings + "}\n") {
        fixture.build(table);
        fixture.board->dropSpeed.setNumber(5);
        fixture.game.printed();
    }
    ETable& board() { return *fixture.board; }
    // The screen centre of a cell (the board element is 100 x 100 around (100, 100)).
    void centre(int column, int row, float& x, float& y) {
        x = 50 + (float(column) + 0.5f) * 100 / float(board().columns);
        y = 50 + (float(row) + 0.5f) * 100 / float(board().rows);
    }
    // Presses a cell's centre, drags (dx, dy) and lets go.
    void drag(int column, int row, float dx, float dy) {
        float x = 0, y = 0;
        centre(column, row, x, y);
        fixture.game.pointTo(x, y);
        fixture.game.hold(true);
        fixture.ticks(1);
        fixture.game.pointTo(x + dx, y + dy);
        fixture.ticks(1);
        fixture.game.hold(false);
        fixture.ticks(1);
    }
    void click(float x, float y) {
        fixture.game.pointTo(x, y);
        fixture.game.hold(true);
        fixture.ticks(1);
        fixture.game.hold(false);
        fixture.ticks(1);
    }
    std::vector<std::string> printed() { return fixture.game.printed(); }

    BoardFixture fixture;
};

bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

// A swap that makes a line on a board refilled by sequences: the events in their order, the
// implosion's 100 ticks, the refill and the landings.
TEST(ETableMatching, aSwapRaisesItsEventsInOrderThenImplodesRefillsAndLands) {
    EInfoTable table = BoardFixture::record({"324", "203", "010"});
    const int sequences[3] = {4, 3, 2};
    for (int k = 0; k < 3; ++k) {
        ECellInfo& top = table.cell(0, k);
        top.hasSpawner = true;
        top.spawnerEnabled[2] = true;
        top.useSequence = true;
        top.sequence[0] = sequences[k];
    }
    Board b(table);
    b.drag(1, 1, 0, 25); // the 0 in the middle goes down
    std::vector<std::string> log = b.printed();
    const std::vector<std::string> start = {"select 1 1", "drag 2", "mix"};
    ASSERT_GE(log.size(), start.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3), start);
    // The legs take 10 ticks at speed 5 (50 units); the match comes when both arrived.
    int matched = -1;
    for (int tick = 0; tick < 40 && matched < 0; ++tick) {
        b.fixture.ticks(1);
        for (const std::string& line : b.printed()) {
            log.push_back(line);
            if (line.rfind("match", 0) == 0)
                matched = tick;
        }
    }
    ASSERT_GE(matched, 0);
    EXPECT_TRUE(has(log, "match 0 3 1"));
    EXPECT_FALSE(has(log, "drop")) << "a swap's legs are no landing";
    EXPECT_TRUE(has(log, "diselect")) << "the swap drops the selection";
    // The implosion holds the row's figures for 100 ticks; the next tick releases them.
    const EFigure* imploding = b.board().cellAt(0, 2)->figure;
    int held = 0;
    while (b.board().cellAt(0, 2)->figure == imploding && held < 300) {
        EXPECT_TRUE(b.printed().empty()) << held;
        b.fixture.ticks(1);
        ++held;
    }
    EXPECT_EQ(held, 100) << "the match's own tick is the first of the hundred";
    b.fixture.ticks(100);
    log = b.printed();
    EXPECT_EQ(std::count(log.begin(), log.end(), "spawn"), 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "drop"), 9) << "every figure that moved lands once";
    EXPECT_EQ(std::count(log.begin(), log.end(), "border"), 3) << "the bottom row";
    const auto firstDrop = std::find(log.begin(), log.end(), "drop");
    ASSERT_NE(firstDrop, log.end());
    EXPECT_EQ(*(firstDrop + 1), "border") << "a border landing follows its drop";
    EXPECT_EQ(b.fixture.layout(), (std::vector<std::string>{"432", "324", "213"}));
}

// A drag of the required distance asks for a swap in the direction it points on screen, whatever
// the side figures fall to; a shorter one asks nothing.
TEST(ETableMatching, dragsTurnIntoBoardDirectionsByTheDropSide) {
    struct Case {
        int side;
        float dx, dy;
        const char* drag; // expected "drag" line; null: none
    };
    const Case cases[] = {
        {2, 20, 0, "drag 1"}, {2, 19, 0, nullptr}, {2, 0, -20, "drag 0"}, {2, -20, 0, "drag 3"},
        {0, 0, -20, "drag 2"}, {0, 20, 0, "drag 3"}, {1, 0, 20, "drag 3"}, {3, 0, 20, "drag 1"},
    };
    for (const Case& c : cases) {
        Board b(BoardFixture::record({"01234", "12340", "23401", "34012", "40123"}, c.side));
        b.board().dropSideValue.setNumber(float(c.side));
        b.drag(2, 2, c.dx, c.dy);
        const std::vector<std::string> log = b.printed();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0], "select 2 2");
        if (c.drag) {
            EXPECT_TRUE(has(log, c.drag)) << c.side << " " << c.dx << "," << c.dy;
        } else {
            EXPECT_EQ(log.size(), 1u) << "a short drag only selects";
        }
    }
}

TEST(ETableMatching, aTurnedAndScaledBoardSelectsTheCellUnderThePointer) {
    Board b(BoardFixture::record({"012", "120", "201"}));
    b.fixture.game.base.runInScene(*b.fixture.scene, "set $match3.angle 30\nset $match3.sx 2\nset $match3.sy 2\n");
    b.fixture.scene->tick();
    b.fixture.ticks(1);
    for (const EField& cell : b.board().cells) {
        float point[2] = {cell.x, cell.y};
        b.board().toParent(point);
        b.click(point[0], point[1]);
        EXPECT_TRUE(has(b.printed(), "select " + std::to_string(cell.column) + " " + std::to_string(cell.row)))
            << cell.column << "," << cell.row;
        b.click(2, 2); // outside: drops the selection
        EXPECT_TRUE(has(b.printed(), "diselect"));
    }
}

TEST(ETableMatching, swapsStandRemoveOrGoBackAsTheLinesAndTheScriptSay) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        const char* settings;
        int noMatchColumn; // a no-match cell in row 0; -1 none
        const char* match; // expected "match" line; null: none
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"same kinds go back", {"00"}, "", -1, nullptr, {"00"}},
        // The rows under the lines keep a move on the board, so that it never remixes.
        {"a line of four", {"1011", "2122", "3343"}, "", -1, "match 4 0 1", {"....", "2022", "3343"}},
        {"two lines", {"010", "101", "223", "332"}, "", -1, "match 3 3 1", {"...", "...", "223", "332"}},
        {"the script keeps the figures", {"010", "101", "223", "332"}, "set #keep 1\n", -1, "match 3 3 1",
         {"000", "111", "223", "332"}},
        {"a no-match cell breaks the line", {"010", "202"}, "", 2, nullptr, {"010", "202"}},
        {"nothing is selected", {"010", "101"}, "set #block 1\n", -1, nullptr, {"010", "101"}},
    };
    for (const Case& c : cases) {
        EInfoTable table = BoardFixture::record(c.rows);
        if (c.noMatchColumn >= 0)
            table.cell(0, c.noMatchColumn).flags |= ECellInfo::kNoMatch;
        Board b(table, c.settings);
        const bool vertical = c.rows.size() > 1;
        b.drag(1, 0, vertical ? 0 : -30, vertical ? 30 : 0);
        // Until the swap stands or is back, then the removal's time.
        std::vector<std::string> log;
        int matchTick = -1;
        for (int tick = 0; tick < 40; ++tick) {
            b.fixture.ticks(1);
            for (const std::string& line : b.printed()) {
                log.push_back(line);
                if (line.rfind("match", 0) == 0)
                    matchTick = tick;
            }
            if (matchTick >= 0 && tick == matchTick + 1 && std::string(c.name) == "a line of four") {
                bool merging = false;
                for (const auto& effect : b.board().cellAt(1, 0)->effects())
                    merging |= effect->key == EEffect::kMatch4;
                EXPECT_TRUE(merging) << "the swapped cell pulls the others in";
            }
        }
        if (matchTick >= 0)
            b.fixture.ticks(150);
        const bool matched =
            std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.rfind("match", 0) == 0; });
        EXPECT_EQ(matched, c.match != nullptr) << c.name;
        if (c.match) {
            EXPECT_TRUE(has(log, c.match)) << c.name;
        }
        EXPECT_EQ(has(log, "mix"), c.match != nullptr) << c.name;
        EXPECT_EQ(b.fixture.layout(), c.after) << c.name;
    }
}

TEST(ETableMatching, aSameKindSwapExchangesTheFiguresThenBringsThemBack) {
    Board b(BoardFixture::record({"00"}));
    EFigure* left = b.board().cellAt(0, 0)->figure;
    b.drag(0, 0, 30, 0);
    b.fixture.ticks(4);
    EXPECT_EQ(b.board().cellAt(1, 0)->figure, left) << "swapped";
    b.fixture.ticks(40);
    EXPECT_EQ(b.board().cellAt(0, 0)->figure, left) << "and back";
    EXPECT_EQ(b.board().cellAt(0, 0)->moveState, EField::kRest);
}

// Lines that figures make as they land are reported with an empty second list; the engine
// removes nothing of them.
TEST(ETableMatching, aLandingLineIsReportedAndLeft) {
    Board b(BoardFixture::record({"..0", "00.", "112"}));
    b.fixture.ticks(40);
    const std::vector<std::string> log = b.printed();
    EXPECT_TRUE(has(log, "match 3 0 0"));
    EXPECT_EQ(b.fixture.layout(), (std::vector<std::string>{"...", "000", "112"}));
}

// An event's list lives until the board's next tick: kept in a game variable (##line), it reads
// as nothing once the board has taken it back, and once the board is deleted.
TEST(ETableMatching, aKeptLineListReadsAsNothingOnceTheBoardTakesItBack) {
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "ticked");
        Board b(BoardFixture::record({"..0", "00.", "112"}));
        b.fixture.ticks(40);
        ASSERT_TRUE(has(b.printed(), "match 3 0 0"));
        if (deleted)
            b.fixture.board.reset();
        b.fixture.game.base.runInScene(*b.fixture.scene, "set #t -1\nget_type #t ##line\nset #w 0\n"
                                                         "for_each %f ##line {\n add #w 1\n}\n");
        EXPECT_EQ(b.fixture.number("#t"), float(vtNone));
        EXPECT_EQ(b.fixture.number("#w"), 0);
    }
}

TEST(ETableMatching, findMatchesListsTheCellThenEachLongEnoughAxisNearestFirst) {
    // The corner of an L: its cell once, the column (axis A), then the row.
    Board b(BoardFixture::record({"0..", "0..", "000"}));
    std::vector<EField*> out;
    ASSERT_TRUE(b.board().findMatches(*b.board().cellAt(0, 2), out, nullptr, false));
    const std::vector<EField*> expected = {b.board().cellAt(0, 2), b.board().cellAt(0, 1), b.board().cellAt(0, 0),
                                           b.board().cellAt(1, 2), b.board().cellAt(2, 2)};
    EXPECT_EQ(out, expected);
    out.clear();
    // With a partner the partner's kind counts, and never on the partner's side.
    Board p(BoardFixture::record({"1100", "2322"}));
    EXPECT_FALSE(p.board().findMatches(*p.board().cellAt(2, 0), out, p.board().cellAt(3, 0), false));
    EXPECT_FALSE(p.board().findMatches(*p.board().cellAt(1, 0), out, p.board().cellAt(1, 1), false));
    out.clear();
    Board q(BoardFixture::record({"1011", "2122"}));
    EXPECT_TRUE(q.board().findMatches(*q.board().cellAt(1, 0), out, q.board().cellAt(1, 1), false));
    EXPECT_EQ(out.size(), 4u);
}
