#include "../Content/ContentFixture.h"
#include "../Content/PointerFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Core/Graphics/HoTexture.h"
#include "Core/Media/HoSound.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Transitions/EMiniSceneInfo.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// A hall with two close-ups "desk" and "drawer" below it and a garden; the hall's init sets
// $value 1 and says what "#singleplay" holds.
class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture.writeSet("startup=hall\nscenes.paths.gameplay=scenes/\n",
                         {"data/c/scenes/hall/hall", "data/c/scenes/hall/desk/desk", "data/c/scenes/hall/drawer/drawer",
                          "data/c/scenes/garden/garden"});
        // A second set to go to by name: "o" with a porch and a yard.
        fixture.write("data/content.cfg", "main=c\no=o\n");
        fixture.write("data/o/scenes.cfg", "data/o/scenes/porch/porch\ndata/o/scenes/yard/yard\n");
        fixture.write("data/c/scenes/hall/hall.scene", "O lamp:pic.png\nI pic.png\nW 10\nH 10\n");
        fixture.write("data/c/scenes/hall/pic.png", "");
        fixture.write("data/c/scenes/hall/hall.script",
                      "init {\n set $value 1\n print hall init #singleplay\n}\n"
                      "task polish $lamp {\n on_click 0 { }\n}\n"
                      "on reload {\n after 0.01 {\n  goto_clean hall\n  print rest of the block\n }\n"
                      " after 0.05 {\n  print a stale closure\n }\n}\n");
        fixture.write("data/c/scenes/hall/desk/desk.script", "init {\n print desk init #singleplay\n}\n");
        fixture.write("data/c/scenes/garden/garden.script", "init {\n print garden init\n}\n");
        HoEngine& engine = fixture.startEngine();
        engine.messageUserData = &messages;
        engine.messageCallback = [](const char* text, void* user, HoEngine*) {
            static_cast<std::vector<std::string>*>(user)->push_back(text);
        };
        content = &fixture.current();
        for (int i = 0; i < 300 && !(content->scenes().mainScene() && content->transitionState == kTransitionNone); ++i)
            fixture.frame(1);
        hall = content->scenes().findScene("hall");
        ASSERT_EQ(content->scenes().mainScene(), hall);
        fixture.printed();
    }

    void run(HoScene& scene, const std::string& text) { fixture.runInScene(scene, text); }

    ContentFixture fixture;
    std::vector<std::string> messages;
    HoContent* content = nullptr;
    HoScene* hall = nullptr;
};

// Run under AddressSanitizer: the closure that asks for the reload belongs to the code that goes.
TEST_F(NavigationTest, ACleanReloadFromItsOwnClosureRebuildsTheTreeAndRunsNothingOld) {
    hall->findOrCreateVariable("$value")->value->setNumber(7);
    HoScriptContext* old = hall->scriptContext();
    old->findOrCreateSignal("reload")->pending = 1;
    for (int i = 0; i < 20; ++i)
        fixture.frame(1);
    EXPECT_NE(hall->scriptContext(), old);
    const std::vector<std::string> printed = fixture.printed();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "hall init 1"), 1);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "desk init 1"), 1) << "its direct children too";
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "rest of the block"), 0);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "a stale closure"), 0);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "garden init"), 0);
    EXPECT_EQ(hall->findOrCreateVariable("$value")->value->number(), 1) << "init values come back";
    ASSERT_NE(hall->findElement("lamp"), nullptr);
    for (int i = 0; i < 300 && content->transitionState != kTransitionNone; ++i)
        fixture.frame(1);
    EXPECT_EQ(content->scenes().mainScene(), hall);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// Unloading an element ends its effects, and a ghost or a shine then takes its companion
// element off the list that the clean reload's unload (and a plain unload) walks: run under
// AddressSanitizer, where the list moves at that removal. The control starts no effect.
TEST_F(NavigationTest, AnUnloadUnderAGhostOrAShineEndsItAndReachesEveryElementOnce) {
    const char* const effects[] = {"effect_ghostin_fx $lamp 5 {\n}", "effect_ghostout_fx $lamp 5 {\n}",
                                   "effect_shine $lamp", ""};
    for (bool clean : {true, false})
        for (const char* effect : effects) {
            SCOPED_TRACE(std::string(clean ? "goto_clean under " : "unload under ") + (*effect ? effect : "no effect"));
            const int elements = hall->elements().count(), listed = hall->updateList().count();
            run(*hall, effect);
            ASSERT_EQ(hall->elements().count() > elements, *effect != 0) << "its companions join the list";
            if (clean) {
                run(*hall, "goto_clean hall");
                for (int i = 0; i < 300 && content->transitionState != kTransitionNone; ++i)
                    fixture.frame(1);
            } else {
                hall->unloadResources();
                hall->loadResources();
            }
            ASSERT_EQ(hall->elements().count(), elements) << "the companion has left";
            EXPECT_EQ(hall->updateList().count(), listed);
            ESceneElement* lamp = hall->findElement("lamp");
            ASSERT_NE(lamp, nullptr);
            EXPECT_EQ(lamp->effects.count(), 0);
        }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(NavigationTest, ACleanReloadByNameGoesThereAndAnUnknownNameDoesNothing) {
    HoScene* garden = content->scenes().findScene("garden");
    run(*garden, "goto_clean nowhere");
    EXPECT_EQ(content->transitionState, kTransitionNone);
    EXPECT_TRUE(fixture.printed().empty());
    run(*hall, "goto_clean garden");
    EXPECT_EQ(fixture.printed(), std::vector<std::string>{"garden init"});
    EXPECT_EQ(content->transition().target(), garden);
    for (int i = 0; i < 300 && content->scenes().mainScene() != garden; ++i)
        fixture.frame(1);
    EXPECT_EQ(content->scenes().mainScene(), garden);
}

TEST_F(NavigationTest, ACleanReloadDropsTheReferenceOfTheCarriedPicture) {
    ESceneElement* lamp = hall->findElement("lamp");
    HoTexture* picture = lamp->renderable->getTexture();
    ASSERT_NE(picture, nullptr);
    const int32_t before = picture->useCount;
    lamp->take();
    EXPECT_EQ(picture->useCount, before + 1);
    run(*hall, "goto_clean hall");
    EXPECT_EQ(content->input().record().carriedElement, nullptr);
    for (int i = 0; i < 300 && content->transitionState != kTransitionNone; ++i)
        fixture.frame(1);
    EXPECT_EQ(picture->useCount, before);
}

// The lists are game arrays made while the hall's code ran: they and their texts outlive its
// clean reload, while items that named the old hall's lamp and task read as nothing (run under
// AddressSanitizer, a read of the old ones is caught).
TEST_F(NavigationTest, ListsKeptInGameVariablesOutliveACleanReloadOfTheSceneThatMadeThem) {
    run(*hall, "set $text axb\nstring_split ##parts $text x\n"
               "elements_by_name ##found lamp\nget_tasks_for_scene ##tasks");
    HoScene& game = *content->scenes().gameScene();
    const std::string readItems = "print ##parts[1]\nprint ##found[0].name\nprint ##tasks[0].name";
    run(game, readItems);
    EXPECT_EQ(fixture.printed(), (std::vector<std::string>{"b", "lamp", "polish"}));
    run(*hall, "goto_clean hall");
    for (int i = 0; i < 300 && content->transitionState != kTransitionNone; ++i)
        fixture.frame(1);
    fixture.frame(1);
    fixture.printed();
    run(game, readItems);
    EXPECT_EQ(fixture.printed(), (std::vector<std::string>{"b", "null", "null"}));
    for (const char* name : {"##parts", "##found", "##tasks"}) {
        const EValueArray* items = game.findVariable(name)->value->asArray();
        ASSERT_NE(items, nullptr) << name;
        EXPECT_EQ(items->count(), name == std::string("##parts") ? 2 : 1) << name;
    }
}

TEST_F(NavigationTest, OpeningACloseUpLetsGoOfTheDraggedPieceAndRedrawsTheSceneUnderneath) {
    ESceneElement* lamp = hall->findElement("lamp");
    HoSceneInputRecord& input = content->input().record();
    input.pressedElement = lamp;
    input.dragStarted = true;
    hall->firstTickPending = false;
    // The drag's end blocks are looked up among the statements the scene runs.
    HoScriptContext* scripts = hall->scriptContext();
    scripts->topBlock()->commands.clear();
    scripts->parseText("task polish $lamp {\n on_end_move {\n  print lamp let go\n }\n}\n"
                       "init {\n open hall_desk\n print after open\n}\n",
                       scripts->topBlock(), "test", false);
    scripts->bind();
    scripts->runInit();
    EXPECT_EQ(input.pressedElement, nullptr);
    EXPECT_FALSE(input.dragStarted);
    EXPECT_EQ(fixture.printed(), (std::vector<std::string>{"lamp let go", "after open"}));
    EXPECT_TRUE(hall->firstTickPending) << "a full animation update at its next tick";

    // A transparent close-up leaves the scene underneath as it is; nothing is dragged now.
    run(*hall, "close hall_desk");
    for (int i = 0; i < 300 && content->transitionState != kTransitionNone; ++i)
        fixture.frame(1);
    hall->firstTickPending = false;
    run(*hall, "open_transparent hall_desk");
    EXPECT_FALSE(hall->firstTickPending);
    EXPECT_TRUE(fixture.printed().empty());
}

// Where each navigation command leaves the set: the transition's target and the element it
// started from, the open close-ups, the next set's start scene, the music.
std::string navigationState(HoContent& content) {
    auto named = [](const HoScene* scene) { return std::string(scene ? scene->fullName : "-"); };
    std::string out = "target " + named(content.transition().target());
    if (const ESceneElement* from = content.transition().element())
        out += std::string(" from ") + from->name;
    for (const auto* list : {&content.miniScenes().bottom(), &content.miniScenes().top()})
        for (const auto& record : *list)
            out += " open " + named(record->scene) + (record->transparent ? " transparent" : "") +
                   (record->state == EMiniSceneInfo::kClosing ? " closing" : "");
    if (const auto* next = static_cast<const HoContent*>(content.engine()->next()))
        out += std::string(" next ") + (next->requestedScene ? next->requestedScene : "-");
    if (content.music().current())
        out += std::string(" music ") + content.music().current()->name + (content.music().pending() ? " pending" : "");
    return out;
}

TEST_F(NavigationTest, NavigationCommandsAsTheScriptsUseThem) {
    HoScene* desk = content->scenes().findScene("hall_desk");
    HoScene* drawer = content->scenes().findScene("hall_drawer");
    HoScene* garden = content->scenes().findScene("garden");
    ASSERT_TRUE(desk && drawer && garden);
    ESceneElement* lamp = hall->findElement("lamp");
    // The lamp leads to the garden by its goto_scene, to the desk as a portal, to the drawer as
    // a hidden-object scene: the first one it has counts.
    auto leads = [&](bool gotoScene, bool portal, bool back, bool hidden) {
        EValue& property = lamp->findProperty(HoEngine::intern("goto_scene"), true)->value;
        if (gotoScene)
            property.setScene(garden);
        else
            property.setNumber(0);
        lamp->portalScene = portal ? desk : nullptr;
        lamp->portalBack = back;
        lamp->hoScene = hidden ? drawer : nullptr;
    };
    auto settle = [&] {
        for (int i = 0; i < 600 && (content->transitionState != kTransitionNone || !content->miniScenes().bottom().empty() ||
                                    !content->miniScenes().top().empty());
             ++i)
            fixture.frame(1);
    };
    // Back in the hall with nothing open and no transition to report.
    auto reset = [&] {
        leads(false, false, false, false);
        content->miniScenes().closeAllMiniScenes();
        settle();
        if (content->scenes().mainScene() != hall) {
            content->transition().gotoScene(hall, nullptr);
            settle();
        }
        content->transition().restoreTarget(nullptr);
        content->transition().forgetElement();
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* script;
        const char* then; // run a few frames later
        const char* expected;
    };
    // The last two share a next set: the second forces its start scene over the first's.
    const Case cases[] = {
        {"a scene by name", nullptr, "goto garden", nullptr, "target garden"},
        {"an unknown name does nothing", nullptr, "goto nowhere", nullptr, "target -"},
        {"goto_scene before the portal", [&] { leads(true, true, false, true); }, "goto $lamp", nullptr,
         "target garden from lamp"},
        {"the portal before the hidden-object scene", [&] { leads(false, true, false, true); }, "goto $lamp", nullptr,
         "target hall_desk from lamp"},
        {"a back portal drops the element", [&] { leads(false, true, true, true); }, "goto $lamp", nullptr,
         "target hall_desk"},
        {"the hidden-object scene last", [&] { leads(false, false, false, true); }, "goto $lamp", nullptr,
         "target hall_drawer from lamp"},
        {"open", nullptr, "open hall_desk", nullptr, "target - open hall_desk"},
        {"open_transparent", nullptr, "open_transparent hall_desk", nullptr, "target - open hall_desk transparent"},
        {"close: the topmost", nullptr, "open hall_desk\nopen hall_drawer\nclose", nullptr,
         "target - open hall_desk open hall_drawer closing"},
        {"close: by name", nullptr, "open hall_desk\nopen hall_drawer\nclose hall_desk", nullptr,
         "target - open hall_desk closing open hall_drawer"},
        {"close_all_scenes", nullptr, "open hall_desk\nopen hall_drawer\nclose_all_scenes", nullptr,
         "target - open hall_desk closing open hall_drawer closing"},
        {"music: the current track is not started again", nullptr, "music theme", "music theme",
         "target - music data/music/theme"},
        {"another set: its start scene is the first asked for", nullptr,
         "set $to porch\ngoto $to o\nset $to yard\ngoto $to o", nullptr, "target - next porch music data/music/theme"},
        {"another set: forced", nullptr, "goto $to o 1", nullptr, "target - next yard music data/music/theme"},
    };
    for (const Case& c : cases) {
        if (!content->engine()->next())
            reset();
        if (c.arrange)
            c.arrange();
        run(*hall, c.script);
        if (c.then) {
            for (int i = 0; i < 5; ++i)
                fixture.frame(1);
            run(*hall, c.then);
        }
        EXPECT_EQ(navigationState(*content), c.expected) << c.what;
    }
}

TEST_F(NavigationTest, LocationTasksAnswerIntoTheTargetOrReport) {
    run(*hall, "set $left 5\ncheck_location_tasks $left hall\nset $missing 5\ncheck_location_tasks $missing nowhere");
    EXPECT_EQ(hall->findOrCreateVariable("$left")->value->number(), -1);
    EXPECT_EQ(hall->findOrCreateVariable("$missing")->value->number(), -1);
    EXPECT_EQ(messages, std::vector<std::string>{"Error: input scene is invalid or missing!"});
}

// The tutorial's room, its door lit while the pointer is over it and opening the drawer's
// close-up when clicked: the door hears the pointer leave as the close-up opens, once, wherever
// its "on_mouse_out" stands in its task, though the room's scripts do not run under the close-up
// (and when they do, under one that does not block, not twice).
TEST(OpenCommand, TheElementThatOpensACloseUpHearsThePointerLeaveOnce) {
    buildTrigTables(); // the hit test turns points by the elements' angles
    const char* const hover = " on_hover {\n  print door lit\n }\n";
    const char* const out = " on_mouse_out {\n  print door dark\n }\n";
    const char* const click = " on_click 0 {\n  open room_zz_drawer\n }\n";
    const struct {
        const char* what;
        bool outFirst;
        bool nonBlocking;
    } cases[] = {{"on_mouse_out before on_click", true, false},
                 {"on_mouse_out after on_click", false, false},
                 {"a close-up that does not block", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ContentFixture fixture;
        std::filesystem::copy(testsupport::sourceDir() / "tests/Game/Tutorial/game", fixture.folder(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        fixture.write("data/tutorial/scenes/room/room.script",
                      std::string("action lamp $door {\n init {\n  enable\n }\n") + hover +
                          (c.outFirst ? std::string(out) + click : std::string(click) + out) + "}\n");
        if (c.nonBlocking)
            fixture.write("data/tutorial/scenes/room/zz_drawer/zz_drawer.script",
                          "init {\n set #non_blocking 1\n}\naction leave $back {\n init {\n  enable\n }\n"
                          " on_click 0 {\n  close room_zz_drawer\n }\n}\n");
        PointerFixture pointer(1024, 768);
        ASSERT_TRUE(pointer.ready());
        fixture.startEngine();
        HoContent& content = fixture.current();
        for (int i = 0; i < 200; ++i)
            content.tick();
        fixture.printed();
        pointer.clickIn(content, 780, 400, 150); // the door
        EXPECT_EQ(content.scenes().activeScene(), content.scenes().findScene("room_zz_drawer"));
        EXPECT_EQ(fixture.printed(), (std::vector<std::string>{"door lit", "door dark"}));
        pointer.clickIn(content, 512, 540, 150); // back, away from the door
        EXPECT_EQ(content.scenes().activeScene(), content.scenes().mainScene());
        EXPECT_EQ(fixture.printed(), std::vector<std::string>{}) << "the door left once";
    }
}

} // namespace
