#include "ContentFixture.h"
#include "PointerFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Game/Content/HoContent.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Platform/Images/KPngWriter.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A room with a pictured lamp and a coin to pick, a hall with two pictured chests and a spark
// source, a hud with a face icon over the inventory bar, and the item "coin". Each case keeps
// something of one scene in a holder outside it, clears that scene (or, the control, leaves it
// as it is), runs frames with the pointer over the room's elements and over the bar, drawn, and
// then runs a line that reads what is kept.
class ClearedSceneHoldersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildTrigTables(); }

    void start(const std::string& settings) {
        ASSERT_TRUE(pointer.ready());
        set = nullptr;
        owned.reset();
        owned = std::make_unique<ContentFixture>();
        owned->write("data/content.cfg", "main=c\n");
        owned->write("data/game.cfg", "startup=room\nscenes.paths.gameplay=scenes/\nscenes.paths.common=common/\n"
                                      "scenes.paths.inventory=inventory/\nscenes.transition.camera_zoom=0\n" +
                                          settings);
        owned->write("data/c/scenes.cfg", "data/c/common/hud/hud\ndata/c/scenes/room/room\ndata/c/scenes/hall/hall\n");
        owned->write("data/c/inventory/inventory.cfg", "coin\n");
        const std::string at = "\nI pic.png\nW 40\nH 40\nX 1\nK 0 ";
        owned->write("data/c/common/hud/hud.scene",
                     "O inventory_background\nW 320\nH 40\nX 1\nK 0 160\nY 1\nK 0 220\nZ 1\nK 0 10\n"
                     "O face_icon:pic.png" + at + "20\nY 1\nK 0 20\n");
        owned->write("data/c/scenes/room/room.scene", "O lamp:pic.png" + at + "100\nY 1\nK 0 100\n"
                                                      "O coin:inventory" + at + "200\nY 1\nK 0 100\n"
                                                      "C rg\nc lamp\n");
        owned->write("data/c/scenes/room/room.script", "fun hovered {\n print hovered\n}\ninit {\n}\n");
        owned->write("data/c/scenes/hall/hall.scene", "O chest:pic.png" + at + "60\nY 1\nK 0 60\n"
                                                      "O chest2:pic.png" + at + "260\nY 1\nK 0 60\n"
                                                      "O sparks:sparks.particles\nI spark.png\nW 8\nH 8\n");
        owned->write("data/c/scenes/hall/sparks.particles", "E 50\nL 1\nI spark.png 1 1 0 0 0\n");
        owned->write("data/c/scenes/hall/hall.script", "init {\n}\n");
        const std::vector<uint32_t> solid(8 * 8, 0xFFFF8000u);
        for (const char* folder : {"data/c/common/hud/", "data/c/scenes/room/", "data/c/scenes/hall/"})
            for (const char* name : {"pic.png", "spark.png"})
                ASSERT_TRUE(KPngWriter::writeFile((owned->folder() / folder / name).string(), 8, 8, solid.data()));
        owned->startEngine();
        set = &owned->current();
        settle();
        owned->printed();
    }

    HoScene* scene(const char* name) { return set->scenes().findScene(name); }
    void walkTo(const char* name) {
        set->transition().gotoScene(scene(name), nullptr);
        settle();
    }
    void settle() {
        for (int i = 0; i < 1000 && (set->transitionState != kTransitionNone || !set->scenes().activeScene()); ++i)
            set->tick();
        set->tick();
    }
    void run(const char* sceneName, const std::string& text) {
        if (!text.empty())
            owned->runInScene(*scene(sceneName), text);
    }
    // Frames as a player gives them: the pointer over the lamp, over the coin's place, then over
    // the bar's items, each frame drawn.
    void frames() {
        std::vector<std::pair<float, float>> places{{100, 100}, {200, 100}, {160, 220}};
        if (HoInventoryItem* coin = set->inventory().findItemNamed("coin"))
            places.emplace_back(coin->x + coin->width / 2, coin->y + coin->height / 2);
        for (const auto& [x, y] : places)
            for (int i = 0; i < 8; ++i) {
                pointer.moveTo(x, y);
                set->tick();
                set->render();
            }
    }

    void TearDown() override { owned.reset(); }

    PointerFixture pointer;
    std::unique_ptr<ContentFixture> owned; // the game folder and engine of the current case
    HoContent* set = nullptr;
};

// Each row keeps something of one scene where another scene, the hud, an effect, a flight,
// an item or an emitter holds it, then clears that scene; the control walks the same way
// without clearing. Afterwards nothing reads the cleared scene's memory, and what was kept
// reads as nothing (or as the live scene's), as a missing element does.
TEST_F(ClearedSceneHoldersTest, NothingOutsideAClearedSceneReadsIt) {
    struct Case {
        const char* name;
        const char* settings;
        const char* keep;      // run in the room
        const char* clear;     // run in the room; the control runs it with "goto" for "goto_clean"
        const char* then;      // run in the room after the frames
        Lines cleared, control; // what the frames and "then" print
        const char* where = "room"; // where "keep" and "clear" run and the frames look
    };
    const Case cases[] = {
        {"an element's parent in another scene", "", "set_parent $lamp hall:chest", "goto_clean hall", "", {}, {}},
        {"an element linked to another scene's", "", "link_element $lamp hall:chest", "goto_clean hall", "", {}, {}},
        {"an element showing another scene's picture", "", "set_image $lamp hall:chest", "goto_clean hall", "", {}, {}},
        {"a copy of another scene's element", "", "clone_element hall:chest chestcopy", "goto_clean hall", "", {}, {}},
        {"another scene's element in a group", "", "group_add hall:chest $$rg", "goto_clean hall", "hide $$rg", {},
         {}},
        {"the hud showing a location's picture", "", "msg_top hello $hud:face_icon $lamp 3", "goto_clean room", "", {},
         {}},
        {"the hud showing a torn-down location's picture", "lazy_load=1\nsingle_scene=1\n",
         "msg_top hello $hud:face_icon $lamp 3", "goto hall", "", {}, {}},
        {"a hud stretch between a location's elements", "", "effect_stretch $hud:face_icon hall:chest hall:chest2",
         "goto_clean hall", "", {}, {}},
        {"a brush of another scene's element", "", "effect_brush $lamp hall:chest", "goto_clean hall", "", {}, {}},
        {"a flight of a picked element", "", "pick $coin", "goto_clean room", "print ^coin.count", {"1"}, {"1"}},
        {"a flight of an element picked 0.2 s before", "", "pick $coin", "after 0.2 {\n goto_clean room\n}",
         "print ^coin.count", {"1"}, {"1"}},
        {"an emitter following another scene's elements", "", "emit hall:sparks hall:chest 0 0 1 1",
         "goto_clean hall", "", {}, {}},
        {"an emitter following its own scene's elements as it reloads", "", "emit $sparks $chest 0 0 1 1",
         "goto_clean hall", "", {}, {}, "hall"},
    };
    for (const Case& c : cases)
        for (const bool clears : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (clears ? "" : " (control)"));
            start(c.settings);
            walkTo(c.where);
            run(c.where, c.keep);
            std::string clear = c.clear;
            if (const size_t at = clear.find("goto_clean "); !clears && at != std::string::npos)
                clear.replace(at, 11, "goto ");
            run(c.where, clear);
            settle();
            walkTo(c.where);
            frames();
            run("room", c.then);
            EXPECT_EQ(owned->printed(), clears ? c.cleared : c.control);
        }
}

} // namespace
