#include "ContentFixture.h"
#include "PointerFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoInputState.h"
#include "Core/App/HoTrig.h"
#include "Game/Content/HoContent.h"
#include "Platform/System/KSystem.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A "chapter" set (it saves; the "main" set never does) whose hall has a lamp with the task
// "polish", a "restart" button whose click reloads the hall and a "stay" button whose click
// does not; its signals "restart" and "stay" do the same a moment later. The garden and the
// attic are further locations. The pointer moves through a window of its own.
class KeptReferencesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildTrigTables(); }

    // A game folder of its own each time: the set goes first, then the engine.
    void start(const std::string& settings, const std::string& unloadList = "") {
        ASSERT_TRUE(pointer.ready());
        set.reset();
        owned.reset();
        owned = std::make_unique<ContentFixture>();
        state = KSystem::makeStateFolder("Company", "KeptReferencesTest");
        owned->write("data/content.cfg", "main=c\nchapter=c\n");
        owned->write("data/game.cfg", "scenes.paths.gameplay=scenes/\nscenes.transition.camera_zoom=0\n" + settings);
        owned->write("data/c/scenes.cfg", "data/c/scenes/hall/hall\ndata/c/scenes/garden/garden\n"
                                           "data/c/scenes/attic/attic\n");
        owned->write("data/c/scenes/hall/hall.scene", "O lamp\nW 40\nH 40\nX 1\nK 0 100\nY 1\nK 0 100\n"
                                                       "O restart\nW 40\nH 40\nX 1\nK 0 200\nY 1\nK 0 100\n"
                                                       "O stay\nW 40\nH 40\nX 1\nK 0 200\nY 1\nK 0 180\n");
        owned->write("data/c/scenes/hall/hall.script",
                      "task polish $lamp {\n on_click 0 {\n print polished\n }\n}\n"
                      "action restart $restart {\n on_click 0 {\n goto_clean hall\n }\n}\n"
                      "action stay $stay {\n on_click 0 {\n print stayed\n }\n}\n"
                      "fun keep_all %item %answer {\n set %answer 1\n}\n"
                      "on restart {\n after 0.01 {\n  goto_clean hall\n }\n}\n"
                      "on stay {\n after 0.01 {\n  print stayed\n }\n}\n"
                      "init {\n enable @polish\n enable @restart\n enable @stay\n}\n");
        if (!unloadList.empty())
            owned->write("data/c/unload_helper.cfg", unloadList);
        for (const char* other : {"garden", "attic"})
            owned->write(std::string("data/c/scenes/") + other + "/" + other + ".script", "init {\n}\n");
        HoEngine& engine = owned->startEngine();
        set = std::make_unique<HoContent>(&engine, "c", "chapter");
        set->init();
        walkTo("hall");
        hall = set->scenes().findScene("hall");
        ASSERT_NE(hall, nullptr);
        owned->printed();
    }

    void walkTo(const char* sceneName) { walkToScene(*set, sceneName); }
    void settle() { settleContent(*set); }
    // One tick with a left press edge.
    void click() {
        HoInputState& keys = set->engine()->input;
        keys.buttonPressed[0] = keys.buttonHeld[0] = true;
        set->tick();
        keys.buttonPressed[0] = keys.buttonHeld[0] = false;
    }
    void runInGame(const std::string& text) { owned->runInScene(*set->scenes().gameScene(), text); }
    EValue* game(const char* name) { return set->scenes().gameScene()->findOrCreateVariable(name)->value; }

    // What the element slots of the input record name: live elements of the hall or nothing.
    bool recordNamesOnlyLiveElements() {
        HoSceneInputRecord& in = set->input().record();
        hall = set->scenes().findScene("hall");
        for (const ESceneElement* slot : {in.hoverElement, in.clickElement, in.highlightElement, in.previousHover,
                                          in.mouseOutElement, in.hoverEnterElement})
            if (slot && std::find(hall->elements().begin(), hall->elements().end(), slot) == hall->elements().end())
                return false;
        return true;
    }

    void TearDown() override { set.reset(); }

    PointerFixture pointer;
    std::unique_ptr<ContentFixture> owned; // the game folder and engine of the current case
    std::string state;
    std::unique_ptr<HoContent> set;
    HoScene* hall = nullptr;
};

// The hall keeps its lamp, its task and a list mapped from a game list in game variables; then
// it is reloaded clean, or left in a game that keeps one location at a time or for a location
// whose unload list names it, or (the controls) none of these. Another scene then reads and writes what they name: a reference into the gone hall
// reads as nothing, the mapped list lives where its game list does.
TEST_F(KeptReferencesTest, AKeptReferenceReadsAsNothingOnceItsSceneIsGone) {
    struct Case {
        const char* name;
        const char* settings;
        const char* unloadList; // "data/c/unload_helper.cfg"
        bool cleanReload;
        Lines printed;
    };
    const Lines kept{"100", "1", "a", "5"};
    const Lines gone{"null", "null", "a", "5"};
    const Case cases[] = {
        {"clean reload", "", "", true, gone},
        {"no reload", "", "", false, kept},
        {"lazy walk, one location at a time", "lazy_load=1\nsingle_scene=1\n", "", false, gone},
        {"lazy walk, locations kept", "lazy_load=1\n", "", false, kept},
        {"lazy walk, the garden unloads the hall", "lazy_load=1\n", "garden=hall\n", false, gone},
        {"lazy walk, the garden unloads the attic", "lazy_load=1\n", "garden=attic\n", false, kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.settings, c.unloadList);
        owned->runInScene(*hall, "set $text axb\nstring_split ##list $text x\nmap_array ##m ##list &keep_all\n"
                                  "set ##x $lamp\nset ##t @polish");
        if (c.cleanReload)
            owned->runInScene(*hall, "goto_clean hall");
        else
            walkTo("garden");
        settle();
        owned->printed();
        runInGame("print ##x.x\nset ##x.x 10\nhide ##x\nprint ##t.is_enabled\ndisable ##t\n"
                  "print ##m[0]\nset ##m[0] 5\nprint ##m[0]");
        EXPECT_EQ(owned->printed(), c.printed);
        const bool dropped = c.printed == gone;
        EXPECT_EQ(game("##x")->kind(), dropped ? vtNone : vtElement);
        EXPECT_EQ(game("##t")->kind(), dropped ? vtNone : vtTask);
        set.reset();
    }
}

// The autosave writes the game variables with no script reading them: one naming the lamp of
// a torn-down hall is written as nothing.
TEST_F(KeptReferencesTest, TheAutosaveWritesAReferenceIntoATornDownSceneAsNothing) {
    for (const char* settings : {"lazy_load=1\nsingle_scene=1\n", "lazy_load=1\n"}) {
        SCOPED_TRACE(settings);
        start(settings);
        const_cast<EValue*>(set->profiles().profileName(1))->setText("Ann");
        set->scriptState().profileIndexCell->setNumber(1);
        owned->runInScene(*hall, "set ##x $lamp");
        const int before = set->saveGames().profileSaveCount();
        walkTo("garden");
        walkTo("attic");
        EXPECT_EQ(set->saveGames().profileSaveCount(), before + 2);
        const bool single = std::string(settings).find("single") != std::string::npos;
        EXPECT_EQ(game("##x")->kind(), single ? vtNone : vtElement);
        set.reset();
    }
}

// The pointer rests on an element of the hall while the hall reloads clean, from the click of
// an element or from a delayed block: the records let go of the old elements in that tick, so
// the pointer's shape and tooltip read only live ones. The controls click or wait without a
// reload.
TEST_F(KeptReferencesTest, APointerRecordNeverNamesAnElementOfAReloadedScene) {
    struct Case {
        const char* name;
        float x, y;
        const char* signal; // null: a click
        bool reloads;
    };
    const Case cases[] = {
        {"click on restart", 200, 100, nullptr, true},
        {"click on stay", 200, 180, nullptr, false},
        {"delayed reload, resting on the lamp", 100, 100, "restart", true},
        {"delayed wait, resting on the lamp", 100, 100, "stay", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("");
        pointer.moveTo(c.x, c.y);
        set->tick();
        const ESceneElement* rested = set->input().record().hoverElement;
        ASSERT_NE(rested, nullptr);
        ESceneElement* lamp = hall->findElement("lamp");
        if (c.signal) {
            // Up to the tick of the reload: the next frame draws what that tick left.
            hall->scriptContext()->findOrCreateSignal(c.signal)->pending = 1;
            for (int i = 0; i < 5 && set->scenes().findScene("hall")->findElement("lamp") == lamp; ++i)
                set->tick();
        } else {
            click();
        }
        // The frame's drawing: the shape, then the tooltip of what lies under the pointer.
        set->pointer().drawPointer();
        EXPECT_TRUE(recordNamesOnlyLiveElements());
        EXPECT_EQ(set->scenes().findScene("hall")->findElement("lamp") != lamp, c.reloads);
        EXPECT_EQ(owned->printed(), c.reloads ? Lines{} : Lines{"stayed"});
        set.reset();
    }
}

} // namespace
