#include "ClearedScenesFixture.h"
#include "ContentFixture.h"
#include "PointerFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Game/Content/HoContent.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Platform/Images/KPngWriter.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Ends the test program when a case runs past its time: a loop that never ends fails the test
// instead of holding it up.
class CaseTimeLimit {
public:
    explicit CaseTimeLimit(std::string name, std::chrono::seconds limit = std::chrono::seconds(120))
        : watcher_([this, name = std::move(name), limit] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
                  std::fprintf(stderr, "%s never ended\n", name.c_str());
                  std::abort();
              }
          }) {}
    ~CaseTimeLimit() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        watcher_.join();
    }
    CaseTimeLimit(const CaseTimeLimit&) = delete;
    CaseTimeLimit& operator=(const CaseTimeLimit&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread watcher_; // last: it starts once the rest is there
};

// The log's lines that hold text.
int logged(const std::string& text) {
    std::istringstream log(KLog::contents());
    int count = 0;
    for (std::string line; std::getline(log, line);)
        count += line.find(text) != std::string::npos;
    return count;
}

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
        Lines toldOnce = {};        // log lines (a part of each) the clear writes exactly once
        const char* roomInit = "";  // the room's own init
        const char* controlSettings = nullptr; // the control's, when it differs by them and not by the clear
    };
    const Case cases[] = {
        {"an element's parent in another scene", "", "set_parent $lamp hall:chest", "goto_clean hall",
         "print $lamp.parent", {"$"}, {"$hall:chest"}}, // "$": no parent, as an element that never had one
        {"an element linked to another scene's", "", "link_element $lamp hall:chest", "goto_clean hall", "", {}, {}},
        {"an element's text naming another scene's element", "", "set $lamp.text e'hall:chest", "goto_clean hall",
         "print $lamp.text", {"?"}, {"$hall:chest"}},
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
        {"a flight raising a cleared room's signal", "", "wait !landed {\n print landed\n}\npick $coin !landed",
         "goto_clean room", "print ^coin.count", {"1"}, {"landed", "1"}},
        {"an item's hover hook of a cleared room", "", "pick ^coin\nset ^coin.on_hover &hovered", "goto_clean room",
         "", {}, {"hovered"}},
        {"an emitter following another scene's elements", "", "emit hall:sparks hall:chest 0 0 1 1",
         "goto_clean hall", "", {}, {}},
        {"an emitter following its own scene's elements as it reloads", "", "emit $sparks $chest 0 0 1 1",
         "goto_clean hall", "", {}, {}, "hall"},
        // The room's own init opens the hall over it: walking back into the room tears the open
        // hall down (one location kept), and nothing of it may tick afterwards.
        {"a location open over the room as the walk tears it down", "lazy_load=1\nsingle_scene=1\n", "",
         "goto hall", "print $hall:hv", {"?"}, {"$hall:chest"}, "room", {}, "open hall", "lazy_load=1\n"},
        // The close-up's function is found again in the reloaded close-up.
        {"an item's check function of its cleared close-up", "", "pick ^box", "after 0.3 {\n goto_clean box\n}",
         "print ##checked",
         {"1"}, {"1"}},
        // The frames of the bar's items stay for the set: their reload is refused at its line.
        {"the frame of the bar's items", "", "pick ^coin", "goto_clean inventory_frame", "", {}, {}, "room",
         {"Error in script test, line 2: goto_clean cannot reload inventory_frame"}},
        {"the frame of items with a close-up", "", "pick ^box", "goto_clean inventory_plus", "", {}, {}, "room",
         {"Error in script test, line 2: goto_clean cannot reload inventory_plus"}},
        {"a task given another scene's element", "", "task_add @hud:kt hall:chest", "goto_clean hall", "", {}, {}},
        {"an iho item named by a game cell", "", "set ##kept ^key", "goto_clean iho_shed", "print ##kept.count",
         {"null"}, {"0"}, "iho_shed"},
        // Tied on one line with a string of the scene's own, so the puzzle goes on reading them.
        {"an untangle string between another scene's elements", "",
         "new_untangle_string $untangle_pin_01 $untangle_pin_02\nnew_untangle_string hall:chest hall:chest2",
         "goto_clean hall", "", {}, {}, "mg_untangle"},
        // Work still pending when the scene it names is cleared: effects, skeletons, keyframes.
        {"an effect calling another scene's functions", "", "effect_rotate $lamp 90 5 &hall:f &hall:f",
         "goto_clean hall", "if $hall:count > 1 {\n print called\n}", {}, {"called"}},
        {"a hud effect calling a torn-down location's function", "lazy_load=1\nsingle_scene=1\n",
         "call &hud:spin &f", "goto room", "", {}, {}, "hall"},
        {"an effect ticking another scene's variable", "", "effect_tick $hall:count 100 20", "goto_clean hall",
         "if $hall:count > 1 {\n print moved\n}", {}, {"moved"}},
        {"the hud ticking a torn-down location's variable", "lazy_load=1\nsingle_scene=1\n",
         "set $v 1\ncall &hud:ramp", "goto hall", "", {}, {}},
        {"a hud page turning over a location's pictures", "", "effect_changepage hud:face_icon $lamp $lamp 1",
         "goto_clean room", "", {}, {}},
        {"a hud picture crumbling that a location lent", "",
         "set_image hud:face_icon $lamp\neffect_sand hud:face_icon 5 4 4", "goto_clean room", "", {}, {}},
        {"a skeleton calling another scene's function after each loop", "",
         "sp_load $lamp puppet\nsp_animate $lamp wave 1\nsp_after_loop $lamp &hall:f", "goto_clean hall",
         "if $hall:count > 1 {\n print called\n}", {}, {"called"}},
        {"a skeleton calling another scene's function at its events", "",
         "sp_load $lamp puppet\nsp_animate $lamp wave 1\nsp_after_event $lamp beat &hall:f", "goto_clean hall",
         "if $hall:count > 1 {\n print called\n}", {}, {"called"}},
        {"another scene's element riding on a skeleton", "",
         "sp_load $lamp puppet\nsp_animate $lamp wave 1\nsp_attach_element $lamp hall:chest arm", "goto_clean hall",
         "if $hall:chest.x <> 60 {\n print moved\n}", {}, {"moved"}},
        {"a keyframe raising another scene's signal", "", "event hall:hs $dial 0", "goto_clean hall", "", {}, {}},
        {"the hud's keyframe raising a torn-down location's signal", "lazy_load=1\nsingle_scene=1\n",
         "event ping hud:dial 0", "goto hall", "", {}, {}},
        // A search lists only its own scene's elements: the room's lamp standing in for the den's
        // key would keep the key's item, which goes with the den. Refused, with or without the clear.
        {"an element picked in place of another scene's hidden object", "", "pick $lamp $ho_den:ho_key",
         "goto_clean ho_den", "print $lamp.ho_text_x", {"null"}, {"null"}},
        {"the camera of a torn-down location", "lazy_load=1\nsingle_scene=1\n", "", "goto hall",
         "get_scene %h hall\nset %h.x 5\nprint %h.x", {"5"}, {"5"}},
    };
    for (const Case& c : cases)
        for (const bool clears : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (clears ? "" : " (control)"));
            ASSERT_TRUE(stage.ready());
            ClearedScenesScripts scripts;
            scripts.roomInit = c.roomInit;
            stage.start(clears || !c.controlSettings ? c.settings : c.controlSettings, scripts);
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
            for (const std::string& text : c.toldOnce)
                EXPECT_EQ(logged(text), clears ? 1 : 0) << text << "\n" << KLog::contents();
        }
}

// How the hall goes away between the two halves of a case.
enum class HallGoes {
    no,            // the control
    cleanReload,   // goto_clean hall, then back to the room
    lazyWalk,      // a lazy game that keeps one location: room -> hall -> room tears the hall down
    gameReload,    // goto_clean game (refused)
    hudReload,     // goto_clean hud (refused)
};

// A "chapter" set: the hall has a chest, a second chest in group g, the task t and the signal
// sig, and its init sets $count to 1; the room's functions name them from outside ("hall:chest",
// "$hall:count", "@hall:t", "$$hall:g", "hall:sig") and leave blocks pending on them; the game
// script has a delayed block and names the hall too. Each case runs a first half (in the room or
// the game scene), lets the hall go (or not), then runs a second half in the room and a few
// ticks. Under the sanitizer build a kept pointer into the old hall is a use after poison.
class ClearedSceneReferencesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildTrigTables(); }

    // roomInit and hallInit: the scenes' own init code (in their script files).
    void start(const std::string& settings, const std::string& roomInit = "", const std::string& hallInit = "") {
        set.reset();
        owned.reset();
        owned = std::make_unique<ContentFixture>();
        owned->write("data/content.cfg", "main=c\nchapter=c\n");
        owned->write("data/game.cfg", "scenes.paths.gameplay=scenes/\nscenes.transition.camera_zoom=0\n" + settings);
        owned->write("data/game.script", "fun later %e {\n after_fx 1 {\n  print game late %e\n }\n}\n"
                                         "fun game_hides {\n hide hall:chest\n hide hall:nowhere\n}\n"
                                         "fun put %l %v {\n set %l[3] %v\n}\n"
                                         "init {\n set ##ga[0] 100\n new_object ##o\n}\n");
        owned->write("data/c/scenes.cfg", "data/c/scenes/room/room\ndata/c/scenes/hall/hall\ndata/c/scenes/hud/hud\n");
        owned->write("data/c/scenes/hall/hall.scene", "O chest\nW 40\nH 40\nO chest2\nW 40\nH 40\nC g\nc chest2\n");
        owned->write("data/c/scenes/hall/hall.script", "task t $chest {\n on_click 0 {\n  print opened\n }\n}\n"
                                                       "fun report {\n print $count @t.is_enabled\n}\n"
                                                       "init {\n set $count 1\n set $list[0] 4\n enable @t\n" + hallInit +
                                                       "\n}\n");
        owned->write("data/c/scenes/room/room.scene", "O lamp\nW 40\nH 40\n");
        owned->write("data/c/scenes/room/room.script",
                      "fun poke {\n set $hall:count 7\n}\n"
                      "fun peek {\n print $hall:count\n}\n"
                      "fun again {\n goto_clean room\n}\n"
                      "fun act {\n hide hall:chest\n disable @hall:t\n hide $$hall:g\n}\n"
                      "fun keep_late {\n set %e e'hall:chest\n wait !!gsig {\n  print late %e\n  hide %e\n }\n"
                      " call &&later %e\n}\n"
                      "fun wait_sig {\n get_scene %h hall\n set ##s %h::!sig\n wait ##s {\n  print heard\n }\n}\n"
                      "fun raise {\n signal hall:sig\n}\n"
                      "fun keep_list {\n set %l $hall:list\n set $mine[0] $hall:list\n set $mine[1] 2\n"
                      " wait !!gsig {\n  print list %l[0] $mine[0][0] $mine[1]\n }\n}\n"
                      "init {\n" + roomInit + "\n}\n");
        owned->write("data/c/scenes/hud/hud.script", "init {\n set ##hud_kept 5\n}\n");
        HoEngine& engine = owned->startEngine();
        KLog::clear();
        HoAuthorReport::reset();
        set = std::make_unique<HoContent>(&engine, "c", "chapter");
        set->init();
        walkTo("room");
        owned->printed();
    }

    void walkTo(const char* sceneName) { walkToScene(*set, sceneName, 10); }
    void settle() { settleContent(*set, 10); }
    HoScene& scene(const char* name) { return *set->scenes().findScene(name); }
    void run(const char* sceneName, const char* text) {
        if (text && text[0])
            owned->runInScene(std::string(sceneName) == "game" ? *set->scenes().gameScene() : scene(sceneName), text);
    }

    void letHallGo(HallGoes how) {
        switch (how) {
        case HallGoes::no:
            break;
        case HallGoes::cleanReload:
            // It goes to the hall: back to the room, whose blocks run while it is shown.
            run("hall", "goto_clean hall");
            settle();
            walkTo("room");
            break;
        case HallGoes::lazyWalk:
            walkTo("hall");
            walkTo("room");
            break;
        case HallGoes::gameReload:
            run("room", "goto_clean game");
            break;
        case HallGoes::hudReload:
            run("room", "goto_clean hud");
            break;
        }
        settle();
    }

    void TearDown() override { set.reset(); }

    std::unique_ptr<ContentFixture> owned;
    std::unique_ptr<HoContent> set;
};

TEST_F(ClearedSceneReferencesTest, WhatNamesAClearedSceneNeverReachesItsMemory) {
    struct Case {
        const char* name;
        const char* settings;
        const char* firstScene; // where the first half runs
        const char* first;
        HallGoes hallGoes;
        const char* second; // in the room
        Lines printed;
        const char* hidden; // the hall's chests hidden after the second half
        int roomWaiting;    // blocks the room keeps waiting
        Lines toldOnce = {}; // log lines (a part of each) written exactly once
        Lines neverTold = {};
        const char* roomInit = ""; // the scenes' own init code
        const char* hallInit = "";
    };
    const char* const act = "call &peek\ncall &act\ncall &hall:report";
    const Case cases[] = {
        // Another scene's names in compiled code follow the scene; the reloaded hall's init set 1.
        {"names of the hall, hall reloaded", "", "room", "call &poke", HallGoes::cleanReload, act, {"1", "1 0"},
         "chest chest2", 0},
        {"names of the hall, control", "", "room", "call &poke", HallGoes::no, act, {"7", "7 0"}, "chest chest2", 0},
        // The torn-down hall has no count; the hide builds it again, as any use of a lazy scene does.
        {"names of the hall, lazy walk", "lazy_load=1\nsingle_scene=1\n", "room", "call &poke", HallGoes::lazyWalk,
         act, {"?", "1 0"}, "chest chest2", 0},
        {"names of the hall, lazy walk keeping locations", "lazy_load=1\n", "room", "call &poke", HallGoes::lazyWalk,
         act, {"1", "1 0"}, "chest chest2", 0},
        // A name the hall lacks is told once when it runs; one it has is never told, also before
        // a lazy hall is built.
        {"game script naming the hall, lazy", "lazy_load=1\n", "room", "", HallGoes::no, "call &&game_hides", {},
         "chest", 0, {"element nowhere is not in the scene hall"}, {"element chest is not in the scene hall"}},
        // Locals captured by pending blocks (a wait of the room, a delayed block of the game).
        {"captured locals, hall reloaded", "", "room", "call &keep_late", HallGoes::cleanReload, "signal !!gsig",
         {"game late ?", "late ?"}, "", 0},
        {"captured locals, control", "", "room", "call &keep_late", HallGoes::no, "signal !!gsig",
         {"late $hall:chest", "game late $hall:chest"}, "chest", 0},
        // The hall's array, kept by a local captured by a pending block and inside the room's array.
        {"captured array, hall reloaded", "", "room", "call &keep_list", HallGoes::cleanReload, "signal !!gsig",
         {"list null null 2"}, "", 0, {"room:$mine[0] named something of scene hall"}},
        {"captured array, control", "", "room", "call &keep_list", HallGoes::no, "signal !!gsig", {"list 4 4 2"},
         "", 0},
        // A wait on the hall's signal, which a game variable named too.
        {"wait on a signal, hall reloaded", "", "room", "set ##mine e'hall:chest\ncall &wait_sig",
         HallGoes::cleanReload, "", {}, "", 0, {"##mine named something of scene hall", "##s named"}},
        {"wait on a signal, control", "", "room", "call &wait_sig", HallGoes::no, "", {}, "", 1},
        // The engine's own cells are emptied without a line.
        {"engine cells, hall reloaded", "", "game", "set #last_picked e'hall:chest\nset #@ e'hall:chest",
         HallGoes::cleanReload, "", {}, "", 0, {}, {"#last_picked named", "#@ named"}},
        // The game scene and the interface scenes are never reloaded.
        {"reloading the game scene", "", "game", "set ##kept 3", HallGoes::gameReload, "print ##kept ##hud_kept",
         {"3 5"}, "", 0, {"Error in script test, line 2: goto_clean cannot reload game"}},
        {"reloading the hud", "", "game", "set ##kept 3", HallGoes::hudReload, "print ##kept ##hud_kept", {"3 5"},
         "", 0, {"Error in script test, line 2: goto_clean cannot reload hud"}},
        {"reloading neither, control", "", "game", "set ##kept 3", HallGoes::no, "print ##kept ##hud_kept", {"3 5"},
         "", 0},
        // A scene that reloads itself from its own init, directly or through another's: told
        // once, and it is built again no more.
        {"goto_clean of the room from its own init", "", "room", "", HallGoes::no, "print $hall:count", {"1"}, "", 0,
         {"goto_clean cannot reload room while its init runs"}, {}, "goto_clean room"},
        {"goto_clean of the room from its own init through a function", "", "room", "", HallGoes::no,
         "print $hall:count", {"1"}, "", 0, {"goto_clean cannot reload room while its init runs"}, {},
         "call &again"},
        {"goto_clean of the room from the init of the hall it reloads", "", "room", "", HallGoes::no,
         "print $hall:count", {"1"}, "", 0, {"goto_clean cannot reload room while its init runs"}, {},
         "goto_clean hall", "goto_clean room"},
        {"goto of the room from its own init, control", "", "room", "", HallGoes::no, "print $hall:count", {"1"}, "",
         0, {}, {"cannot reload"}, "goto room"},
        // A loop whose scene is reloaded in its body ends with the rest of the old code.
        {"a while loop reloading its room", "", "room",
         "set %i 0\nwhile %i < 3 {\n add %i 1\n add ##passes 1\n if %i == 2 {\n  goto_clean room\n }\n}",
         HallGoes::no, "print ##passes", {"2"}, "", 0},
        {"a while loop going to its room, control", "", "room",
         "set %i 0\nwhile %i < 3 {\n add %i 1\n add ##passes 1\n if %i == 2 {\n  goto room\n }\n}",
         HallGoes::no, "print ##passes", {"3"}, "", 0},
        // Items the hall writes into lists of the game and of the room, by any name, live as
        // long as the list.
        {"list items written through other names, hall reloaded", "", "hall",
         "set ##ga[1] 1\nset $r ##ga\nset $r[2] 2\ncall &&put ##ga 6\nset %a ##ga\nset %a[4] 7\n"
         "set ##o.list[0] 5\nset $room:arr[2] 3",
         HallGoes::cleanReload, "print ##ga[0] ##ga[1] ##ga[2] ##ga[3] ##ga[4] ##o.list[0] $arr[2]",
         {"100 1 2 6 7 5 3"}, "", 0},
        {"list items written through other names, control", "", "hall",
         "set ##ga[1] 1\nset $r ##ga\nset $r[2] 2\ncall &&put ##ga 6\nset %a ##ga\nset %a[4] 7\n"
         "set ##o.list[0] 5\nset $room:arr[2] 3",
         HallGoes::no, "print ##ga[0] ##ga[1] ##ga[2] ##ga[3] ##ga[4] ##o.list[0] $arr[2]", {"100 1 2 6 7 5 3"},
         "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaseTimeLimit limit(c.name);
        start(c.settings, c.roomInit, c.hallInit);
        run(c.firstScene, c.first);
        settle();
        owned->printed();
        letHallGo(c.hallGoes);
        run("room", c.second);
        // Past the game's delayed block.
        for (int i = 0; i < 120; ++i)
            set->tick();
        EXPECT_EQ(owned->printed(), c.printed);
        HoScene& hall = scene("hall");
        std::string hidden;
        for (const char* chest : {"chest", "chest2"})
            if (ESceneElement* element = hall.findElement(chest); element && !element->visible)
                hidden += hidden.empty() ? chest : std::string(" ") + chest;
        EXPECT_EQ(hidden, c.hidden);
        EXPECT_EQ(scene("room").scriptContext()->waitingCount(), c.roomWaiting);
        for (const std::string& text : c.toldOnce)
            EXPECT_EQ(logged(text), 1) << text << "\n" << KLog::contents();
        for (const std::string& text : c.neverTold)
            EXPECT_EQ(logged(text), 0) << text;
        set.reset();
    }
}

} // namespace
