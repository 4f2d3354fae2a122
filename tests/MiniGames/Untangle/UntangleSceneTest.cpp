/*
 * Plays Untangle through a running scene: strings are tied between the pins of a square, pins are
 * moved, ticks run, and the tests read the strings, the scene's active state and the script's
 * output. A tick works out the tangles anew and, once there are strings and none is tangled, ends
 * the game, which prints "over 1 0". Preparing the scene reads its settings and drops its strings,
 * so tests that call prepare tie strings again afterwards.
 */
#include "UntangleFixture.h"

#include "SceneObjects/Element/ESceneElement.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr const char* kDiagonal13 = "$untangle_pin_01 $untangle_pin_03";
constexpr const char* kDiagonal24 = "$untangle_pin_02 $untangle_pin_04";

int countOf(const std::vector<std::string>& lines, const std::string& line) {
    return int(std::count(lines.begin(), lines.end(), line));
}

} // namespace

TEST(UntangleScene, CrossingStringsAreTangledAndUncrossingThemEndsTheGameOnce) {
    UntangleFixture game;
    game.start({kDiagonal13, kDiagonal24});
    HoSceneUntangle& untangle = game.untangle();
    ASSERT_EQ(untangle.pins().size(), 4u);
    ASSERT_EQ(untangle.strings().size(), 2u);
    // The depth of the fixture's base string elements, which the tied strings take over.
    EXPECT_EQ(untangle.stringDepth(), 50);
    game.ticks(3);
    EXPECT_TRUE(untangle.strings()[0]->tangled && untangle.strings()[1]->tangled);
    EXPECT_TRUE(untangle.active());
    // Pin 4 to the right of pin 3: the diagonals no longer cross.
    game.movePin(4, 250, 150);
    // String 2-4 now runs from (150, 50) to (250, 150), parallel to 1-3. Five ticks rather than
    // one, to show that the ending is not announced again.
    game.ticks(5);
    EXPECT_FALSE(untangle.strings()[0]->tangled);
    EXPECT_FALSE(untangle.active());
    EXPECT_EQ(countOf(game.printed(), "over 1 0"), 1);
    // Crossing the strings again after the end must not restart the game or announce a second
    // ending; this count covers the lines printed since the previous one.
    game.movePin(4, 50, 150);
    game.ticks(5);
    EXPECT_EQ(countOf(game.printed(), "over 1 0"), 0);
}

TEST(UntangleScene, ASharpAngleTanglesTheBlockWaitsAndNoStringsNeverEnd) {
    UntangleFixture game;
    // Strings 1-2 and 1-3 meet at pin 1 at 45 degrees; a low angle of 50 tangles them.
    game.start({"$untangle_pin_01 $untangle_pin_02", "$untangle_pin_01 $untangle_pin_03"},
               " set #UNTANGLE_BLOCK_CHECK 1\n");
    HoSceneUntangle& untangle = game.untangle();
    // Setting the variable is not enough: the scene keeps the low angle it read when it was last
    // prepared.
    untangle.findOrCreateVariable("#UNTANGLE_LOW_ANGLE")->value->setNumber(50);
    untangle.prepare(); // reads the low angle again, and drops the strings
    EXPECT_EQ(untangle.lowAngle(), 50);
    game.ticks(3);
    EXPECT_TRUE(untangle.active()); // no strings, no end
    ASSERT_TRUE(untangle.addString(untangle.pins()[0], untangle.pins()[1]));
    ASSERT_TRUE(untangle.addString(untangle.pins()[0], untangle.pins()[2]));
    // 45 degrees is below the low angle of 50, so the two strings tangle although they only meet
    // at a pin.
    game.ticks(2);
    EXPECT_TRUE(untangle.strings()[0]->tangled);
    untangle.findOrCreateVariable("#UNTANGLE_LOW_ANGLE")->value->setNumber(10);
    untangle.prepare();
    untangle.addString(untangle.pins()[0], untangle.pins()[1]);
    untangle.addString(untangle.pins()[0], untangle.pins()[2]);
    game.ticks(3);
    // With a low angle of 10 the same 45 degrees is wide enough, so only the block now holds the
    // game open.
    EXPECT_FALSE(untangle.strings()[0]->tangled);
    EXPECT_TRUE(untangle.active()); // blocked
    // Unlike the low angle, the block is looked up while the game runs: the very next tick ends it
    // without another prepare.
    untangle.findVariable("#UNTANGLE_BLOCK_CHECK")->value->setNumber(0);
    game.ticks(1);
    EXPECT_FALSE(untangle.active());
    EXPECT_EQ(countOf(game.printed(), "over 1 0"), 1);
}

TEST(UntangleScene, StringsAreTiedOnceBetweenTwoPinsAndClearingStartsAgain) {
    UntangleFixture game;
    // Before the clear, init tries the same pair twice, the pair reversed and a pin tied to
    // itself. The clear then leaves room for the one string checked below.
    game.start({kDiagonal13, "$untangle_pin_03 $untangle_pin_01", kDiagonal13, "$untangle_pin_02 $untangle_pin_02"},
               " clear_untangle_strings\n new_untangle_string " + std::string(kDiagonal24) + "\n");
    HoSceneUntangle& untangle = game.untangle();
    ASSERT_EQ(untangle.strings().size(), 1u);
    EXPECT_EQ(untangle.strings()[0]->start->name, std::string("untangle_pin_02"));
    EXPECT_TRUE(untangle.active());
    // Clearing takes the strings only; the pins stay.
    EXPECT_EQ(untangle.pins().size(), 4u);
}

TEST(UntangleScene, MessagesComeExactly) {
    UntangleFixture game;
    // The bad command sits in a function and not in init, so that it runs when the test calls it
    // and its message comes first.
    game.start({}, "", "fun bad_pin {\n new_untangle_string $untangle_pin_01 $nothing\n}\n");
    HoSceneUntangle& untangle = game.untangle();
    // A command with a missing pin, then the base elements gone.
    game.call("bad_pin");
    for (const char* base : {"untangle_string", "untangle_string_tangled"})
        untangle.removeElement(untangle.findElement(base));
    // Both pins are valid here; the refusal comes from the removed base elements alone.
    EXPECT_FALSE(untangle.addString(untangle.pins()[0], untangle.pins()[1]));
    // No pins at all.
    for (ESceneElement* pin : std::vector<ESceneElement*>(untangle.pins()))
        untangle.removeElement(pin);
    // Missing pins are noticed when the scene prepares itself, which also ends play. The loop
    // above walks a copy, because removing a pin may change the list it is reading.
    untangle.prepare();
    EXPECT_FALSE(untangle.active());
    // The whole list is compared, so a repeated or additional message fails as well as a missing
    // one.
    EXPECT_EQ(game.messages(), (std::vector<std::string>{
                                   "new_untangle_string() called with invalid params.",
                                   "new_untangle_string() called but cannot find base elements in scene.",
                                   "This scene is Untangle mini game but has no pins. Player can't play it.",
                               }));
}

// The count a script reads is the scene's own rule: 0 exactly when the game ends, whatever
// tangles the strings (a crossing, a straight run through a shared pin, a sharp angle).
TEST(UntangleScene, TheScriptsCountOfTanglesIsZeroExactlyWhenTheGameEnds) {
    struct Case {
        const char* what;
        std::vector<std::string> strings;
        int pin; // moved to (x, y) first; 0: none
        float x, y;
        int tangles;
    };
    // Tangles are counted in pairs, not strings: two diagonals make 1, and three strings on one
    // line make 3, as each pair of them tangles. Pin 3 at (150, 55) leaves about 2.9 degrees
    // between strings 1-2 and 1-3, while the corners of the square are 90.
    const Case cases[] = {
        {"diagonals", {kDiagonal13, kDiagonal24}, 0, 0, 0, 1},
        {"straight run 1-2-3", {"$untangle_pin_01 $untangle_pin_02", "$untangle_pin_02 $untangle_pin_03"}, 3, 250, 50, 1},
        {"sharp angle at 1", {"$untangle_pin_01 $untangle_pin_02", "$untangle_pin_01 $untangle_pin_03"}, 3, 150, 55, 1},
        {"three strings on one line", {"$untangle_pin_01 $untangle_pin_02", "$untangle_pin_02 $untangle_pin_03", kDiagonal13}, 3, 250, 50, 3},
        {"square", {"$untangle_pin_01 $untangle_pin_02", "$untangle_pin_02 $untangle_pin_03",
                    "$untangle_pin_03 $untangle_pin_04", "$untangle_pin_04 $untangle_pin_01"}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UntangleFixture game;
        game.start(c.strings, "", "fun count {\n print tangles #scene.tangles\n}\n");
        if (c.pin)
            game.movePin(c.pin, c.x, c.y);
        // Read before the ticks, so the count must already follow the moved pin and cannot be left
        // over from the check that ends the game.
        game.call("count");
        game.ticks(2);
        const std::vector<std::string> printed = game.printed();
        EXPECT_EQ(countOf(printed, "tangles " + std::to_string(c.tangles)), 1);
        EXPECT_EQ(countOf(printed, "over 1 0"), c.tangles == 0 ? 1 : 0);
        EXPECT_EQ(game.untangle().active(), c.tangles != 0);
    }
}

// Settings an author writes in init hold whether the set is lazy (the scene prepares itself
// before its init) or not (after it): a low angle of 179 tangles the square at its four corners.
TEST(UntangleScene, SettingsWrittenInInitHoldLazyOrNot) {
    const std::string square = "fun tie {\n new_untangle_string $untangle_pin_01 $untangle_pin_02\n"
                               " new_untangle_string $untangle_pin_02 $untangle_pin_03\n"
                               " new_untangle_string $untangle_pin_03 $untangle_pin_04\n"
                               " new_untangle_string $untangle_pin_04 $untangle_pin_01\n}\n";
    // Not lazy, the scene is prepared after init and would drop strings tied there. That is why
    // the square is tied by a function called after the start.
    for (const bool lazy : {true, false}) {
        SCOPED_TRACE(lazy ? "lazy" : "not lazy");
        UntangleFixture game;
        game.lazy = lazy;
        game.start({}, " set #UNTANGLE_LOW_ANGLE 179\n set #UNTANGLE_STRETCH_STRINGS 1\n", square);
        game.call("tie");
        HoSceneUntangle& untangle = game.untangle();
        EXPECT_EQ(untangle.lowAngle(), 179);
        ASSERT_EQ(untangle.strings().size(), 4u);
        EXPECT_TRUE(untangle.strings()[0]->stretch);
        // Each corner of 90 degrees is below 179 and gives one pair; opposite sides are parallel
        // and share no pin, so they add none.
        EXPECT_EQ(untangle.tangledPairs(), 4);
        game.ticks(3);
        EXPECT_TRUE(untangle.active());
        EXPECT_EQ(countOf(game.printed(), "over 1 0"), 0);
    }
}
