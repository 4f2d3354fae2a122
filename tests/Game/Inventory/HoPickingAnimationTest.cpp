/*
 * Starts inventory flights in a small generated game and checks when each one credits its item,
 * how its pose changes and what a script hook run by the credit may do to the other flights.
 * FlightTest writes the game's files and ticks the content until the first transition is over;
 * after that the tests advance only the flights, so one step is one animation update.
 * FlightHookTest adds a hook to the game scene and lets a script land every flight. start() or
 * startWithHook() has to come first, because the helpers use the content and scene found there.
 */
#include "../Content/ContentFixture.h"
#include "../Content/PointerFixture.h"

#include "Core/App/HoTrig.h"
#include "Game/Content/HoContent.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Game/Inventory/HoPickingAnimation.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptSignal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Pick = HoPickingAnimation;

// A hall with pictured elements to pick: "key" (40 x 20), "coin_02", a square "note" and a
// "blank" of size 0 x 0; the items "key" and "coin" (two of them).
class FlightTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildTrigTables(); }
    // Each settings entry needs its own newline, since the text is appended to game.cfg as it
    // stands.
    void start(const std::string& settings = "") {
        ASSERT_TRUE(pointer.ready());
        // Replaces the game of an earlier start(), so a test may call this once per round; item,
        // element and flight pointers from the round before are then dead.
        fixture.emplace();
        fixture->write("data/content.cfg", "main=c\n");
        fixture->write("data/game.cfg", "startup=hall\nscenes.paths.gameplay=scenes/\nscenes.paths.inventory=inventory/\n"
                                        "lazy_load=1\n" + settings);
        fixture->write("data/c/scenes.cfg", "data/c/scenes/hall/hall\n");
        fixture->write("data/c/inventory/inventory.cfg", "key\ncoin\n");
        fixture->write("data/c/inventory/inventory_num.cfg", "coin=2\n");
        std::string scene;
        const struct {
            const char* name;
            int w, h;
        } elements[] = {{"key", 40, 20}, {"coin_02", 30, 30}, {"note", 50, 50}, {"blank", 0, 0}};
        // The four elements share one position and differ only in name and size, so differences
        // between their flights come from the size.
        for (const auto& element : elements)
            scene += std::string("O ") + element.name + ":pic.png\nI pic.png\nW " + std::to_string(element.w) +
                     "\nH " + std::to_string(element.h) + "\nX 1\nK 0 100\nY 1\nK 0 120\nZ 1\nK 0 10\n";
        fixture->write("data/c/scenes/hall/hall.scene", scene);
        fixture->write("data/c/scenes/hall/pic.png", "");
        fixture->startEngine();
        content = &fixture->current();
        // The bound of 200 ticks keeps a transition that never ends from hanging the run.
        for (int i = 0; i < 200 && content->transitionState != kTransitionNone; ++i)
            content->tick();
        hall = content->scenes().findScene("hall");
        ASSERT_NE(hall, nullptr);
    }
    // Dereferenced unchecked: the name must be one that inventory.cfg lists, "key" or "coin".
    HoInventoryItem& item(const char* name) { return *content->inventory().findItemNamed(name); }
    ESceneElement* element(const char* name) { return hall->findElement(name); }
    // Flight steps until the item's count changes (at most limit); the steps taken.
    int stepsUntilCredited(HoInventoryItem& target, int limit = 1000) {
        // Compared with the count on entry, so an item that already holds some works too. The
        // crediting step is included, and a result equal to the limit can mean that no credit
        // came.
        const int before = target.getCount();
        int steps = 0;
        while (target.getCount() == before && steps < limit) {
            content->flights().updatePickAnimations();
            ++steps;
        }
        return steps;
    }
    void steps(int count) {
        for (int i = 0; i < count; ++i)
            content->flights().updatePickAnimations();
    }

    // Declared before the game so that it is destroyed after it.
    PointerFixture pointer;
    std::optional<ContentFixture> fixture;
    // Neither pointer owns anything: both point into the running game and are set anew by start().
    HoContent* content = nullptr;
    HoScene* hall = nullptr;
};

} // namespace

TEST_F(FlightTest, AFlightCreditsTheItemWhenItLandsThenPlaysItsArrival) {
    start();
    HoInventoryItem& key = item("key");
    HoScriptSignal* landed = hall->scriptContext()->findOrCreateSignal("landed");
    Pick* pick = content->flights().startPickAnimation(Pick::kIntoBar, element("key"), &key, landed);
    ASSERT_NE(pick, nullptr);
    // At 100 steps a second, 1.5 s makes 150 steps.
    EXPECT_EQ(pick->duration, 150) << "hud.inventory.picking_anim_time 1.5 s";
    EXPECT_EQ(key.slot, 0) << "in the bar at once";
    EXPECT_EQ(key.flightsInProgress, 1);
    EXPECT_EQ(content->inventory().bar().revealItem, &key);
    EXPECT_TRUE(content->flights().itemFlying());
    EXPECT_EQ(stepsUntilCredited(key), 150) << "credited only when the flight ends";
    EXPECT_EQ(key.getCount(), 1);
    EXPECT_EQ(key.flightsInProgress, 0);
    EXPECT_EQ(landed->pending, 1);
    EXPECT_EQ(pick->phase, Pick::kArrival);
    // Stopping one step short pins the length of the arrival: after 78 steps the kind is
    // unchanged, and the 79th ends it.
    steps(78);
    EXPECT_EQ(pick->kind, Pick::kIntoBar);
    steps(1);
    EXPECT_EQ(pick->kind, Pick::kEnded) << "79 arrival ticks";
    EXPECT_EQ(content->inventory().bar().keepOpenSteps, 200) << "the bar stays open two seconds";
    EXPECT_FALSE(content->flights().itemFlying());
    // An ended flight stays in the list until the next update, which is why pick could still be
    // read above; it is not used after this step.
    steps(1);
    EXPECT_EQ(content->flights().runningPicks().count(), 0) << "no found effect keeps it";
}

TEST_F(FlightTest, NumberedElementsCreditTheirPartAndEveryFlightCounts) {
    start();
    HoInventoryItem& coin = item("coin");
    content->flights().startPickAnimation(Pick::kIntoBar, element("coin_02"), &coin, nullptr);
    // The gap makes the flights land 10 steps apart, so the first credit is seen while the second
    // coin is still in the air.
    steps(10);
    content->flights().startPickAnimation(Pick::kIntoBar, element("coin_02"), &coin, nullptr);
    EXPECT_EQ(coin.flightsInProgress, 2);
    EXPECT_EQ(content->inventory().bar().items.count(), 1) << "one slot for both";
    stepsUntilCredited(coin);
    // The number in the element's name counts from 1 and the parts from 0: "coin_02" marks index
    // 1.
    EXPECT_TRUE(coin.partPicked[1]);
    EXPECT_FALSE(coin.partPicked[0]);
    steps(300);
    EXPECT_EQ(coin.getCount(), 2);
    EXPECT_EQ(coin.flightsInProgress, 0);
}

TEST_F(FlightTest, AZeroTimeStillLandsAndAZeroSizeStillCredits) {
    start("hud.inventory.picking_anim_time=0\n");
    HoInventoryItem& key = item("key");
    Pick* pick = content->flights().startPickAnimation(Pick::kIntoBar, element("blank"), &key, nullptr);
    // A time of 0 gives a flight of one step, not none, so the landing that credits the item still
    // happens.
    EXPECT_EQ(pick->duration, 1);
    const Pick::Pose at = pick->pose();
    EXPECT_EQ(at.width, 0) << "nothing is drawn for a 0 x 0 element";
    // Nothing is compared here; drawing a flight of zero size just has to return.
    content->flights().renderPickAnimations();
    EXPECT_EQ(stepsUntilCredited(key), 1);
    steps(100);
    EXPECT_EQ(key.flightsInProgress, 0);
    EXPECT_NE(content->inventory().bar().slideState, 1);
}

TEST_F(FlightTest, JournalAndReturnFlightsFadeAndDoNotCredit) {
    start();
    Pick* journal = content->flights().startPickAnimation(Pick::kToJournal, element("note"), nullptr, nullptr);
    // The pose follows from tick and duration, so setting the tick jumps to a moment of the flight
    // without stepping there.
    journal->tick = journal->duration;
    Pick::Pose end = journal->pose();
    EXPECT_FLOAT_EQ(end.x, 60);
    EXPECT_FLOAT_EQ(end.y, 673);
    EXPECT_FLOAT_EQ(end.width, 60);
    EXPECT_FLOAT_EQ(end.height, 60);
    // Integer division rounds down: a duration of 150 gives 127, just before the fade would begin
    // at 127.5.
    journal->tick = journal->duration * 85 / 100;
    EXPECT_NEAR(journal->pose().alpha, 1, 1e-4) << "fades in the last 15 %";
    journal->tick = journal->duration * 9 / 10;
    // With 10 % of the flight left out of the 15 % that fade, alpha is 0.10 / 0.15 = 2/3.
    EXPECT_NEAR(journal->pose().alpha, 2.0f / 3, 1e-3);

    HoInventoryItem& key = item("key");
    // The key is owned before it flies back, so the count of 1 checked at the end comes from here
    // and a credit on landing would make it 2.
    key.pick(1, 0);
    content->input().record().heldItem = &key;
    Pick* back = content->flights().startPickAnimation(Pick::kBackToBar, nullptr, &key, nullptr);
    ASSERT_EQ(back->phase, Pick::kFlying);
    back->tick = back->duration / 2;
    EXPECT_FLOAT_EQ(back->pose().width, key.width) << "a returning item does not grow";
    steps(400);
    EXPECT_EQ(key.getCount(), 1) << "no second credit";
    EXPECT_EQ(key.flightsInProgress, 0);
}

namespace {

// A flight that lands credits its item, and the credit runs the game's hook
// "on_picked_inventory_item". The game's "land_flights" stands for a save's first step, which
// lands every flight into the bar at once.
class FlightHookTest : public FlightTest {
protected:
    void startWithHook(const std::string& body) {
        start();
        // The hook goes into the game scene's context, not the hall's, and is parsed before
        // bind().
        HoScriptContext* game = content->scenes().gameScene()->scriptContext();
        game->parseText(("fun on_picked_inventory_item %p {\n" + body + "\n}\n").c_str(), game->topBlock(), "test",
                        false);
        game->bind();
        HoScriptFunction* land = game->findOrCreateFunction("land_flights");
        // The lambda captures nothing; the content reaches it as the untyped callbackArgument,
        // which must therefore be exactly a HoContent pointer.
        land->nativeCallback = [](void* set, HoScriptCommand*) {
            static_cast<HoContent*>(set)->flights().landFlightsIntoBar();
        };
        land->callbackArgument = content;
        // Ties the element to its item, so that a script's "pick" of coin_02 leads to a coin
        // flight.
        element("coin_02")->inventory.setInventoryItem(&item("coin"));
        // Takes and drops what was printed during the start, leaving the tests only the lines of
        // their own hooks.
        fixture->printed();
    }
    // As many key flights as the list of flights has room for before it grows.
    void fillTheFlights() {
        for (int i = 0; i < 10; ++i)
            content->flights().startPickAnimation(Pick::kIntoBar, element("key"), &item("key"), nullptr);
    }
};

} // namespace

// Every flight lands at once while a credit's hook picks another element: the new flight joins the
// list being walked (which grows) and lands with the others. Landing tick by tick is the control.
TEST_F(FlightHookTest, AHookThatStartsAFlightWhileEveryFlightLandsAtOnce) {
    for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "landing at once" : "landing tick by tick");
        startWithHook("pick $hall:coin_02");
        std::cout << testing::PrintToString(fixture->printed()) << " "
                  << element("coin_02")->inventory.asInventoryItem() << std::endl;
        fillTheFlights();
        if (atOnce)
            content->flights().landFlightsIntoBar();
        else
            steps(400);
        EXPECT_EQ(item("key").flightsInProgress, 0);
        // The hook runs for each of the ten keys and names the same element every time, yet one
        // coin is all that may be credited.
        EXPECT_EQ(item("coin").getCount(), 1) << "the flight the hook started lands too";
        EXPECT_EQ(item("coin").flightsInProgress, 0);
    }
}

// A hook that lands every flight (a save from the hook) meets the flight that credits: it is
// credited and tells the hook once, landed from a tick or all at once.
TEST_F(FlightHookTest, AHookThatLandsTheFlightsCreditsItsOwnFlightOnce) {
    for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "landing at once" : "landing tick by tick");
        // Landing from inside a credit nests: the first flight prints "picked" and lands the
        // second, whose own hook prints again and finds nothing left to credit.
        startWithHook("print picked\ncall land_flights");
        content->flights().startPickAnimation(Pick::kIntoBar, element("key"), &item("key"), nullptr);
        content->flights().startPickAnimation(Pick::kIntoBar, element("coin_02"), &item("coin"), nullptr);
        if (atOnce)
            content->flights().landFlightsIntoBar();
        else
            steps(400);
        // Two flights, two lines: a third would mean that a flight was credited again by the
        // nested landing.
        EXPECT_EQ(fixture->printed(), (std::vector<std::string>{"picked", "picked"}));
        EXPECT_EQ(item("key").flightsInProgress, 0);
        EXPECT_EQ(item("coin").getCount(), 1);
    }
}
