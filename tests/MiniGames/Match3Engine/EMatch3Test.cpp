#include "MiniGameFixture.h"

#include "Core/App/HoEngine.h"
#include "Game/Content/HoContent.h"
#include "MiniGames/Match3Engine/EMatch3.h"
#include "MiniGames/Match3Engine/EMatch3Commands.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Language/HoScriptRegistry.h"
#include "MiniGames/Match3Engine/Effects/EEffect.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace NSMatch3;

namespace {

std::string levelFixture() {
    // Record 0 is 4 x 3, record 1 a single cell (first.recipe, second.recipe).
    return testsupport::readFile(testsupport::sourceDir() / "tests/MiniGames/Match3Engine/fixtures/two.m3bin");
}

// "m3t": the boards "match3_02" and "match3" (listed in that order), two figure templates (the
// second's slot 31 is no slot) and the markers; its script prints the events it is given.
class Match3Scene {
public:
    // withHall: the set also lists the scene "hall" (MiniGameFixture::writeHall).
    explicit Match3Scene(const std::string& script = "", const std::string& gameConfig = "",
                         const std::string& moreElements = "", bool withHall = false) {
        game.base.write("data/templates.cfg", "m3t=NSMatch3::EMatch3\n");
        game.writePicture("m3t", "board.png", 4, 4, 0xFF204060u);
        game.writePicture("m3t", "f0.png", 8, 8, 0xFFFF0000u);
        game.base.write("data/c/scenes/m3t/m3t.m3bin", levelFixture());
        std::string text;
        for (const char* name : {"match3_02", "match3"})
            text += std::string("O ") + name + ":board.png\nI board.png\nW 100\nH 100\nX 1\nK 0 100\nY 1\nK 0 100\n";
        for (const char* name : {"figure_00", "figure_31", "selected_figure", "hint_figure"})
            text += std::string("O ") + name + ":f0.png\nI f0.png\nW 8\nH 8\n";
        game.writeScene("m3t", text + moreElements, script);
        std::vector<std::string> scenes{"m3t"};
        if (withHall) {
            game.writeHall(10);
            scenes.push_back("hall");
        }
        game.start(scenes, gameConfig);
    }
    EMatch3& scene() { return game.sceneAs<EMatch3>("m3t"); }
    // Runs script text in the scene with #board set to board i and #figure to its first figure.
    void run(size_t i, const std::string& text) {
        ETable& board = *scene().boards()[i];
        scene().findOrCreateVariable("#board")->value->setFunction(&board);
        for (EField& cell : board.cells)
            if (cell.figure) {
                scene().findOrCreateVariable("#figure")->value->setElement(&cell.figure->element());
                break;
            }
        game.base.runInScene(scene(), text);
    }
    float number(const char* name) {
        HoSceneVariable* variable = scene().findVariable(HoEngine::intern(name));
        return variable && variable->value->kind() == vtNumber ? variable->value->number() : -1;
    }

    MiniGameFixture game;
};

const char* boardName(const ETable& board) { return board.boardElement.name; }

} // namespace

TEST(EMatch3, theSceneListsItsBoardsByIndexPairsThemWithRecordsAndStartsThem) {
    Match3Scene m;
    EMatch3& scene = m.scene();
    ASSERT_EQ(scene.boards().size(), 2u);
    EXPECT_STREQ(boardName(*scene.boards()[0]), "match3");
    EXPECT_STREQ(boardName(*scene.boards()[1]), "match3_02");
    EXPECT_EQ(scene.boards()[0]->columns, 4) << "record 0";
    EXPECT_EQ(scene.boards()[1]->columns, 1) << "record 1";
    EXPECT_TRUE(scene.boards()[0]->started && scene.boards()[1]->started);
    EXPECT_NE(scene.templates()[0], nullptr);
    EXPECT_EQ(std::count(scene.templates().begin(), scene.templates().end(), nullptr), 29) << "slot 31 is none";

    const EValue* table = scene.getMember(HoEngine::intern("table"));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->asArray(), nullptr);
    ASSERT_EQ(table->asArray()->count(), 2);
    EXPECT_EQ((*table->asArray())[0]->asFunction(), scene.boards()[0].get());
    EXPECT_EQ((*table->asArray())[1]->asFunction(), scene.boards()[1].get());

    // Boards tick with the scene while their element shows.
    const uint32_t ticked = scene.boards()[1]->tickCount;
    m.game.ticks(scene, 3);
    EXPECT_EQ(scene.boards()[1]->tickCount, ticked + 3);
    scene.boards()[1]->boardElement.visible = false;
    m.game.ticks(scene, 3);
    EXPECT_EQ(scene.boards()[1]->tickCount, ticked + 3);
}

TEST(EMatch3, aSceneSetUpAgainOrLateKeepsOneStartedBoardPerElement) {
    Match3Scene m("", "lazy_load=1\nscenes.paths.gameplay=scenes/\n");
    EMatch3& scene = m.scene(); // set up on first use, after the set's initialisation
    ASSERT_EQ(scene.boards().size(), 2u);
    EXPECT_TRUE(scene.boards()[0]->started) << "a lazy scene starts its boards";
    ESceneElement* element = scene.findElement(HoEngine::intern("match3"));
    HoRenderable* own = scene.boards()[0]->previousImage();
    scene.applySettings();
    ASSERT_EQ(scene.boards().size(), 2u);
    EXPECT_TRUE(scene.boards()[0]->started);
    EXPECT_EQ(scene.boards()[0]->previousImage(), own) << "the element's own picture, not the old board's";
    EXPECT_EQ(element->renderable, scene.boards()[0]->renderer());
    scene.teardown();
    scene.setupTree();
    ASSERT_EQ(scene.boards().size(), 2u);
    EXPECT_TRUE(scene.boards()[1]->started);
}

// Set up on first use, the scene starts its boards only after its script's init: the set-up's
// spawn events reach the script, and a pattern the init hides is not drawn.
TEST(EMatch3, aLazySceneStartsItsBoardsAfterItsInit) {
    Match3Scene m("init {\n set #spawned 0\n hide $figure_pattern\n}\n"
                  "fun e_m3_on_spawn %board %figure {\n add #spawned 1\n}\n",
                  "lazy_load=1\nscenes.paths.gameplay=scenes/\n", "O figure_pattern:f0.png\nI f0.png\nW 8\nH 8\n");
    EMatch3& scene = m.scene();
    ASSERT_EQ(scene.boards().size(), 2u);
    EXPECT_TRUE(scene.boards()[0]->started);
    EXPECT_GE(m.number("#spawned"), float(scene.boards()[0]->cells.size())) << "a call for each cell";
    ASSERT_NE(scene.boards()[0]->pattern, nullptr);
    EXPECT_FALSE(scene.boards()[0]->pattern->element().visible);
}

TEST(EMatch3, collectFilesNamesTheLevelFileOnce) {
    Match3Scene m;
    EArray<const char*> files;
    m.game.content().collectFiles(files);
    m.scene().collectFiles(files);
    int found = 0;
    for (int i = 0; i < files.count(); ++i)
        found += std::strcmp(files[i], "data/c/scenes/m3t/m3t.m3bin") == 0 ? 1 : 0;
    EXPECT_EQ(found, 1);
}

TEST(EMatch3, theCommandsReachBoardsAndFigures) {
    Match3Scene m;
    ETable& board = *m.scene().boards()[0];
    m.game.ticks(m.scene(), 1);
    // Slot 0 (kind id 7) copies figure_00, index 0; the slots without a template have no index,
    // which counts as 0 too.
    int kindSeven = 0, indexZero = 0;
    for (const EField& cell : board.cells) {
        kindSeven += cell.figure && cell.figure->kindId == 7 ? 1 : 0;
        indexZero += cell.figure && EValue::numberOr(&cell.figure->element().index, 0) == 0 ? 1 : 0;
    }
    ASSERT_GT(kindSeven, 0);

    m.run(0, "set #v 9\ncount_by_index #v #board 31\nset #w 9\ncount_by_index #w 3 7\ncount_by_index #n #board 7\n");
    EXPECT_EQ(m.number("#v"), 0) << "31 is no kind id";
    EXPECT_EQ(m.number("#w"), 0) << "no board";
    EXPECT_EQ(m.number("#n"), float(kindSeven));

    m.run(0, "set #v 7\nget_figures #v #board 30\nget_figures #a #board 0\ncount_array #c #a\n"
             "set #g 7\nget_figure #g #board 9 0\nget_figure #h #board 0 0\n");
    EXPECT_EQ(m.number("#v"), 7) << "30 is no index";
    EXPECT_EQ(m.number("#c"), float(indexZero));
    EXPECT_EQ(m.number("#g"), 7) << "outside the grid";
    HoSceneVariable* h = m.scene().findVariable(HoEngine::intern("#h"));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->value->asElement(), &board.cellAt(0, 0)->figure->element());

    EFigure* figure = board.cellAt(0, 0)->figure;
    m.run(0, "effect_whirl #h 5 10\n");
    const auto whirling = [&] {
        for (const auto& effect : figure->node().effects())
            if (effect->key == EEffect::kWhirl && !effect->finished)
                return true;
        return false;
    };
    EXPECT_TRUE(whirling());
    m.run(0, "effect_end #h 5\n");
    EXPECT_FALSE(whirling()) << "ended at once";

    m.run(0, "detach_figure #board #h\ndetach_figure 3 #h\n");
    EXPECT_EQ(board.cellAt(0, 0)->figure, nullptr);
    ASSERT_EQ(board.detached.size(), 1u);
    EXPECT_EQ(board.detached[0]->figure, figure);
}

// A list of figures the board hands out, the cells of its items (kept in another list), a
// figure taken from it and the board itself, kept in game variables: each reads as nothing once
// the board lets go of its memory, whether the scene is cleared, a second settings pass builds
// the boards again or, for the list and its cells, the board's next tick takes its lists back.
// A figure or board that goes is told in the log; the kept table names the boards of the day.
// The control lets go of nothing.
TEST(EMatch3, whatABoardHandsToScriptsReadsAsNothingOnceTheBoardLetsItGo) {
    const struct {
        const char* trace;
        void (*letGo)(Match3Scene&);
        bool listKept;
        bool boardKept; // the board and its figures
    } rows[] = {
        {"control", [](Match3Scene&) {}, true, true},
        {"the scene's clear", [](Match3Scene& m) { m.game.cleanFrom(m.game.scene("hall"), "m3t"); }, false, false},
        {"a second settings pass", [](Match3Scene& m) { m.scene().applySettings(); }, false, false},
        {"the board's next tick", [](Match3Scene& m) { m.game.ticks(m.scene(), 1); }, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.trace);
        KLog::clear();
        Match3Scene m("fun all %v %k {\n set %k 1\n}\n", "", "", true);
        m.game.ticks(m.scene(), 1);
        m.run(0, "get_figures ##kept #board 0\nset ##item ##kept[0]\nmap_array ##copy ##kept &all\n"
                 "count_array #before ##kept\n"
                 "set ##table #scene.table\nset ##board ##table[0]\nset ##boards[0] ##board\n");
        ASSERT_GT(m.number("#before"), 0);
        row.letGo(m);
        m.run(0, "set #n -1\ncount_array #n ##kept\nset #walked 0\nfor_each %f ##kept {\n add #walked 1\n}\n"
                 "get_type #list ##kept\nset #cell 0\nget_type #cell ##copy[0]\nget_type #figure ##item\n"
                 "print kept ##kept[0] ##copy[0] ##item\n"
                 "get_type #board ##board\nget_type #listed ##boards[0]\nget_type #fresh ##table[0]\n"
                 "set #columns -1\nset #columns ##board.columns_count\n"
                 "set #sevens -1\ncount_by_index #sevens ##board 7\nprint board ##board\n");
        const float items = row.listKept ? m.number("#before") : 0;
        EXPECT_EQ(m.number("#list"), row.listKept ? float(vtArray) : float(vtNone));
        EXPECT_EQ(m.number("#n"), row.listKept ? items : -1) << "a list that is gone has no count";
        EXPECT_EQ(m.number("#walked"), items);
        EXPECT_EQ(m.number("#cell"), row.listKept ? float(vtElement) : float(vtNone));
        EXPECT_EQ(m.number("#figure"), row.boardKept ? float(vtElement) : float(vtNone));
        EXPECT_EQ(MiniGameFixture::logCount("##item named something of scene m3t"), row.boardKept ? 0u : 1u);

        EXPECT_EQ(m.number("#board"), row.boardKept ? float(vtFunction) : float(vtNone));
        EXPECT_EQ(m.number("#listed"), row.boardKept ? float(vtFunction) : float(vtNone));
        EXPECT_EQ(m.number("#fresh"), float(vtFunction)) << "the table names the boards built since";
        EXPECT_EQ(m.number("#columns"), row.boardKept ? 4 : -1);
        if (row.boardKept)
            EXPECT_GT(m.number("#sevens"), 0);
        else
            EXPECT_EQ(m.number("#sevens"), 0) << "no board";
        const std::vector<std::string> printed = m.game.printed();
        ASSERT_FALSE(printed.empty());
        EXPECT_EQ(printed.back(), row.boardKept ? "board &m3t:match3" : "board ?");
        EXPECT_EQ(MiniGameFixture::logCount("##board named something of scene m3t"), row.boardKept ? 0u : 1u);
    }
}

// A board's element may be a clone of another scene's element: the board draws over that scene's
// picture, and over none once it is cleared. The control clones the board scene's own element.
TEST(EMatch3, aBoardOnAnElementClonedFromAnotherSceneDrawsItsPictureOnlyWhileItLives) {
    for (const bool lent : {true, false}) {
        SCOPED_TRACE(lent ? "cloned from the hall" : "cloned from the board scene's own");
        Match3Scene m(lent ? "init {\n clone_element hall:chest match3_03\n}\n"
                           : "init {\n clone_element $figure_00 match3_03\n}\n",
                      "", "", true);
        EMatch3& scene = m.scene();
        scene.applySettings(); // the boards again, the clone's among them
        ETable* cloned = nullptr;
        for (const std::unique_ptr<ETable>& board : scene.boards())
            if (std::strcmp(board->boardElement.name, "match3_03") == 0)
                cloned = board.get();
        ASSERT_NE(cloned, nullptr);
        ASSERT_NE(cloned->previousImage(), nullptr);
        m.game.ticks(scene, 1);
        m.game.cleanFrom(scene, "hall");
        m.game.ticks(scene, 2);
        EXPECT_EQ(cloned->previousImage() != nullptr, !lent);
    }
}

// An item that another scene's script adds to a board's list is made in the board's memory: the
// board takes it back with the list and hands it out again after that scene has been cleared.
TEST(EMatch3, anItemWrittenIntoABoardsListIsTheBoards) {
    Match3Scene m("", "", "", true);
    m.game.ticks(m.scene(), 1);
    m.run(0, "get_figures $hall:kept #board 0\nset $hall:kept[20] 5\n");
    m.game.ticks(m.scene(), 1);
    m.game.cleanFrom(m.scene(), "hall");
    // The lists take their items back last first: the second list reaches the one written.
    m.run(0, "get_figures #again #board 0\nget_figures #again #board 0\ncount_array #n #again\n"
             "get_type #t #again[0]\n");
    EXPECT_GT(m.number("#n"), 0);
    EXPECT_EQ(m.number("#t"), float(vtElement));
}

// A fade's block on a board's figure goes with the figure: at the scene's clear (a goto_clean
// while the fade runs) and when the board takes the figure back in play. The sanitizer build's
// leak check finds one left behind; the control fades the scene's own element.
TEST(EMatch3, aFadesBlockOnAFigureGoesWithTheFigure) {
    const struct {
        const char* trace;
        const char* faded;
        void (*letGo)(Match3Scene&);
    } rows[] = {
        {"a figure at the scene's clear", "#figure", [](Match3Scene& m) { m.game.cleanFrom(m.game.scene("hall"), "m3t"); }},
        {"control: the scene's own element at the clear", "$figure_00",
         [](Match3Scene& m) { m.game.cleanFrom(m.game.scene("hall"), "m3t"); }},
        {"a figure the board takes back while it fades", "#figure",
         [](Match3Scene& m) {
             m.run(0, "detach_figure #board #figure\n");
             m.game.ticks(m.scene(), 1001);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.trace);
        Match3Scene m("", "", "", true);
        m.game.ticks(m.scene(), 1);
        m.run(0, std::string("fadeout_fx ") + row.faded + " 100 {\n print faded\n}\nset #faded " + row.faded + "\n");
        m.game.ticks(m.scene(), 2);
        HoSceneVariable* faded = m.scene().findVariable(HoEngine::intern("#faded"));
        ESceneElement* element = faded ? faded->value->asElement() : nullptr;
        ASSERT_NE(element, nullptr);
        ASSERT_NE(element->fadeClosure, nullptr) << "the fade runs with its block";
        row.letGo(m);
    }
}

// A block on a detached figure runs only while the figure is the script's: one due after the board
// takes the figure back into its pool (1000 ticks after detach_figure) is dropped unrun, so a script
// counts its matched figures in e_m3_on_match, as docs/minigames.md says.
TEST(EMatch3, aBlockDueAfterTheBoardTakesTheFigureBackIsDroppedUnrun) {
    const struct {
        const char* trace;
        const char* fade;
        float count;
    } rows[] = {
        {"a fade ending after the figure goes back", "fadeout_fx #figure 20", 0},
        {"control: a fade ending while the figure is detached", "fadeout_fx #figure 0.3", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.trace);
        Match3Scene m("", "", "", true);
        m.game.ticks(m.scene(), 1);
        m.run(0, std::string("set #count 0\ndetach_figure #board #figure\n") + row.fade + " {\n add #count 1\n}\n");
        m.game.ticks(m.scene(), 2500);
        EXPECT_EQ(m.number("#count"), row.count);
    }
}

// The table goes in once at start-up, after the game's; docs/commands.md lists it.
TEST(EMatch3, theElevenCommandsAreRegisteredAndDocumented) {
    Match3Scene m;
    const std::string reference = testsupport::readFile(testsupport::sourceDir() / "docs/commands.md");
    int rows = 0;
    for (const HoScriptCommandDescription* row = EMatch3Commands::rows(); row->name[0]; ++row, ++rows) {
        EXPECT_EQ(HoScriptRegistry::findText(row->name), row) << row->name;
        EXPECT_STREQ(row->topic, "Mini-games");
        EXPECT_NE(reference.find(std::string("- `") + row->name + "` ("), std::string::npos) << row->name;
    }
    EXPECT_EQ(rows, 11);
}

// A handler that empties or remixes its own board while the board tick walks it: the work waits
// for the tick's end.
TEST(EMatch3, dropSideAndResetFromAnEventWaitForTheBoardTick) {
    Match3Scene m("fun e_m3_on_idle_reset %b {\n drop_side match3 1\n reset %b\n print idle\n}\n");
    ETable& board = *m.scene().boards()[0];
    int figures = 0;
    for (const EField& cell : board.cells)
        figures += cell.figure ? 1 : 0;
    ASSERT_GT(figures, 0);
    HoEngine::instance()->messageCallback = [](const char*, void*, HoEngine*) {};
    KLog::clear();
    board.tick(); // idle 1 raises the event, from inside the tick
    for (const EField& cell : board.cells)
        EXPECT_EQ(cell.figure, nullptr) << "emptied after the tick";
    EXPECT_NE(KLog::contents().find("radi"), std::string::npos);
    EXPECT_EQ(m.game.printed(), std::vector<std::string>{"idle"});
}

// What each cell holds: the figure's kind id, or -1.
std::vector<int> kindsOnBoard(const ETable& board) {
    std::vector<int> kinds;
    for (const EField& cell : board.cells)
        kinds.push_back(cell.figure ? cell.figure->kindId : -1);
    return kinds;
}

// A deal puts back the record's figures and drop side (the member's too) on that board alone;
// asked from the board's own event, it waits for the tick's end.
TEST(EMatch3, dealBoardDealsTheRecordAgain) {
    Match3Scene m("fun e_m3_on_idle_reset %b {\n if #deal == 1 {\n deal_board match3\n print dealt\n }\n}\n");
    ETable& board = *m.scene().boards()[0];
    ETable& other = *m.scene().boards()[1];
    const std::vector<int> dealt = kindsOnBoard(board);
    ASSERT_EQ(board.dropSide, 1) << "the record's side";
    for (const bool fromEvent : {false, true}) {
        SCOPED_TRACE(fromEvent ? "from the board's event" : "from the scene's script");
        HoEngine::instance()->messageCallback = [](const char*, void*, HoEngine*) {};
        m.run(0, "drop_side match3 3\nset #board.drop_side 3\n");
        m.run(1, "drop_side match3_02 3\n");
        m.game.ticks(m.scene(), 2);
        ASSERT_NE(kindsOnBoard(board), dealt);
        const std::vector<int> otherBefore = kindsOnBoard(other);
        if (fromEvent) {
            m.run(0, "set #deal 1\n");
            board.idleCount = 0;
            board.tick(); // raises the idle event, which deals; the deal waits for the tick's end
            m.run(0, "set #deal 0\n");
        } else {
            m.run(0, "deal_board match3\n");
        }
        EXPECT_EQ(kindsOnBoard(board), dealt);
        EXPECT_EQ(board.dropSide, 1);
        EXPECT_EQ(EValue::numberOr(&board.dropSideValue, -1), 1);
        EXPECT_EQ(kindsOnBoard(other), otherBefore);
    }
    EXPECT_EQ(m.game.printed(), std::vector<std::string>{"dealt"});
}

// Boards are not saved: a game saved mid-swap loads with boards built again from their records.
class EMatch3Save : public ::testing::TestWithParam<bool> {};

TEST_P(EMatch3Save, aLoadedGameBuildsTheBoardsAgain) {
    const bool xml = GetParam();
    Match3Scene m("", std::string("startup=m3t\nscenes.paths.gameplay=scenes/\nserialization.xml=") + (xml ? "1" : "0") +
                          "\n");
    ETable& board = *m.scene().boards()[0];
    board.dropSpeed.setNumber(1);
    EField* a = board.cellAt(0, 0);
    EField* b = board.cellAt(1, 1);
    ASSERT_TRUE(a->figure && b->figure);
    a->pullFigure(*b, false);
    m.game.ticks(m.scene(), 2);
    ASSERT_EQ(a->moveState, EField::kSwap);
    const std::string bytes = m.game.saveContent(xml);
    m.game.restartAndLoad(xml, bytes);
    EMatch3& loaded = m.scene();
    loaded.restoreSavedState();
    ASSERT_EQ(loaded.boards().size(), 2u);
    EXPECT_TRUE(loaded.boards()[0]->started);
    EXPECT_EQ(loaded.boards()[0]->cellAt(0, 0)->moveState, EField::kRest);
    const EValue* table = loaded.getMember(HoEngine::intern("table"));
    ASSERT_TRUE(table && table->asArray() && table->asArray()->count() == 2);
    EXPECT_EQ((*table->asArray())[0]->asFunction(), loaded.boards()[0].get());
}

INSTANTIATE_TEST_SUITE_P(BothForms, EMatch3Save, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "xml" : "binary"; });
