#include "MiniGameFixture.h"

#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/HoScene.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A match-3 board of one kind whose picture element "gem" has no picture; extra is appended to
// the description before it is published.
std::string match3Script(const std::string& extra) {
    return "fun props {\n}\nfun k0 {\n}\ninit {\n"
           " set &props.table $table\n"
           " set &k0.background $gem\n set &k0.foreground 0\n set &k0.color 1\n set &k0.type 0\n"
           " set &k0.drop_chance 10\n set #figures[0] &k0\n set &props.figures #figures\n" +
           extra + " set &props.created 1\n set #mg_match3Properties &props\n}\n";
}

const char* const kMatch3Scene = "O table\nW 100\nH 100\nO gem\nW 8\nH 8\n";

} // namespace

// A cause met on every tick or draw is told once, however many frames pass; what changes it (the
// game's settings, the scene's clear) lets it be told once more.
TEST(ToldOnce, ACauseThatStandsIsToldOnceUntilItChanges) {
    struct Case {
        const char* cause;
        const char* scene; // the scene that meets it, under data/c/scenes/
        std::string sceneText, scriptText;
        std::string line; // a part of what the log says
        std::function<void(MiniGameFixture&, HoScene&)> change;
    };
    const Case cases[] = {
        {"a zoom-zone search without the element its list hangs on", "room/mho", "O BACKGROUND\nW 100\nH 100\n", "",
         "Error in data/c/scenes/room/mho/mho.scene: the search of zoom zone room_mho has no element "
         "inventory_mho_background",
         [](MiniGameFixture&, HoScene& scene) { scene.clear(); }},
        {"a board size out of range, then another", "match3_t", kMatch3Scene, match3Script(" set &props.cols 101\n"),
         "match3: cols must be 1 to 100, the board is not built",
         [](MiniGameFixture& game, HoScene& scene) { game.base.runInScene(scene, "set &props.cols 102"); }},
        {"a board size out of range, then a reset", "match3_t", kMatch3Scene, match3Script(" set &props.rows 0\n"),
         "match3: rows must be 1 to 100, the board is not built (it is 0)",
         [](MiniGameFixture& game, HoScene& scene) { game.base.runInScene(scene, "call match3_reset"); }},
        // Fields that do not cover the board leave it unbuilt: the kinds are read again each tick.
        {"a kind without a picture on a board that cannot build", "match3_t", kMatch3Scene,
         match3Script(" set &props.cols 2\n set &props.rows 2\n set &f0.figure 0\n set #fields[0] &f0\n"
                      " set &props.fields #fields\n"),
         "match3: kind 0 has no background picture",
         [](MiniGameFixture& game, HoScene& scene) { game.base.runInScene(scene, "call match3_reset"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        MiniGameFixture game;
        const std::string scene = c.scene;
        const std::string name = scene.substr(scene.rfind('/') + 1);
        game.base.write("data/c/scenes/room/room.scene", "O BACKGROUND\nW 100\nH 100\n");
        game.base.write("data/c/scenes/" + scene + "/" + name + ".scene", c.sceneText);
        game.base.write("data/c/scenes/" + scene + "/" + name + ".script", c.scriptText);
        game.base.writeSet("scenes.paths.gameplay=scenes/\n", {"data/c/scenes/room/room", "data/c/scenes/" + scene + "/" + name});
        KLog::clear();
        game.base.startEngine();
        std::string fullName = scene;
        std::replace(fullName.begin(), fullName.end(), '/', '_');
        HoScene& played = game.scene(fullName);
        game.ticks(played, 300);
        EXPECT_EQ(MiniGameFixture::logCount(c.line), 1u) << KLog::contents();
        c.change(game, played);
        game.ticks(played, 300);
        EXPECT_EQ(MiniGameFixture::logCount(c.line), 2u) << KLog::contents();
    }
}
