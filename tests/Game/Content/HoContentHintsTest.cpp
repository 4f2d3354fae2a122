/*
 * Drives the hint search through a small game set and reads its answers from variables of the hud
 * scene. A helper writes scenes and scripts to disk, starts the engine and ticks until the hall is
 * active; a test then asks for a hint and compares the element, position and scenes named.
 * #hint_shown tells the answers apart: 0 when nothing is found, 1 for work in the room, its nested
 * scenes or a picked plus item, 2 for the way to another location or screen area. The table at the
 * end varies one room by which searches it has and how far they have got.
 */
#include "ContentFixture.h"

#include "Core/App/HoScreen.h"
#include "Core/App/HoTrig.h"
#include "Game/Content/HoContent.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The key is at (100, 200) and the coin at (300, 200). The desk and the portal get no position, as
// the tests only ask which element was chosen. Their names tie them to the scenes zz_desk and
// garden.
constexpr const char* kHallScene = "O key\nW 20\nH 20\nX 1\nK 0 100\nY 1\nK 0 200\n"
                                   "O coin\nW 20\nH 20\nX 1\nK 0 300\nY 1\nK 0 200\n"
                                   "O zz_desk\nW 40\nH 40\nO portal_garden\nW 40\nH 40\n";

// A hud, the hall with a desk close-up, the garden with a door to the shed, the shed and a plus
// item's scene; each test writes the scripts that make tasks.
class Hints : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen is 1000 x 600 with its centre at (500, 300); the zoom test's expected offsets
        // are worked out from these numbers.
        screenLeft = screenTop = 0;
        screenWidth = 1000;
        screenHeight = 600;
        screenCenterX = 500;
        screenCenterY = 300;
        buildTrigTables(); // hit tests turn points by table
    }

    // scripts: scene path -> script text. Starts in the hall.
    void start(const std::vector<std::pair<std::string, std::string>>& scripts, const char* hallScene = kHallScene) {
        // Scenes are looked up later by full name: the desk lies in the hall's folder and becomes
        // hall_zz_desk, while garden and shed keep their plain names. All files must be written
        // before startEngine().
        fixture.writeSet("startup=hall\nscenes.paths.gameplay=scenes/\nscenes.paths.inventory=inventory/\n",
                         {"data/c/common/hud/hud", "data/c/common/journal/journal", "data/c/scenes/hall/hall", "data/c/scenes/hall/zz_desk/zz_desk",
                          "data/c/scenes/garden/garden", "data/c/scenes/shed/shed", "data/c/inventory/box/box"});
        fixture.write("data/c/inventory/inventory.cfg", "box_s01\n");
        fixture.write("data/c/common/hud/hud.scene", "");
        fixture.write("data/c/common/journal/journal.scene", "");
        fixture.write("data/c/scenes/hall/hall.scene", hallScene);
        fixture.write("data/c/scenes/hall/zz_desk/zz_desk.scene", "O drawer\nW 20\nH 20\n");
        fixture.write("data/c/scenes/garden/garden.scene", "O shovel\nW 20\nH 20\nO portal_shed\nW 40\nH 40\n");
        fixture.write("data/c/scenes/shed/shed.scene", "O saw\nW 20\nH 20\n");
        fixture.write("data/c/inventory/box/box.scene", "O ring\nW 20\nH 20\n");
        // Only the scripts passed in are written, so a scene the test leaves out gets no task from
        // here and counts as a place with nothing to do.
        for (const auto& [path, text] : scripts)
            fixture.write(path, text);
        fixture.startEngine();
        content = &fixture.current();
        // The startup scene is entered through a transition, so both conditions are needed: no
        // transition under way and an active scene. The limit of 1000 ticks makes a start that
        // never settles fail the check below instead of hanging the run.
        for (int i = 0; i < 1000 && (content->transitionState != kTransitionNone || !content->scenes().activeScene()); ++i)
            content->tick();
        hall = content->scenes().findScene("hall");
        ASSERT_EQ(content->scenes().activeScene(), hall);
    }

    // Returns a reference to the variable's own value, so a test can preset a cell as well as read
    // it. The hud belongs to the current content, so this works only after the engine has started.
    EValue& hud(const char* name) { return *content->scenes().layers().hud->findOrCreateVariable(name)->value; }
    // Takes the scene's full name and needs the scene to exist. The element is looked up afresh on
    // each call, so the result fits the set of the latest start().
    ESceneElement* element(const char* scene, const char* name) {
        return content->scenes().findScene(scene)->findElement(name);
    }

    ContentFixture fixture;
    HoContent* content = nullptr;
    HoScene* hall = nullptr;
};

// A task over one element with one event block, enabled at init.
std::string task(const char* name, const char* element, const char* block, const char* kind = "task") {
    // For example, task("take_key", "key", "on_pick 0") gives a block "task take_key $key" holding
    // an empty on_pick 0, then an init that enables @take_key. The event block has no statements
    // because the search only needs it to be there. The text ends in a newline so that several
    // results can be joined into one script, each with its own init.
    return std::string(kind) + " " + name + " $" + element + " {\n " + block + " { }\n}\ninit {\n enable @" + name +
           "\n}\n";
}

const std::string kHall = "data/c/scenes/hall/hall.script";
const std::string kDesk = "data/c/scenes/hall/zz_desk/zz_desk.script";
const std::string kGarden = "data/c/scenes/garden/garden.script";
const std::string kBox = "data/c/inventory/box/box.script";
// Doors are of the kind action, not task: they show the search where it can go but are not work
// themselves. With only this door in the hall and nothing to do in the desk, checkLocationTasks()
// answers -1.
const std::string kToDesk = task("to_desk", "zz_desk", "on_goto 0", "action");
const std::string kToGarden = task("to_garden", "portal_garden", "on_goto 0", "action");
const std::string kShed = "data/c/scenes/shed/shed.script";

} // namespace

TEST_F(Hints, AnElementOnTheFloorIsHintedWhereTheCameraShowsIt) {
    start({{kHall, task("take_key", "key", "on_pick 0") + kToDesk}, {kDesk, task("open", "drawer", "on_click 0")}});
    ESceneElement* key = element("hall", "key");
    hud("#hint_shown").setNumber(1); // an earlier hint still shown
    content->hints().requestHint();
    // The variable was 1 before the request, so it is the element and its position below that show
    // the search has run.
    EXPECT_EQ(hud("#hint_shown").number(), 1);
    EXPECT_EQ(hud("#hint_element").asElement(), key);
    EXPECT_FLOAT_EQ(hud("#hint_x").number(), key->cx.number());
    EXPECT_FLOAT_EQ(hud("#hint_y").number(), key->cy.number());

    // Zoomed in twice about (300, 200): dx = (300 - 500) / 2 + 500 - 500 / 2.
    hall->camera.zoom = 2;
    // The camera is changed directly, without a tick of the scene, so the numbers in the sum above
    // are exactly those the search sees.
    hall->camera.zoomCenterX = 300;
    hall->camera.zoomCenterY = 200;
    // Moves the tick count on, so the second request does not fall in the same tick as the first.
    content->tickState().countTick();
    content->hints().requestHint();
    EXPECT_FLOAT_EQ(hud("#hint_x").number(), key->cx.number() - 150);
    // The same sum for y is (200 - 300) / 2 + 300 - 300 / 2 = 100, so the key at 200 is pointed at
    // 100.
    EXPECT_FLOAT_EQ(hud("#hint_y").number(), key->cy.number() - 100);
}

TEST_F(Hints, WorkElsewhereSendsThePlayerThroughTheDoorThatLeadsThere) {
    // Only the desk close-up holds something to do: the hint is its door in the hall, shown
    // where it is like a local hint.
    start({{kHall, kToDesk + kToGarden}, {kDesk, task("open", "drawer", "on_click 0")}});
    // The hall also has the garden door, but the garden holds no task, so that door must not be
    // chosen. A close-up belongs to its room, hence 1 and not 2 below.
    content->hints().requestHint();
    EXPECT_EQ(hud("#hint_shown").number(), 1);
    EXPECT_EQ(hud("#hint_element").asElement(), element("hall", "zz_desk"));
}

TEST_F(Hints, ATaskInAnotherLocationNamesTheLocation) {
    // The desk door is present but leads to nothing, so the search has to pass it over for the
    // garden.
    start({{kHall, kToDesk + kToGarden}, {kGarden, task("dig", "shovel", "on_pick 0")}});
    content->hints().requestHint();
    EXPECT_EQ(hud("#hint_shown").number(), 2);
    EXPECT_EQ(hud("#hint_element").asElement(), element("hall", "portal_garden"));
    // With a single door on the way, the place of the work and the place behind the door are the
    // same scene.
    EXPECT_EQ(hud("#hint_scene").asScene(), content->scenes().findScene("garden"));
    EXPECT_EQ(hud("#hint_scene2").asScene(), content->scenes().findScene("garden"));
}

// Through two places the hint is the first door; #hint_scene names the place of the work and
// #hint_scene2 the place that door opens.
TEST_F(Hints, AWayThroughTwoPlacesNamesTheFarPlaceAndTheNextOne) {
    // The garden holds only the action that leads on to the shed, so the search must go through it
    // and not stop there.
    start({{kHall, kToDesk + kToGarden},
           {kGarden, task("to_shed", "portal_shed", "on_goto 0", "action")},
           {kShed, task("cut", "saw", "on_pick 0")}});
    content->hints().requestHint();
    EXPECT_EQ(hud("#hint_shown").number(), 2);
    EXPECT_EQ(hud("#hint_element").asElement(), element("hall", "portal_garden"));
    EXPECT_EQ(hud("#hint_scene").asScene(), content->scenes().findScene("shed"));
    EXPECT_EQ(hud("#hint_scene2").asScene(), content->scenes().findScene("garden"));
}

TEST_F(Hints, AnElementMarkedNoHintIsNeverOffered) {
    // Two tasks of different events share the key, so the mark has to silence the element as a
    // whole and not just one of its tasks.
    start({{kHall, task("take_key", "key", "on_pick 0") + task("click_key", "key", "on_click 0")}});
    element("hall", "key")->noHint.setNumber(1);
    content->hints().requestHint();
    EXPECT_EQ(hud("#hint_shown").number(), 0);
    content->hints().requestGlitterHint();
    // A glitter request that finds nothing still marks the answer as meant for glitter and leaves
    // the element none, which the hud can tell from an element found.
    EXPECT_EQ(hud("#hint_for_glitter").number(), 1);
    EXPECT_TRUE(hud("#hint_glitter_element").isNone());
}

TEST_F(Hints, APickedPlusItemsSceneIsSearched) {
    // The hall has no script here, so the ring inside the box is the only work in the whole set.
    start({{kBox, task("take_ring", "ring", "on_pick 0")}});
    HoInventoryItem* box = content->inventory().findItemNamed("box");
    ASSERT_TRUE(box && box->kind == HoInventoryItem::kPlus);
    content->hints().requestHint();
    EXPECT_EQ(hud("#hint_shown").number(), 0);

    // Until the item is picked its scene is out of the player's reach and the search passes it by;
    // nothing else changes between the two requests.
    box->pick(1, 0);
    content->tickState().countTick();
    content->hints().requestHint();
    EXPECT_EQ(hud("#hint_shown").number(), 1);
    EXPECT_EQ(hud("#hint_element").asElement(), element("box", "ring"));
    // The ring lies in the item's scene, not in the room, so the answer also names the item that
    // holds it.
    EXPECT_EQ(hud("#hint_element_item").asInventoryItem(), box);
}

TEST_F(Hints, GlitterNeverRepeatsWhileThereIsAChoice) {
    // With one candidate the rule against repeats has to give way: the key comes back on each of
    // the five requests.
    start({{kHall, task("take_key", "key", "on_pick 0")}});
    KRandom::seed(7);
    for (int i = 0; i < 5; ++i) {
        content->hints().requestGlitterHint();
        EXPECT_EQ(hud("#hint_glitter_element").asElement(), element("hall", "key"));
    }

    start({{kHall, task("take_key", "key", "on_pick 0") + task("take_coin", "coin", "on_pick 0")}});
    // Seeded after the start, so that numbers drawn while the engine starts cannot shift the
    // sequence.
    KRandom::seed(7);
    std::set<ESceneElement*> seen;
    ESceneElement* last = nullptr;
    for (int i = 0; i < 20; ++i) {
        content->hints().requestGlitterHint();
        ESceneElement* now = hud("#hint_glitter_element").asElement();
        ASSERT_NE(now, nullptr);
        // With two candidates, never repeating the last one means they must alternate, so both
        // have been seen after two requests. The first pass compares with null, which the check
        // above has already ruled out.
        EXPECT_NE(now, last);
        last = now;
        seen.insert(now);
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Hints, AWideScenePointsAtThePanArrowTowardsTheElement) {
    // A 2 x 2 grid of screens; the view shows area 11, the key lies in area 12.
    const char* wide = "O BACKDROP\nW 1000\nH 600\nX 1\nK 0 500\nY 1\nK 0 300\n"
                       "O pan_scene_11\nW 1000\nH 600\nX 1\nK 0 500\nY 1\nK 0 300\n"
                       "O pan_scene_12\nW 1000\nH 600\nX 1\nK 0 1500\nY 1\nK 0 300\n"
                       "O pan_scene_21\nW 1000\nH 600\nX 1\nK 0 500\nY 1\nK 0 900\n"
                       "O pan_scene_22\nW 1000\nH 600\nX 1\nK 0 1500\nY 1\nK 0 900\n"
                       "O pan_right\nW 40\nH 40\nX 1\nK 0 950\nY 1\nK 0 300\n"
                       "O key\nW 20\nH 20\nX 1\nK 0 1400\nY 1\nK 0 300\n";
    // The screens are centred at x 500 and 1500, so area 12 spans x 1000 to 2000 and holds the key
    // at 1400. The script has two init blocks: one turns panning on, the other enables the task.
    start({{kHall, "init {\n set #e_is_panning 1\n}\n" + task("take_key", "key", "on_pick 0")}}, wide);
    content->hints().requestHint();
    ESceneElement* arrow = element("hall", "pan_right");
    EXPECT_EQ(hud("#hint_shown").number(), 2);
    EXPECT_EQ(hud("#hint_element").asElement(), arrow);
    // Neither the scene text nor the script above gives the arrow a pointer_index. The lookup is
    // checked for null before its value is read.
    ENamedValue* pointer = arrow->findProperty("pointer_index", false);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->value.number(), 3);
    // The hint points at the arrow, at x 950 on the visible screen, not at the key at 1400.
    EXPECT_FLOAT_EQ(hud("#hint_x").number(), arrow->cx.number());
}

TEST_F(Hints, ALocationHasTasksWhileAMiniGameOnTheWayCanBeSkipped) {
    // No task exists anywhere: the only thing left to do is the skip that the desk's init turns
    // on, reached through the desk door.
    start({{kHall, kToDesk}, {kDesk, "init {\n set #skip_enabled 1\n}\n"}});
    HoScene* desk = content->scenes().findScene("hall_zz_desk");
    // Set by hand, as nothing in the desk's files here makes it a mini-game.
    desk->isMiniGame = true;
    EValue answer;
    content->hints().checkLocationTasks(&answer, hall);
    // 0 means there is something left to do in the location, -1 that there is nothing.
    EXPECT_EQ(answer.number(), 0);

    // Solved: no skip any more, nothing left.
    desk->findOrCreateVariable("#skip_enabled")->value->setNumber(0);
    // The cell still holds 0 from the first call, so reading -1 shows that the answer was written
    // anew.
    content->hints().checkLocationTasks(&answer, hall);
    EXPECT_EQ(answer.number(), -1);

    // Without a cell the location is named in the game scene and the answer goes there.
    content->scenes().gameScene()->findOrCreateVariable("##check_location_name")->value->setText("hall");
    desk->findOrCreateVariable("#skip_enabled")->value->setNumber(1);
    // With both arguments null, the name is read from ##check_location_name and the answer written
    // to ##location_tasks_state, the way a script call without arguments uses it.
    content->hints().checkLocationTasks(nullptr, nullptr);
    EXPECT_EQ(content->scenes().gameScene()->findOrCreateVariable("##location_tasks_state")->value->number(), 0);
}

TEST_F(Hints, TheHudAndJournalScriptsReachTheSearches) {
    start({{kHall, task("take_key", "key", "on_pick 0")}});
    // Runs the request as a statement of the hud's script, so the test covers the binding of the
    // name to the search as well as the search itself.
    fixture.runInScene(*content->scenes().layers().hud, "call engine_request_hint");
    EXPECT_EQ(hud("#hint_shown").number(), 1);
    EXPECT_EQ(hud("#hint_element").asElement(), element("hall", "key"));
    content->tickState().countTick();
    fixture.runInScene(*content->scenes().layers().hud, "call engine_request_glitter_hint");
    EXPECT_EQ(hud("#hint_glitter_element").asElement(), element("hall", "key"));

    ASSERT_TRUE(content->scenes().layers().journal);
    content->scenes().gameScene()->findOrCreateVariable("##check_location_name")->value->setText("hall");
    EValue& answer = *content->scenes().gameScene()->findOrCreateVariable("##location_tasks_state")->value;
    // 7 is neither of the answers the other test expects, so a 0 afterwards must have been written
    // by the call.
    answer.setNumber(7);
    fixture.runInScene(*content->scenes().layers().journal, "call &check_location_tasks");
    EXPECT_EQ(answer.number(), 0); // work left
}

namespace {

// None leaves out both the door and the scene. For the list searches, Unstarted keeps the scene as
// it loads, Started runs its ho_do_init, and Finished does that and then sets the flags.
enum class SearchState { None, Unstarted, Started, Finished };

// One room: the desk close-up (with the drawer to take or not), the door to the room's list
// search and the portal to a search with no parent, each search in the state given.
struct WorkCase {
    // Also used as the test's name suffix, so it must be unique in the table and made of letters,
    // digits and underscores only.
    const char* what;
    bool drawer;
    SearchState shelf; // the list search behind the door ho_shelf
    SearchState loft;  // the parentless search behind the portal portal_ho_loft
    int shown;
    // The name of the element expected, or the text "none" when the hint should name no element.
    const char* element; // "#hint_element"
    // The piece search behind the door iho_cart: Finished has every piece picked.
    SearchState cart = SearchState::None;
};

// GoogleTest finds this by the argument's namespace and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const WorkCase& c, std::ostream* out) {
    *out << c.what;
}

// WithParamInterface adds GetParam() to the existing fixture; TestWithParam would bring in a
// second ::testing::Test base. The screen setup of Hints still runs, but the rooms are built by
// startRoom() in place of start().
class HintsFindWork : public Hints, public ::testing::WithParamInterface<WorkCase> {
protected:
    void startRoom(const WorkCase& c) {
        std::string hallScene = "O zz_desk\nW 40\nH 40\n";
        std::vector<std::string> scenes = {"data/c/common/hud/hud", "data/c/scenes/hall/hall",
                                           "data/c/scenes/hall/zz_desk/zz_desk"};
        // A search takes part only when the hall has its door element and the set lists its scene,
        // so the two are added together. The scene files themselves are written further down for
        // every row.
        if (c.shelf != SearchState::None) {
            hallScene += "O ho_shelf\nW 40\nH 40\n";
            scenes.push_back("data/c/scenes/hall/ho_shelf/ho_shelf");
        }
        if (c.loft != SearchState::None) {
            hallScene += "O portal_ho_loft\nW 40\nH 40\n";
            scenes.push_back("data/c/scenes/ho_loft/ho_loft");
        }
        if (c.cart != SearchState::None) {
            hallScene += "O iho_cart\nW 40\nH 40\n";
            scenes.push_back("data/c/scenes/hall/iho_cart/iho_cart");
        }
        fixture.writeSet("startup=hall\nscenes.paths.gameplay=scenes/\n", scenes);
        std::string objects, words;
        // Four objects fill both list searches. Each gets a text under its plain name and under
        // the name with hall_ in front, as ho_a and hall_ho_a, which makes eight entries.
        for (const char* name : {"ho_a", "ho_b", "ho_c", "ho_d"}) {
            objects += std::string("O ") + name + "\nW 20\nH 20\nX 1\nK 0 50\nY 1\nK 0 50\n";
            for (const char* prefix : {"", "hall_"})
                words += std::string("<TEXT><TEXT_KEY>") + prefix + name + "</TEXT_KEY><TEXT_VALUE>x</TEXT_VALUE></TEXT>";
        }
        fixture.write("data/texts/Localization.xml", "<LOCALIZATION>" + words + "</LOCALIZATION>");
        fixture.write("data/c/common/hud/hud.scene", "");
        fixture.write("data/c/scenes/hall/hall.scene", hallScene);
        fixture.write("data/c/scenes/hall/zz_desk/zz_desk.scene", "O drawer\nW 20\nH 20\n");
        fixture.write("data/c/scenes/hall/ho_shelf/ho_shelf.scene", objects);
        fixture.write("data/c/scenes/ho_loft/ho_loft.scene", objects);
        // The hall gets no script of its own in these rows; the on_goto blocks that lead through
        // its doors are in these shared scripts, one for each kind of door.
        fixture.write("data/scripts/task_ho.script", "init {\n enable\n}\non_goto 4 {\n goto #@.ho_scene\n}\n");
        fixture.write("data/scripts/task_portal.script", "init {\n enable\n}\non_goto 8 {\n goto #$.portal_scene\n}\n");
        fixture.write("data/c/scenes/hall/iho_cart/iho_cart.scene", "O sil_wheel\nW 20\nH 20\nO iho_wheel_01\nW 20\nH 20\n");
        fixture.write("data/scripts/task_iho.script", "init {\n enable\n}\non_goto 4 {\n goto #@.iho_scene\n}\n");
        fixture.write("data/scripts/task_iho_inventory.script", "init {\n enable\n}\non_pick 4 {\n pick #$\n}\n");
        fixture.write("data/scripts/task_zz.script", "init {\n enable\n}\non_goto 4 {\n open #$.zz_scene\n}\n");
        // Without this script the desk is still there and can be opened, but holds nothing to do.
        if (c.drawer)
            fixture.write(kDesk, task("take_drawer", "drawer", "on_pick 0"));
        fixture.startEngine();
        content = &fixture.current();
        settleContent(*content);
        hall = content->scenes().findScene("hall");
        ASSERT_EQ(content->scenes().activeScene(), hall);
        // The searches are changed only once the hall has settled, so the start cannot undo the
        // state set here.
        setSearch("hall_ho_shelf", c.shelf);
        setSearch("ho_loft", c.loft);
        // The cart's one piece is hidden directly, which counts as picked. The cart does not go
        // through setSearch(), so for it Unstarted simply means that the piece is still visible.
        if (c.cart == SearchState::Finished)
            content->scenes().findScene("hall_iho_cart")->findElement("iho_wheel_01")->visible = false;
    }

    void setSearch(const char* name, SearchState state) {
        // The cast gives null for a scene that is absent, as with None, and for one that is not a
        // list search.
        auto* search = dynamic_cast<HoSceneHo*>(content->scenes().findScene(name));
        if (!search || state == SearchState::Unstarted || state == SearchState::None)
            return;
        // Has to come before the flags below are set: it begins the search, and the count of 4
        // shows that all of ho_a to ho_d are in play.
        search->scriptContext()->findOrCreateFunction("ho_do_init")->call(false, nullptr);
        ASSERT_EQ(search->countRemainingItems(), 4) << name;
        if (state == SearchState::Finished) {
            // Only the flags change and none of the four objects is picked, so the rows with a
            // finished search rest on the finished flag.
            search->started = false;
            search->finished = true;
        }
    }
};

} // namespace

// The hint looks behind every door of the room: a search not yet finished is work there,
// and a search behind a door never hides what the room's close-ups hold.
TEST_P(HintsFindWork, TheHintNamesWorkWhereverItIs) {
    const WorkCase& c = GetParam();
    startRoom(c);
    // A failed ASSERT in startRoom() or setSearch() leaves only that function, so the test has to
    // stop here itself before it uses a room that is not ready.
    if (HasFatalFailure())
        return;
    content->hints().requestHint();
    ESceneElement* shown = hud("#hint_element").asElement();
    EXPECT_EQ(hud("#hint_shown").number(), c.shown);
    // A null element is turned into "none" first, because the name is read through the pointer and
    // compared as text.
    EXPECT_STREQ(shown ? shown->name : "none", c.element);
    // The loft is the only other location in these rows, so an answer of 2 must name it.
    if (c.shown == 2) {
        EXPECT_EQ(hud("#hint_scene").asScene(), content->scenes().findScene("ho_loft"));
    }
}

using S = SearchState;
// The second row has work in the desk, the shelf and the loft at once and expects the shelf, which
// fixes the order of choice. The rows with a finished search expect the desk instead, so a done
// search must not end the look through the other doors. Rows without a last value have no cart.
INSTANTIATE_TEST_SUITE_P(
    Hints, HintsFindWork,
    ::testing::Values(WorkCase{"desk_only", true, S::None, S::None, 1, "zz_desk"},
                      WorkCase{"desk_shelf_loft", true, S::Unstarted, S::Unstarted, 1, "ho_shelf"},
                      WorkCase{"desk_and_finished_shelf", true, S::Finished, S::None, 1, "zz_desk"},
                      WorkCase{"desk_and_finished_loft", true, S::None, S::Finished, 1, "zz_desk"},
                      WorkCase{"shelf_with_four_left", false, S::Started, S::None, 1, "ho_shelf"},
                      WorkCase{"shelf_not_started", false, S::Unstarted, S::None, 1, "ho_shelf"},
                      WorkCase{"loft_with_four_left", false, S::None, S::Started, 2, "portal_ho_loft"},
                      WorkCase{"loft_not_started", false, S::None, S::Unstarted, 2, "portal_ho_loft"},
                      WorkCase{"everything_done", false, S::Finished, S::Finished, 0, "none"},
                      // A piece search is work behind its door as a list search is.
                      WorkCase{"cart_with_a_piece_left", false, S::None, S::None, 1, "iho_cart", S::Unstarted},
                      WorkCase{"cart_all_pieces_picked", false, S::None, S::None, 0, "none", S::Finished}),
    [](const ::testing::TestParamInfo<WorkCase>& info) { return std::string(info.param.what); });
