/*
 * Drives whole ticks of a HoContent with planted pointer, key and wheel input and checks where the
 * routing sends it. The scripts written in SetUp print a line from their hooks, so the order of
 * the lines in fixture.printed() is the order of routing. Reading the lines also empties them,
 * which is why many steps call it just before the action under test. What leaves no line is read
 * from the input record, from variables of the game scene or from the engine's input state. A tick
 * is 0.01 s, so waits and fades are stepped through by counting ticks.
 */
#include "ContentFixture.h"
#include "PointerFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Core/Base/Containers/EPropertiesArray.h"
#include "Game/Content/HoContent.h"
#include "SceneObjects/Animation/ESceneElementProperty.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/ETextInput.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "SceneObjects/Scene/ERenderable.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Records whether Escape's edge is still set late in the tick (after the scenes' own tick).
struct EscapeWatch : ETickable {
    explicit EscapeWatch(HoEngine& engine) : engine(engine) {}
    // Overwritten at each call, so seen tells of the latest tick alone: a false after a true means
    // that the edge was already spent in that tick.
    void tick() override { seen = engine.input.keyPressed[kKeyEscape]; }
    HoEngine& engine;
    bool seen = false;
};

// An image that only counts its references.
struct CountedImage : HoSceneImage {
    void acquire() override { ++references; }
    // Reaching zero deletes nothing, so a test can keep the image on its stack and still read the
    // count afterwards.
    void release() override { --references; }
    int references = 0;
};

// A hall under a hud, a menu overlay and a garden; every scene and the game scene print the
// hooks that routing calls. The pointer moves through a window of its own, 320 x 240.
class InputTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the tables are filled before an engine
    // starts.
    static void SetUpTestSuite() { buildTrigTables(); }
    // The order matters: the files are written before startEngine(), and the scenes can be looked
    // up only after it. A failed ASSERT here keeps the test body from running on null pointers.
    void SetUp() override {
        ASSERT_TRUE(pointer.ready());
        fixture.write("data/content.cfg", "main=c\n");
        // The pause of 3 is what the punishment test waits out with 300 ticks.
        fixture.write("data/game.cfg", "startup=hall\nscenes.paths.gameplay=scenes/\nscenes.paths.common=common/\n"
                                       "hud.overclick.pause=3\n");
        // The ## variables belong to the game scene, where the tests look them up. on_escape and
        // on_resume here answer for an active scene without a body of its own, such as the garden.
        fixture.write("data/game.script", "fun on_generic_click %e {\n set ##generic %e\n print generic\n}\n"
                                          "fun on_generic_right_click {\n print right click\n}\n"
                                          "fun on_untake_element %e {\n set ##untaken %e\n print untaken\n}\n"
                                          "fun on_escape {\n print game escape\n}\n"
                                          "fun on_resume {\n print game resume\n}\n"
                                          "fun on_dummy_click {\n print game dummy\n}\n");
        std::string list;
        for (const char* path : {"data/c/common/hud/hud", "data/c/scenes/hall/hall", "data/c/scenes/garden/garden",
                                 "data/c/common/menu/menu"}) {
            list += std::string(path) + "\n";
            // The scene's name is what follows the last slash: "data/c/common/hud/hud" gives
            // "hud", whose script then prints "hud dummy".
            std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
            fixture.write(std::string(path) + ".script", "fun on_dummy_click {\n print " + name + " dummy\n}\n");
        }
        // Replaces the one-hook script that the loop wrote for the hall. A dummy click can print
        // two lines here, "hall dummy" from the function and "dummy_click" from the signal's
        // handler.
        fixture.write("data/c/scenes/hall/hall.script",
                      "fun on_dummy_click {\n print hall dummy\n}\nfun on_escape {\n print hall escape\n}\n"
                      "fun ho_punishment {\n print punished\n}\nfun pre_process_move %e {\n set #moved %e\n print pre move\n}\n"
                      "fun callback_send_pointer_index %i {\n print pointer %i\n}\n"
                      "on mouse_wheel_up {\n print wheel up\n}\non mouse_wheel_down {\n print wheel down\n}\n"
                      "on dummy_click {\n print dummy_click\n}\n"
                      "action take_coin $coin {\n on_pick 0 {\n print coin picked\n }\n}\n"
                      "init {\n enable @take_coin\n}\n");
        // Tests point at (20, 20) to hit the coin; @take_coin, enabled in the hall's init, gives
        // it the on_pick body.
        fixture.write("data/c/scenes/hall/hall.scene", "O coin\nW 10\nH 10\nX 1\nK 0 20\nY 1\nK 0 20\n");
        fixture.write("data/c/scenes.cfg", list);
        fixture.startEngine();
        content = &fixture.current();
        hall = content->scenes().findScene("hall");
        ASSERT_NE(hall, nullptr);
        settle();
        fixture.frame(1); // the single tick owed after the switch
        // Rests the pointer in a corner clear of the coin and of the elements that the tests add,
        // so a click is a miss until a test moves the pointer.
        point(300, 230);
        // Drops what starting up printed, so each test begins with no lines.
        fixture.printed();
    }

    void settle() {
        // Ends early once the transition is over; the bound of 200 ticks makes a stuck one fail
        // later instead of hanging the run.
        for (int i = 0; i < 200 && content->transitionState != kTransitionNone; ++i)
            content->tick();
    }
    void point(float x, float y) { pointer.moveTo(x, y); }
    // One tick with a left press edge (held through the tick).
    void click() {
        // Only the held state is lowered after the tick. The press edge is left for the routing to
        // spend, so the ticks that follow don't count as further clicks.
        HoInputState& keys = fixture.current().engine()->input;
        keys.buttonPressed[0] = keys.buttonHeld[0] = true;
        content->tick();
        keys.buttonHeld[0] = false;
    }
    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            content->tick();
    }
    // An element of the scene (default: the hall) centred at (x, y), w x h, that reacts to the
    // pointer.
    ESceneElement* addElement(const char* name, float x, float y, float w, float h, bool reacts,
                              HoScene* scene = nullptr) {
        scene = scene ? scene : hall;
        ESceneElement* element = scene->newElement(name);
        scene->appendToUpdateList(element);
        // One key at time 0 on each track keeps the element in place: the animation would
        // otherwise have no value to give x and y.
        for (auto [cell, value] : {std::pair{&element->x, x}, std::pair{&element->y, y}}) {
            ESceneElementProperty* track = scene->newTrack(element, 1, cell);
            track->addKey(0, value);
        }
        element->baseWidth = w;
        element->baseHeight = h;
        element->active.setNumber(1);
        element->isTextInput = reacts; // marked clickable by every input pass
        // Applies the new keys at once, so the caller can point at the element without running a
        // tick first.
        scene->updateAllAnimations();
        return element;
    }
    // Returns the live record, not a copy, so tests can also plant state in it, as the drag test
    // does with pressedElement.
    HoSceneInputRecord& in() { return content->input().record(); }
    void setNumber(HoScene* scene, const char* name, float value) {
        // Creates the variable when the scene has none, which lets a test set flags such as
        // #no_hud that the scripts above don't declare.
        scene->findOrCreateVariable(name)->value->setNumber(value);
    }

    // Declared before fixture, so it is built first and destroyed last: the window is still there
    // while the content is torn down.
    PointerFixture pointer;
    ContentFixture fixture;
    HoContent* content = nullptr;
    HoScene* hall = nullptr;
};

} // namespace

// on_generic_click comes first, then on_dummy_click of the scenes in routing order. The menu's
// #layer decides its place: with 3 it comes before the hud, with 0 after it. While it is open the
// hall gets nothing; with it closed the hall is last and also raises dummy_click.
TEST_F(InputTest, TheClickGoesToAnOverlayThenTheInterfaceThenTheActiveScene) {
    HoScene* menu = content->scenes().findScene("menu");
    struct Case {
        const char* what;
        float menuLayer; // -1: the menu stays closed
        bool noHud;
        Lines printed;
    };
    const Case cases[] = {
        {"hall alone", -1, false, {"generic", "hud dummy", "hall dummy", "dummy_click"}},
        {"an overlay of layer 3 that takes nothing", 3, false, {"generic", "menu dummy", "hud dummy"}},
        {"a menu below layer 2 comes after the interface", 0, false, {"generic", "hud dummy", "menu dummy"}},
        {"no hud", -1, true, {"generic", "hall dummy", "dummy_click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written in every case, 0 included, so the flag of one case can't leak into the next.
        setNumber(hall, "#no_hud", c.noHud ? 1 : 0);
        // Closes the menu that the case before left open; the first case has none to close.
        content->miniScenes().closeMiniScene(nullptr, 0);
        if (c.menuLayer >= 0) {
            setNumber(menu, "#layer", c.menuLayer);
            content->miniScenes().openMiniScene(menu, nullptr, false);
        }
        // Lets the fades run out. A click during one would be handled as a click while waiting,
        // which skips the hud and so prints other lines.
        ticks(80);
        fixture.printed();
        click();
        EXPECT_EQ(fixture.printed(), c.printed);
        // The hook still runs when there is no element to pass; its argument is then the number
        // -1.
        EXPECT_FLOAT_EQ(content->scenes().gameScene()->findVariable("##generic")->value->number(), -1) << "over nothing";
    }
}

TEST_F(InputTest, AClickCountsOnceInAFrameAndTheHoverElementIsEnteredAndLeftOnce) {
    // Covers 80..120 on both axes, so (100, 100) is inside and (200, 200) outside.
    ESceneElement* box = addElement("box", 100, 100, 40, 40, true);
    point(100, 100);
    content->tick();
    EXPECT_EQ(in().hoverElement, box);
    EXPECT_EQ(in().hoverEnterElement, box);
    content->tick();
    EXPECT_EQ(in().hoverEnterElement, nullptr) << "entered once per hover change";
    // A press polled by the frame is one click over the frame's three ticks.
    pointer.injector().press(0);
    pointer.window().processEvents();
    // Counting the ticks proves that the frame really ran three of them; with a single tick, one
    // "generic" line would show nothing about repeated clicks.
    const int32_t before = content->tickState().ticks();
    fixture.frame(3);
    EXPECT_EQ(content->tickState().ticks() - before, 3);
    pointer.injector().release(0);
    pointer.window().processEvents();
    // The missing "hall dummy" shows that the box took the click in the hall; the hud, routed
    // earlier, still got its dummy click.
    EXPECT_EQ(fixture.printed(), (Lines{"pointer 255", "generic", "hud dummy"})) << "the pointer index first";
    EXPECT_EQ(content->scenes().gameScene()->findVariable("##generic")->value->asElement(), box) << "the previous hover";
    EXPECT_EQ(in().clickElement, nullptr) << "the click was in the frame's first tick";
    point(200, 200);
    content->tick();
    // Like hoverEnterElement, this is set for one tick only: the next tick clears it although the
    // pointer hasn't moved again.
    EXPECT_EQ(in().mouseOutElement, box);
    EXPECT_EQ(in().hoverElement, nullptr);
    content->tick();
    EXPECT_EQ(in().mouseOutElement, nullptr);
}

TEST_F(InputTest, AClickOnAPickElementRunsItsOnPickBodyInTheSameTick) {
    ESceneElement* coin = hall->findElement("coin");
    ASSERT_NE(coin, nullptr);
    point(20, 20);
    // Hovering gets a tick of its own, so filling pickElement can be told apart from running the
    // on_pick body.
    content->tick();
    EXPECT_EQ(in().pickElement, coin);
    EXPECT_EQ(fixture.printed(), Lines{}) << "hovering picks nothing";
    click();
    EXPECT_EQ(in().pickClick, coin);
    EXPECT_EQ(fixture.printed(), (Lines{"generic", "hud dummy", "coin picked"})) << "the hall took it: no dummy there";
}

TEST_F(InputTest, AClickWhileAnItemFliesIsTakenAndOnlyTheScriptsOwnWorkMakesItWait) {
    point(20, 20);
    content->tick();
    fixture.printed();
    // A picking flight counts as busy, not as waiting: the click is the player's.
    content->tickState().animate();
    click();
    EXPECT_TRUE(content->tickState().busy());
    EXPECT_FALSE(content->tickState().waiting());
    EXPECT_EQ(fixture.printed(), (Lines{"generic", "hud dummy", "coin picked"}));
    // A blocking "after" is the scripts' own work: the click waits, as a dummy click.
    fixture.runInScene(*hall, "after 1 {\n print later\n}");
    // This tick takes the pending "after" into account before the press is routed. The pointer
    // still rests on the coin, so the missing pick comes from the wait and not from the position.
    content->tick();
    fixture.printed();
    click();
    EXPECT_TRUE(content->tickState().waiting());
    // The hud is skipped as in other waits, but here the hall's dummy_click handler prints nothing
    // either.
    EXPECT_EQ(fixture.printed(), (Lines{"generic", "hall dummy"})) << "no pick while the after is pending";
}

TEST_F(InputTest, AClickTakesTheFocusFromTheActiveScenesTextField) {
    ESceneElement* field = addElement("KUIEdit_name", 100, 100, 40, 40, false);
    // The text input is attached by hand and owned by the element. The pointer still rests at
    // (300, 230), outside the field's 80..120, so the click lands elsewhere.
    field->textInput = std::make_unique<ETextInput>(field);
    field->textInput->focus();
    ticks(1);
    EXPECT_TRUE(field->textInput->focused) << "no click, no change";
    click();
    EXPECT_FALSE(field->textInput->focused);
}

TEST_F(InputTest, WhileWaitingAClickIsADummyClickAndEscapeAndTheWindowsReturnWaitForTheScenes) {
    EscapeWatch watch(*content->engine());
    // Added after the scenes are in place, the watch runs behind their tick and sees what they
    // would have seen.
    content->addTickable(&watch);
    HoInputState& keys = content->engine()->input;
    HoScene* garden = content->scenes().findScene("garden");
    content->transition().gotoScene(garden, nullptr);
    // The first tick after the request is enough for input to wait; from here to the garden's
    // arrival the hall is still the active scene.
    content->tick();
    ASSERT_TRUE(content->tickState().waiting());
    fixture.printed();
    click();
    EXPECT_EQ(fixture.printed(), (Lines{"generic", "hall dummy", "dummy_click"})) << "the active scene's body only";
    // Escape twice and the window's return in the fade: the scenes' own tick still sees the edge,
    // and each is answered once, by the garden, once it has arrived and input no longer waits.
    for (int press = 0; press < 2; ++press) {
        keys.keyPressed[kKeyEscape] = true;
        content->tick();
        EXPECT_TRUE(watch.seen);
        EXPECT_FALSE(keys.keyPressed[kKeyEscape]) << "spent at the tick's end";
    }
    content->windowCameBack();
    // The tick's settled wait and its transition, as its routing saw them.
    auto takesInput = [this] {
        return content->transitionState == kTransitionNone && !content->tickState().waiting();
    };
    Lines printed;
    // Stops at the first tick that prints. If nothing is ever printed, the bound of 400 ticks ends
    // the loop and the comparison below fails.
    for (int i = 0; i < 400 && printed.empty(); ++i) {
        content->tick();
        printed = fixture.printed();
        // Checks both directions: no answer while input waits, and no tick lost once it stops
        // waiting.
        EXPECT_EQ(!printed.empty(), takesInput()) << "answered in the first tick that takes input, tick " << i;
    }
    EXPECT_EQ(printed, (Lines{"game resume", "game escape"})) << "the garden has no on_escape body";
    EXPECT_EQ(content->scenes().activeScene(), garden);
    EXPECT_FALSE(keys.windowReturned);
    ticks(2);
    EXPECT_EQ(fixture.printed(), Lines{}) << "once";

    // Not waiting: Escape is taken at once and its edge spent before the scenes' tick.
    keys.keyPressed[kKeyEscape] = true;
    content->tick();
    EXPECT_FALSE(watch.seen);
    EXPECT_EQ(fixture.printed(), Lines{"game escape"});
    content->windowCameBack();
    content->tick();
    EXPECT_EQ(fixture.printed(), Lines{"game resume"});
    // The watch is a local while the content belongs to the fixture and outlives it, so its
    // pointer has to be taken back before the test returns.
    content->removeTickable(&watch);
}

// A button under a resting pointer lights up while its overlay fades in and while a close-up
// over it fades out, not only once the pointer moves after the wait; the hover element, and
// with it clicks and hover events, still waits.
TEST_F(InputTest, WhileInputWaitsTheButtonUnderTheRestingPointerLightsUp) {
    HoScene* menu = content->scenes().findScene("menu");
    ESceneElement* button = addElement("button", 100, 100, 40, 40, true, menu);
    addElement("plain", 200, 200, 40, 40, false, menu);
    // A script's action on the button has it updated every pass; here the test does.
    auto run = [&](int count) {
        for (int i = 0; i < count; ++i) {
            button->markDirty();
            content->tick();
        }
    };
    point(100, 100);
    content->miniScenes().openMiniScene(menu, nullptr, false);
    // Five ticks are well inside the fade: input still waits, yet the level has begun to rise
    // towards 1.
    run(5);
    ASSERT_TRUE(content->tickState().waiting());
    EXPECT_EQ(in().hoverElement, nullptr);
    EXPECT_EQ(in().highlightElement, button);
    EXPECT_GT(button->highlightLevel, 0.1f);
    point(200, 200);
    run(1);
    EXPECT_EQ(in().highlightElement, nullptr) << "an element that reacts to nothing";
    point(100, 100);
    run(80);
    ASSERT_FALSE(content->tickState().waiting());
    EXPECT_EQ(in().hoverElement, button);
    EXPECT_FLOAT_EQ(button->highlightLevel, 1);

    // The garden as a close-up over the menu: the button dims, and lights again as it closes.
    HoScene* garden = content->scenes().findScene("garden");
    content->miniScenes().openMiniScene(garden, nullptr, false);
    run(80);
    // The pointer hasn't left the button, but the active scene is now the garden, so the button
    // under it goes dark.
    ASSERT_EQ(content->scenes().activeScene(), garden);
    EXPECT_FLOAT_EQ(button->highlightLevel, 0);
    content->miniScenes().closeMiniScene(garden, -1);
    run(5);
    ASSERT_TRUE(content->tickState().waiting());
    EXPECT_EQ(in().highlightElement, button);
    EXPECT_GT(button->highlightLevel, 0.1f);
}

// Putting back spends the input that caused it. A left click does so only when it reaches the
// element's own scene; a right click does so wherever the pointer is.
TEST_F(InputTest, AClickInItsSceneOrARightClickPutsBackTheCarriedElement) {
    ESceneElement* box = addElement("box", 100, 100, 40, 40, false);
    // Sits under the pointer at the click, so that an empty clickElement means the click was spent
    // and not that it hit nothing.
    ESceneElement* button = addElement("button", 200, 200, 20, 20, true);
    ASSERT_NE(button, nullptr);
    auto untaken = [this] { return content->scenes().gameScene()->findVariable("##untaken")->value->asElement(); };
    box->take();
    ASSERT_EQ(in().carriedElement, box);
    point(200, 200);
    fixture.printed();
    click();
    EXPECT_FALSE(in().click) << "the click was spent on putting it back";
    EXPECT_EQ(in().clickElement, nullptr) << "the button under the pointer got nothing";
    EXPECT_EQ(in().carriedElement, nullptr);
    EXPECT_EQ(fixture.printed(), (Lines{"pointer 255", "generic", "hud dummy", "untaken"})) << "no dummy click in the hall";
    EXPECT_EQ(untaken(), box);

    // An overlay over the hall spends the click but does not own the element.
    HoScene* menu = content->scenes().findScene("menu");
    setNumber(menu, "#layer", 3);
    content->miniScenes().openMiniScene(menu, nullptr, false);
    ticks(80);
    box->take();
    fixture.printed();
    click();
    EXPECT_EQ(in().carriedElement, box);
    // With layer 3 the menu comes before the hud and spends the click there: neither prints its
    // dummy line, and the hall, which owns the box, isn't reached.
    EXPECT_EQ(fixture.printed(), (Lines{"pointer 255", "generic"}));
    content->miniScenes().closeMiniScene(menu, 0);
    ticks(2);

    HoInputState& keys = content->engine()->input;
    // The right button has no helper: its edge is set directly, and the check after the tick shows
    // the routing clearing it.
    keys.buttonPressed[1] = true;
    content->tick();
    EXPECT_FALSE(keys.buttonPressed[1]);
    EXPECT_EQ(in().carriedElement, nullptr);
    EXPECT_EQ(fixture.printed(), (Lines{"right click", "untaken"}));
    // Nothing carried: the right edge is left to the scenes.
    keys.buttonPressed[1] = true;
    content->tick();
    // Not even on_generic_right_click prints, so that hook depends on something being carried.
    EXPECT_EQ(fixture.printed(), Lines{});
}

TEST_F(InputTest, TheCarriedPictureIsReferencedWhileItIsOnThePointer) {
    ESceneElement* box = addElement("box", 100, 100, 40, 40, false);
    ESceneElement* found = addElement("picked_box", 200, 100, 40, 40, false);
    CountedImage own, foundImage;
    box->renderable = &own;
    found->renderable = &foundImage;
    box->take();
    EXPECT_EQ(own.references, 1);
    content->putBackCarriedElement();
    EXPECT_EQ(own.references, 0);
    // In a hidden-object scene the picked element's picture stands for one with a record; the
    // reference dropped is the one taken though another scene has become the active one.
    HoSceneElementHoInfo record;
    record.init(box, 320, 240);
    record.picked = found;
    box->hoInfo = &record;
    // Kept so that each round can put the real roles back after pretending that the garden is
    // active.
    const HoSceneHost::SceneRoles roles = content->host().sceneRoles();
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        hall->isHo = hidden;
        in().carriedElement = box;
        content->host().acquireCarriedImage();
        EXPECT_EQ(own.references, hidden ? 0 : 1);
        EXPECT_EQ(foundImage.references, hidden ? 1 : 0);
        // The garden isn't a hidden-object scene. If the release chose its picture again by the
        // active scene, the second round would drop own to -1 and leave foundImage at 1.
        content->host().restoreSceneRoles({content->scenes().findScene("garden"), roles.main});
        content->host().releaseCarriedImage();
        content->host().restoreSceneRoles(roles);
        EXPECT_EQ(own.references, 0);
        EXPECT_EQ(foundImage.references, 0);
    }
    in().carriedElement = nullptr;
    content->host().acquireCarriedImage(); // nothing carried: nothing referenced
    EXPECT_EQ(own.references + foundImage.references, 0);
    hall->isHo = false;
    box->hoInfo = nullptr;
    // The images and the record are locals, while the elements live on in the hall, so the
    // pointers to them are cleared before the locals go.
    box->renderable = found->renderable = nullptr;
}

// Mode 0 follows the pointer on both axes, 1 on x alone and 3 on y alone, each kept inside the
// area; mode 2 isn't held by the area and runs the scene's pre_process_move.
TEST_F(InputTest, ADraggedElementMovesInsideItsAreaByItsMode) {
    ESceneElement* area = addElement("area", 100, 100, 100, 50, false);     // x 50..150, y 75..125
    ESceneElement* holder = addElement("holder", 40, 0, 10, 10, false);
    ESceneElement* lever = addElement("lever", 100, 100, 10, 10, false);
    lever->bounder = area;
    struct Case {
        int mode;
        bool parented;
        float pointerX, pointerY;
        float x, y; // the lever's own position afterwards
    };
    // In the parented cases the lever starts at 140 on the scene's x, so the grab offset is 40.
    // Pointer 300 gives 340, is held to 150 and becomes 110 under the holder at 40; pointer 20
    // gives 60, is already inside, and becomes 20.
    const Case cases[] = {
        {0, false, 300, 20, 150, 75},  {0, false, 120, 110, 120, 110}, {0, true, 300, 20, 110, 75},
        {1, false, 300, 20, 150, 100}, {1, true, 20, 20, 20, 100},     {3, false, 300, 20, 100, 75},
        {3, false, 10, 200, 100, 125}, {2, false, 300, 20, 300, 20},
    };
    HoInputState& keys = content->engine()->input;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " to " << c.pointerX << "," << c.pointerY);
        lever->movingType = uint8_t(c.mode);
        lever->parent = c.parented ? holder : nullptr;
        // Lets the keys place the lever at (100, 100) again, so a case doesn't start where the one
        // before dropped it.
        lever->forcedPosition = false;
        // Has to follow the change of parent: the drag offsets below are read from the transform
        // that this brings up to date.
        hall->updateAllAnimations();
        // The press the input pass records, grabbing the lever at its centre.
        point(100, 100);
        in().pressedElement = lever;
        in().dragOffsetX = EValue::readNumber(&lever->transform.x) - 100;
        in().dragOffsetY = EValue::readNumber(&lever->transform.y) - 100;
        in().dragStarted = false;
        keys.buttonHeld[0] = true;
        point(c.pointerX, c.pointerY);
        content->tick();
        EXPECT_EQ(in().startMoveElement, lever);
        EXPECT_EQ(in().moveElement, lever);
        EXPECT_FLOAT_EQ(EValue::readNumber(&lever->x), c.x);
        EXPECT_FLOAT_EQ(EValue::readNumber(&lever->y), c.y);
        content->tick();
        EXPECT_EQ(in().startMoveElement, nullptr) << "started once";
        keys.buttonHeld[0] = false;
        content->tick();
        EXPECT_EQ(in().endMoveElement, lever);
        EXPECT_EQ(in().pressedElement, nullptr);
    }
    // Read after the loop, so these belong to the last case, mode 2 with the pointer at (300, 20).
    EXPECT_FLOAT_EQ(lever->findProperty("forced_x", false)->value.number(), 300);
    EXPECT_FLOAT_EQ(lever->findProperty("forced_y", false)->value.number(), 20);
    Lines printed = fixture.printed();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "pre move"), 2) << "mode 2, in both held ticks";
    EXPECT_EQ(hall->findVariable("#moved")->value->asElement(), lever);

    // Pressed and released before the next tick: an end without a start.
    in().pressedElement = lever;
    in().dragStarted = false;
    // The loop left the button up, so this tick finds a pressed element that nobody holds any
    // more.
    content->tick();
    EXPECT_EQ(in().endMoveElement, lever);
    EXPECT_EQ(in().startMoveElement, nullptr);
}

// Either isHo or #has_overclick turns the counting on; it also needs a number in ##overclick_limit
// and #singleplay at 0.
TEST_F(InputTest, QuickMissClicksInAHiddenObjectSceneArePunished) {
    struct Case {
        const char* what;
        bool ho;
        bool limit;
        bool singleplay;
        int punished;
    };
    const Case cases[] = {
        {"hidden-object scene", true, true, false, 1},
        {"scene with #has_overclick", false, true, false, 1},
        {"no limit set", true, false, false, 0},
        {"single play", true, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hall->isHo = c.ho;
        // The opposite of isHo, so each case turns the counting on through exactly one of the two.
        setNumber(hall, "#has_overclick", c.ho ? 0 : 1);
        setNumber(hall, "#singleplay", c.singleplay ? 1 : 0);
        HoScriptVariable* limit = content->scenes().gameScene()->findOrCreateVariable("##overclick_limit");
        if (c.limit)
            limit->value->setNumber(3);
        else
            limit->value->setNone();
        // Outlasts the 300 ticks of a pause and the slow fall of the count, so nothing carries
        // over from the case before.
        ticks(400);
        fixture.printed();
        // Four misses 0.1 s apart: the first only starts the timeout.
        for (int i = 0; i < 4; ++i) {
            click();
            ticks(9);
        }
        Lines printed = fixture.printed();
        EXPECT_EQ(std::count(printed.begin(), printed.end(), "punished"), c.punished);
        if (c.punished) {
            EXPECT_TRUE(content->tickState().waiting()) << "input is blocked for hud.overclick.pause";
            click();
            EXPECT_EQ(fixture.printed(), (Lines{"generic", "hall dummy", "dummy_click"})) << "a dummy click meanwhile";
            ticks(300);
            EXPECT_FALSE(content->tickState().waiting());
        }
    }
    // A click on an object clears the count; the count falls by one every 0.2 s.
    hall->isHo = true;
    setNumber(hall, "#singleplay", 0);
    ESceneElement* box = addElement("box", 100, 100, 40, 40, true);
    ticks(100);
    click();
    ticks(5);
    click();
    ticks(5);
    click();
    // The last case left the limit at 3, so two counted misses stay just below a punishment.
    EXPECT_EQ(in().missClickCount, 2);
    point(100, 100);
    click();
    EXPECT_EQ(in().clickElement, box);
    EXPECT_EQ(in().missClickCount, 0);
    point(300, 230);
    ticks(50);
    for (int i = 0; i < 3; ++i) {
        ticks(5);
        click();
    }
    ASSERT_EQ(in().missClickCount, 2);
    // The 20 ticks run from the latest miss: 19 leave the count at 2, one more makes it 1, and
    // another 20 make it 0.
    ticks(19);
    EXPECT_EQ(in().missClickCount, 2);
    ticks(1);
    EXPECT_EQ(in().missClickCount, 1);
    ticks(20);
    EXPECT_EQ(in().missClickCount, 0);
}

TEST_F(InputTest, TheWheelRaisesItsSignalInTheActiveScene) {
    content->engine()->input.wheelDelta = 120;
    // The second tick shows that a delta is used up by the first. The -240 below is twice as large
    // and still raises a single signal.
    ticks(2);
    content->engine()->input.wheelDelta = -240;
    ticks(2);
    EXPECT_EQ(fixture.printed(), (Lines{"wheel up", "wheel down"}));
}
