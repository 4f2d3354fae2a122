#include "BallChain/ZumaFixture.h"
#include "BubbleShooter/BubbleFixture.h"
#include "Mahjong/MahjongFixture.h"
#include "Match3Scene/Match3BoardFixture.h"
#include "MiniGameFixture.h"

#include "Core/App/HoEngine.h"
#include "MiniGames/Mahjong/EFigure.h"
#include "MiniGames/Match3Engine/EMatch3.h"
#include "MiniGames/Match3Scene/HoScenesMatch3.h"
#include "MiniGames/Match3Scene/Match3Types.h"
#include "support/ArchiveMaker.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Each board game raises an event from inside its own loop; the event's handler runs goto_clean
// of its own scene. The clear waits for the scene's code to return, the rest of the handler never
// runs, and the game plays on. The control runs the same goto_clean one block later.

namespace {

struct OwnEvent {
    const char* game;
    const char* event;
    const char* formals; // what the game needs declared to raise the event
};

// The handler of the row's event once the test arms it: prints the event's name, runs body,
// prints "after". A reload disarms it.
std::string handlerOf(const OwnEvent& row, const std::string& body) {
    return std::string("fun ") + row.event + " " + row.formals + " {\n if #armed == 1 {\n  print " + row.event +
           "\n" + body + "  print after\n }\n}\n";
}

// One board game with a scene of the test's own whose init prints "started".
class BoardGame {
public:
    virtual ~BoardGame() = default;
    virtual void start(const std::string& handlers) = 0;
    // Arms the handler; lines() holds what comes from here on.
    void arm() {
        fixture().printed();
        scene().findOrCreateVariable("#armed")->value->setNumber(1);
    }
    // Plays until the event has been raised (or gives up).
    virtual void raise(const std::string& event) = 0;
    virtual MiniGameFixture& fixture() = 0;
    virtual HoScene& scene() = 0;
    virtual const char* sceneName() const = 0;
    // Each tick lets a reload's old pools go after it, as the set's tick does.
    void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            fixture().ticks(scene(), 1);
            scene().dropRetired();
        }
    }
    // Ticks until a printed line names the event, at most count ticks.
    void ticksUntil(const std::string& event, int count) {
        for (int i = 0; i < count && !seen(event); ++i)
            ticks(1);
    }
    bool seen(const std::string& event) {
        for (const std::string& line : fixture().printed())
            lines_.push_back(line);
        return std::find(lines_.begin(), lines_.end(), event) != lines_.end();
    }
    std::vector<std::string> lines() {
        seen("");
        return lines_;
    }

private:
    std::vector<std::string> lines_;
};

class ZumaGame : public BoardGame {
public:
    void start(const std::string& handlers) override {
        game_.start(" set #zuma_normal_speed 0\n set #zuma_special_chance 0\n set #zuma_bomb_chanse 0\n"
                    " set #zuma_slow_chanse 0\n print started\n",
                    handlers);
        game_.straightPath(2000);
        game_.zuma().setSpawnedCount(100);
    }
    void raise(const std::string& event) override {
        if (event == "onBallReachedEnd") {
            game_.inject("01", 1881);
        } else {
            game_.inject("00", 100);
            game_.zuma().fire();
            game_.zuma().shot()->setX(95);
            game_.zuma().shot()->setY(100);
        }
        ticksUntil(event, 5);
    }
    MiniGameFixture& fixture() override { return game_.game; }
    HoScene& scene() override { return game_.zuma(); }
    const char* sceneName() const override { return "zuma"; }

private:
    ZumaFixture game_;
};

class BubbleGame : public BoardGame {
public:
    void start(const std::string& handlers) override {
        game_.start(" set #e_start_with_random_rows -1\n set #_new_bubbles_after 0\n set $b3.bomb 1\n print started\n",
                    handlers);
    }
    void raise(const std::string& event) override {
        if (event == "onBubbleDroped") {
            game_.placeRows({"1", "", "234"});
            game_.bubbles().dropUnconnected();
        } else if (event == "onBubbleDrop") {
            // The bomb pops its neighbours; what hung from them falls.
            game_.placeRows({"000", "1"});
            game_.shoot(0, 100, 300, 180);
        } else {
            game_.placeRows({"00"});
            game_.shoot(0, 40, 200, 180);
        }
        ticksUntil(event, 60);
    }
    MiniGameFixture& fixture() override { return game_.game; }
    HoScene& scene() override { return game_.bubbles(); }
    const char* sceneName() const override { return "bubbleshooter"; }

private:
    BubbleFixture game_;
};

// A board that a swap of its middle column's top two figures completes a row of 0s on, with
// spawners over every column.
class Match3SceneGame : public BoardGame {
public:
    void start(const std::string& handlers) override {
        game_.writeScene("match3_t", "", "init {\n print started\n}\n" + handlers);
        game_.start({"match3_t"});
        scene_ = &game_.sceneAs<HoScenesMatch3>("match3_t");
        properties_ = std::make_unique<Match3Properties>(*scene_, 3, 3);
        properties_->addPlainKinds(6);
        properties_->setFields({0, 1, 0, 2, 0, 2, 1, 2, 1}, {kCellSpawner, kCellSpawner, kCellSpawner});
        properties_->publish();
        ticks(1);
    }
    void raise(const std::string& event) override {
        ASSERT_TRUE(scene_->built());
        Match3Figure* a = scene_->cellAt(1, 0)->figure;
        Match3Figure* b = scene_->cellAt(1, 1)->figure;
        scene_->placeOnScreen(*a);
        scene_->placeOnScreen(*b);
        game_.pointTo(a->screenX, a->screenY);
        game_.hold(true);
        ticks(1);
        game_.pointTo(b->screenX, b->screenY);
        ticks(1);
        game_.hold(false);
        ticksUntil(event, 300);
    }
    MiniGameFixture& fixture() override { return game_; }
    HoScene& scene() override { return *scene_; }
    const char* sceneName() const override { return "match3_t"; }

private:
    MiniGameFixture game_;
    HoScenesMatch3* scene_ = nullptr;
    std::unique_ptr<Match3Properties> properties_;
};

// An engine board "match3" (100 x 100 around (100, 100)) of 3 x 3 cells; dragging the middle 0
// down completes the bottom row, and spawners over every column refill it.
class BoardsGame : public BoardGame {
public:
    // dealt: the event comes from deal_board run by a block of the scene's script, not a drag.
    explicit BoardsGame(bool dealt = false) : dealt_(dealt) {}
    void start(const std::string& handlers) override {
        game_.base.write("data/templates.cfg", "m3own=NSMatch3::EMatch3\n");
        game_.base.write("data/c/scenes/m3own/board.recipe", "size 3 3\nrow 3 2 4\nrow 2 0 3\nrow 0 1 0\n"
                                                            "spawner 0 0 2 sequence loop 4\n"
                                                            "spawner 0 1 2 sequence loop 3\n"
                                                            "spawner 0 2 2 sequence loop 2\n");
        const std::string folder = (game_.base.folder() / "data/c/scenes/m3own/").string();
        ASSERT_TRUE(testsupport::run(testsupport::toolPath("m3level") + " '" + folder + "m3own.m3bin' '" + folder +
                                     "board.recipe'"));
        game_.writePicture("m3own", "board.png", 4, 4, 0xFF204060u);
        std::string text = "O match3:board.png\nI board.png\nW 100\nH 100\nX 1\nK 0 100\nY 1\nK 0 100\n";
        for (int slot = 0; slot < 5; ++slot) {
            const std::string picture = "f" + std::to_string(slot) + ".png";
            game_.writePicture("m3own", picture, 8, 8, 0xFF000000u | (0x330000u * uint32_t(slot + 1)));
            text += "O figure_0" + std::to_string(slot) + ":" + picture + "\nI " + picture + "\nW 8\nH 8\n";
        }
        game_.writeScene("m3own", text, "init {\n print started\n}\n" + handlers);
        game_.start({"m3own"});
        ASSERT_EQ(game_.sceneAs<NSMatch3::EMatch3>("m3own").boards().size(), 1u);
        game_.sceneAs<NSMatch3::EMatch3>("m3own").boards()[0]->dropSpeed.setNumber(5);
    }
    void raise(const std::string& event) override {
        if (dealt_) {
            game_.base.runInScene(scene(), "deal_board match3\n");
            ticksUntil(event, 1);
            return;
        }
        // The middle cell's centre, then a quarter of the board down.
        game_.pointTo(100, 100);
        game_.hold(true);
        ticks(1);
        game_.pointTo(100, 125);
        ticks(1);
        game_.hold(false);
        ticksUntil(event, 1000);
    }
    MiniGameFixture& fixture() override { return game_; }
    HoScene& scene() override { return game_.scene("m3own"); }
    const char* sceneName() const override { return "m3own"; }

private:
    MiniGameFixture game_;
    bool dealt_;
};

class MahjongGame : public BoardGame {
public:
    void start(const std::string& handlers) override {
        MahjongSetup setup;
        setup.init = " print started\n";
        setup.functions = handlers;
        game_.start(setup);
        MiniGameFixture::seed(4);
        game_.mahjong().reset(0);
        game_.board().inputEnabled = true;
        ticks(1);
    }
    void raise(const std::string& event) override {
        EFigure *a = nullptr, *b = nullptr;
        ASSERT_TRUE(game_.board().findFreePair(a, b));
        // The pair made special or normal as the event asks.
        b->face = a->face;
        a->special = b->special = event == "e_mj_on_match_special" ? 1 : 0;
        game_.click(a);
        if (!seen(event))
            game_.click(b);
        ticksUntil(event, 5);
    }
    MiniGameFixture& fixture() override { return game_.game; }
    HoScene& scene() override { return game_.mahjong(); }
    const char* sceneName() const override { return "tiles"; }

private:
    MahjongFixture game_;
};

std::unique_ptr<BoardGame> makeGame(const std::string& name) {
    if (name == "zuma")
        return std::make_unique<ZumaGame>();
    if (name == "bubbles")
        return std::make_unique<BubbleGame>();
    if (name == "match3")
        return std::make_unique<Match3SceneGame>();
    if (name == "boards")
        return std::make_unique<BoardsGame>();
    if (name == "boards_dealt")
        return std::make_unique<BoardsGame>(true);
    return std::make_unique<MahjongGame>();
}

size_t countOf(const std::vector<std::string>& lines, const std::string& line) {
    return size_t(std::count(lines.begin(), lines.end(), line));
}

class ClearFromOwnEvent : public ::testing::TestWithParam<OwnEvent> {};

} // namespace

TEST_P(ClearFromOwnEvent, WaitsForTheScenesCodeToReturnAndTheRestOfTheHandlerStops) {
    const OwnEvent row = GetParam();
    std::unique_ptr<BoardGame> game = makeGame(row.game);
    game->start(handlerOf(row, std::string("  goto_clean ") + game->sceneName() + "\n"));
    game->arm();
    game->raise(row.event);
    ASSERT_TRUE(game->seen(row.event)) << testing::PrintToString(game->lines());
    // By the end of the tick that raised the event the scene was reloaded, and nothing of its
    // old script ran after the clear.
    EXPECT_EQ(countOf(game->lines(), "started"), 1u) << testing::PrintToString(game->lines());
    game->ticks(30);
    const std::vector<std::string> lines = game->lines();
    EXPECT_EQ(countOf(lines, row.event), 1u) << testing::PrintToString(lines);
    EXPECT_EQ(countOf(lines, "after"), 0u);
    EXPECT_EQ(countOf(lines, "started"), 1u);
}

TEST_P(ClearFromOwnEvent, TheSameClearOneBlockLaterIsTheControl) {
    const OwnEvent row = GetParam();
    std::unique_ptr<BoardGame> game = makeGame(row.game);
    game->start(handlerOf(row, ""));
    game->arm();
    game->raise(row.event);
    ASSERT_TRUE(game->seen(row.event)) << testing::PrintToString(game->lines());
    game->fixture().cleanFrom(game->scene(), game->sceneName());
    game->ticks(30);
    const std::vector<std::string> lines = game->lines();
    EXPECT_EQ(countOf(lines, "started"), 1u) << testing::PrintToString(lines);
    EXPECT_GE(countOf(lines, "after"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    BoardGames, ClearFromOwnEvent,
    ::testing::Values(OwnEvent{"bubbles", "onDestroyed", ""}, OwnEvent{"bubbles", "onBubbleDroped", ""},
                      OwnEvent{"bubbles", "onBubbleDrop", ""}, OwnEvent{"zuma", "onHit", ""},
                      OwnEvent{"zuma", "onBallReachedEnd", ""},
                      OwnEvent{"match3", "onStartDestroying", "%t %k %x %y %c %r"},
                      OwnEvent{"match3", "onDroped", "%t %k %x %y %c %r"},
                      OwnEvent{"match3", "onDestroyed", "%t %k %x %y %c %r"}, OwnEvent{"match3", "onMove", ""},
                      OwnEvent{"boards", "e_m3_on_select", ""}, OwnEvent{"boards", "e_m3_on_match", ""},
                      OwnEvent{"boards", "e_m3_on_spawn", ""}, OwnEvent{"boards", "e_m3_on_mix", ""},
                      OwnEvent{"boards", "e_m3_on_drag", ""}, OwnEvent{"boards", "e_m3_on_diselect", ""},
                      OwnEvent{"boards", "e_m3_on_drop", ""}, OwnEvent{"boards_dealt", "e_m3_on_spawn", ""},
                      OwnEvent{"mahjong", "e_mj_on_select", ""},
                      OwnEvent{"mahjong", "e_mj_on_match_normal", ""},
                      OwnEvent{"mahjong", "e_mj_on_match_special", ""}),
    [](const ::testing::TestParamInfo<OwnEvent>& info) { return std::string(info.param.game) + "_" + info.param.event; });

// A hint search run from outside the tick (the replay bots run it between ticks) that finds no
// move resets the board and raises onResetFigures for each figure: a handler that cleans its own
// scene waits for the search's loop, and the rest of the handler never runs.
TEST(ClearFromOwnEventOutsideTheTick, AHintSearchThatResetsTheBoardIsTheScenesOwnCode) {
    MiniGameFixture game;
    game.writeScene("match3_t", "",
                    "init {\n print started\n}\nfun onResetFigures {\n print reset\n goto_clean match3_t\n print after\n}\n");
    game.start({"match3_t"});
    HoScenesMatch3& scene = game.sceneAs<HoScenesMatch3>("match3_t");
    Match3Properties board(scene, 3, 3);
    board.addPlainKinds(6);
    board.setFields({0, 1, 2, 3, 4, 5, 1, 2, 3}); // no kind three times: no move
    board.publish();
    game.ticks(scene, 1);
    ASSERT_TRUE(scene.built());
    game.printed();
    EXPECT_EQ(scene.findHintFigure(), nullptr);
    const std::vector<std::string> lines = game.printed();
    EXPECT_EQ(countOf(lines, "reset"), 1u) << testing::PrintToString(lines);
    EXPECT_EQ(countOf(lines, "after"), 0u);
    EXPECT_EQ(countOf(lines, "started"), 1u); // reloaded once the search returned
    EXPECT_FALSE(scene.built());
}
