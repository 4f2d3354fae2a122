#include "ClearedScenesFixture.h"

#include "Core/App/HoTrig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class ClearedSceneHoldersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildTrigTables(); }
    void TearDown() override { stage.stop(); }

    ClearedScenesStage stage;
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
            ASSERT_TRUE(stage.ready());
            stage.start(c.settings);
            stage.walkTo(c.where);
            stage.run(c.where, c.keep);
            std::string clear = c.clear;
            if (const size_t at = clear.find("goto_clean "); !clears && at != std::string::npos)
                clear.replace(at, 11, "goto ");
            stage.run(c.where, clear);
            stage.settle();
            stage.walkTo(c.where);
            stage.frames();
            stage.run("room", c.then);
            EXPECT_EQ(stage.printed(), clears ? c.cleared : c.control);
        }
}

} // namespace
