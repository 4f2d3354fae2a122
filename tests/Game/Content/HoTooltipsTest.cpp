/*
 * Drives the tooltips by hand, with no game running, and checks the tick counts that decide how
 * much text is typed and how opaque it is. Each test gets a fresh fixture, so no count carries
 * over. Time passes only through step(), which moves the typing, fade and item counts together, so
 * the order of show, hide and step calls matters.
 */
#include "Core/App/HoEngine.h"
#include "Game/Content/Pointer/HoTooltips.h"

#include <gtest/gtest.h>

namespace {

// The tooltips on an engine without game settings: typing speed 1, item tooltips for 2 s.
struct Tooltips : ::testing::Test {
    HoEngine engine{nullptr};
    // Declared after the engine because it is constructed from it: members are built in this order
    // and destroyed in reverse.
    HoTooltips tips{engine};
};

} // namespace

TEST_F(Tooltips, AShownTextKeepsItsTicksAndAHiddenOneFadesOut) {
    EXPECT_FALSE(tips.startsAnew(""));
    ASSERT_TRUE(tips.startsAnew("drawer"));
    tips.show("drawer");
    for (int i = 0; i < 10; ++i)
        tips.step();
    EXPECT_FALSE(tips.startsAnew("drawer")) << "the shown text goes on typing";
    EXPECT_TRUE(tips.startsAnew("door"));
    // Asking startsAnew about another text changed nothing: the ten steps still count.
    EXPECT_EQ(tips.typingTicks(), 10);

    tips.hide();
    EXPECT_FALSE(tips.showing());
    EXPECT_TRUE(tips.visible()) << "fading out";
    EXPECT_EQ(tips.fadeTicks(), HoTooltips::kFadeTicks);
    EXPECT_TRUE(tips.startsAnew("drawer")) << "a hidden text types in again";
    for (int i = 0; i < 5; ++i)
        tips.step();
    tips.hide();
    // The first hide set 25 ticks and five steps left 20; a restart would read 25 again.
    EXPECT_EQ(tips.fadeTicks(), 20) << "hiding a hidden tooltip does not restart its fade";
    for (int i = 0; i < 20; ++i)
        tips.step();
    EXPECT_FALSE(tips.visible());
}

TEST_F(Tooltips, TypingAndAlphaFollowTheTicks) {
    // Texts under ten characters type at the pace of ten: five ticks a character.
    for (const char* text : {"abcd", "abcdefghij"})
        EXPECT_EQ(tips.typedCharacters(text, 20, 1, 0), 4) << text;
    EXPECT_EQ(tips.typedCharacters("abcdefghij", 50, 1, 0), 10);
    EXPECT_EQ(tips.typedCharacters("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 50, 1, 0), 10)
        << "characters, not bytes";
    // Half of ten characters; by ticks alone, 50 would give all ten.
    EXPECT_EQ(tips.typedCharacters("abcdefghij", 50, 0.5f, 1), 5) << "kind 1 types with its alpha";
    EXPECT_EQ(tips.typedCharacters("abcd", 0, 0, 2), 1000000) << "other kinds show the whole text";
    // 10/25 typed in times 12/25 of the fade left.
    EXPECT_FLOAT_EQ(HoTooltips::tooltipAlpha(10, 12), 0.4f * 0.48f) << "fading while still typing";
    EXPECT_FLOAT_EQ(HoTooltips::tooltipAlpha(10, 25), 1) << "a fade that has not begun";
    EXPECT_FLOAT_EQ(HoTooltips::tooltipAlpha(40, 0), 1);
}

TEST_F(Tooltips, TheItemTooltipRunsForItsShowTime) {
    tips.showItemTooltip(nullptr);
    // Two seconds at 100 ticks a second, started even for a null item.
    EXPECT_FLOAT_EQ(tips.itemTimer(), 200);
    EXPECT_EQ(tips.itemName(), nullptr);
    for (int i = 0; i < 3; ++i)
        tips.step();
    EXPECT_FLOAT_EQ(tips.itemTimer(), 197);
    EXPECT_EQ(tips.itemTicks(), 3);
    tips.endItemTooltip();
    tips.step();
    EXPECT_FLOAT_EQ(tips.itemTimer(), 0) << "never below zero";
}
