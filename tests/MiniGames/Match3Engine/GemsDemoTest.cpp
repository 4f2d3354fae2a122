#include "MiniGameFixture.h"

#include "Match3EngineBot.h"

#include "Core/App/HoEngine.h"
#include "Game/Content/HoContent.h"
#include "MiniGames/Match3Engine/EMatch3.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace NSMatch3;

namespace {

// The demo's gems scene alone in a set, as data/templates.cfg makes it a match-3 engine scene.
struct Gems {
    Gems() {
        game.base.useDemoData();
        game.base.writeSet("", {"data/arcade/scenes/gems/gems"});
        game.base.startEngine();
        HoEngine::instance()->messageCallback = [](const char*, void*, HoEngine*) {};
        game.base.printed();
        MiniGameFixture::seed(4);
    }
    EMatch3& scene() { return game.sceneAs<EMatch3>("gems"); }
    float removed() {
        HoSceneVariable* variable = scene().findVariable(HoEngine::intern("#removed"));
        return variable ? variable->value->number() : -1;
    }

    MiniGameFixture game;
};

int filled(const ETable& board) {
    int count = 0;
    for (const EField& cell : board.cells)
        count += cell.figure ? 1 : 0;
    return count;
}

// Plays with the bot until 40 figures are gone or 4,000 ticks passed; what was printed, the
// gestures and the boards' final figures, as one log.
std::vector<std::string> play(Gems& gems, int& ticks) {
    std::vector<std::string> log;
    Match3EngineBot bot;
    ticks = 0;
    while (ticks < 4000 && gems.removed() < 40) {
        BotAction action;
        if (bot.nextAction(gems.scene(), action)) {
            log.push_back("swipe " + std::to_string(int(action.x[0])) + "," + std::to_string(int(action.y[0])));
            ticks += gems.game.play(gems.scene(), action);
        } else {
            gems.game.ticks(gems.scene(), 1);
            ++ticks;
        }
        for (const std::string& line : gems.game.printed())
            log.push_back(line);
    }
    for (const auto& board : gems.scene().boards())
        for (const EField& cell : board->cells)
            log.push_back(cell.figure ? std::to_string(cell.figure->kindId) : ".");
    return log;
}

} // namespace

// Both boards fill from their records: the first keeps the figures its record places.
TEST(GemsDemo, bothBoardsFillFromTheirRecords) {
    Gems gems;
    EMatch3& scene = gems.scene();
    ASSERT_EQ(scene.boards().size(), 2u);
    EXPECT_STREQ(scene.boards()[0]->boardElement.name, "match3");
    EXPECT_STREQ(scene.boards()[1]->boardElement.name, "match3_b");
    gems.game.ticks(scene, 400);
    EXPECT_EQ(filled(*scene.boards()[0]), 48) << "all but the closed centre";
    EXPECT_EQ(filled(*scene.boards()[1]), 25);
    EXPECT_EQ(scene.boards()[0]->cellAt(3, 3)->figure, nullptr);
    EXPECT_EQ(scene.boards()[0]->cellAt(1, 5)->figure->kindId, 1) << "the locked figure stays";
    EXPECT_EQ(EValue::readNumber(&scene.boards()[0]->dropSpeed), 6) << "set by the script";
    // The first template's figures carry its two sparkles.
    for (const EField& cell : scene.boards()[0]->cells) {
        if (cell.figure && cell.figure->kindId == 0) {
            EXPECT_EQ(cell.figure->subFigures.size(), 3u) << "two sparkles and the pattern's glint";
        }
    }
}

// The bot wins within 4,000 ticks, the second board turning on the way, and a second game from
// the same seed plays the same.
TEST(GemsDemo, seededPlayRemovesFortyFiguresTheSameWayTwice) {
    std::vector<std::string> logs[2];
    for (std::vector<std::string>& log : logs) {
        Gems gems;
        int ticks = 0;
        log = play(gems, ticks);
        EXPECT_GE(gems.removed(), 40) << ticks << " ticks";
        EXPECT_NE(std::find(log.begin(), log.end(), "demo: gems match3_b refills falling right"), log.end());
        EXPECT_NE(std::find(log.begin(), log.end(), "demo: gems won"), log.end());
        EXPECT_EQ(gems.scene().boards()[1]->dropSide, 1) << "the member keeps the side";
    }
    EXPECT_EQ(logs[0], logs[1]);
}
