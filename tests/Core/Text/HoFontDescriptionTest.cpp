/*
 * Feeds font descriptions to the parser as text and checks what it reads, skips and refuses, then
 * checks how the name of a font's next page is formed. A bad header refuses the whole description,
 * while a bad glyph line costs only that glyph. Tests with broken input turn the log echo off and
 * must turn it on again, as it is shared by all tests.
 */
#include "Core/Text/HoFontDescription.h"
#include "Platform/System/KLog.h"

#include <gtest/gtest.h>

TEST(HoFontDescription, readsGlyphLinesWithSignedWrap) {
    // The lines end in \r\n, in \n and in nothing, and all three must be read. In a glyph line the
    // seventh number is the height, the eighth the page and the ninth the x offset.
    auto d = readFontDescription("%ktext 2 2 3\r\n"
                                 "32 0 0 0 0 7 30 0 0 22\r\n"
                                 "65 40000 2 12 20 14 30 1 -1 5\n"
                                 "1046 1 2 3 4 5 31 0 6 7",
                                 "test");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->pageCount, 2);
    EXPECT_EQ(d->height, 31); // the last glyph line's height wins
    ASSERT_EQ(d->glyphs.size(), 3u);
    EXPECT_EQ(d->glyphs[1].codePoint, 65u);
    EXPECT_EQ(d->glyphs[1].left, 40000 - 65536); // low 16 bits, signed
    EXPECT_EQ(d->glyphs[1].page, 1);
    EXPECT_EQ(d->glyphs[1].xOffset, -1);
    EXPECT_EQ(d->glyphs[2].codePoint, 1046u);
}

TEST(HoFontDescription, refusesBadHeadersAndSkipsBadLines) {
    KLog::setEcho(false);
    // Each header breaks one thing: nothing there, no numbers, a first number of 1, another tag,
    // 17 pages, or a word for a number.
    for (const char* bad : {"", "%ktext", "%ktext 1 1 1\n", "%kfont 2 1 1\n", "%ktext 2 17 1\n", "%ktext x"})
        EXPECT_FALSE(readFontDescription(bad, "bad")) << bad;

    auto d = readFontDescription("%ktext 2 1 6\n"
                                 "66 0 0 1 1 1 10 0 0 0\n"
                                 "65 0 0 1 1 1 10 0 0 0\n"      // out of order
                                 "67 0 0 1 1 1 10 16 0 0\n"     // page beyond 15
                                 "1114112 0 0 1 1 1 10 0 0 0\n" // beyond U+10FFFF
                                 "68 0 0 1\n"                   // truncated
                                 "69 0 0 1 1 1 10 0 0 0\n",
                                 "skips");
    // Restored before the ASSERT, which leaves the test at once on failure and would keep the echo
    // off for later tests.
    KLog::setEcho(true);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->glyphs.size(), 2u);
    EXPECT_EQ(d->glyphs[0].codePoint, 66u);
    EXPECT_EQ(d->glyphs[1].codePoint, 69u);
}

TEST(HoFontDescription, survivesGarbage) {
    KLog::setEcho(false);
    // The header is valid, so a description must come back whatever follows it. The bytes come
    // from a formula and include zeros, so a failure can be repeated.
    std::string garbage = "%ktext 2 1 100\n";
    for (int i = 0; i < 5000; ++i)
        garbage += static_cast<char>((i * 7919) % 251);
    auto d = readFontDescription(garbage, "garbage");
    // The text has 54 characters, so each possible cut is tried and the last few take it whole.
    // The view has no terminator at the cut, so the parser must stop at its length.
    for (size_t cut = 0; cut < 60; ++cut)
        readFontDescription(std::string_view("%ktext 2 1 2\n65 1 2 3 4 5 6 0 7 8\n66 1 2 3 4 5 6 0 7 8").substr(0, cut),
                            "cut");
    KLog::setEcho(true);
    EXPECT_TRUE(d);
}

TEST(HoFontDescription, nextPageName) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"data/texts/font_2_0.png", "data/texts/font_2_1.png"},
                 {"data/texts/font_2_9.png", "data/texts/font_2_10.png"},
                 {"font_", "font_2"},
                 {"page.tga", "page2.tga"},
                 {"page7", "page8"}};
    // Only the last number before the extension counts: font_2_9 becomes font_2_10 and the 2
    // stays. A name without one gets a 2 there, as page.tga becomes page2.tga.
    for (const auto& c : cases)
        EXPECT_EQ(nextFontPageName(c.in), c.out) << c.in;
    // The longest result is 259 characters: 258 letters and a digit still fit, while 259 letters
    // with an added 2 would make 260 and give an empty name.
    EXPECT_EQ(nextFontPageName(std::string(258, 'a') + "1"), std::string(258, 'a') + "2");
    EXPECT_EQ(nextFontPageName(std::string(259, 'a')), "");
    // Page numbers that cannot be advanced give no name rather than an overflowed one.
    EXPECT_EQ(nextFontPageName("font_9223372036854775806.png"), "font_9223372036854775807.png");
    EXPECT_EQ(nextFontPageName("font_9223372036854775807.png"), "");
    EXPECT_EQ(nextFontPageName("font_99999999999999999999.png"), "");
}
