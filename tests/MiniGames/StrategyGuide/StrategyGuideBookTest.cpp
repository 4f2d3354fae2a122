#include "MiniGames/StrategyGuide/StrategyGuideBook.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string page(int lines, const std::string& images = "", const std::string& prefix = "line") {
    std::string text = "<page><ul>";
    for (int i = 0; i < lines; ++i)
        text += "<li>" + prefix + " " + std::to_string(i) + "</li>";
    return text + "</ul>" + images + "</page>";
}

std::string chapter(const std::string& title, const std::string& pages) {
    return "<chapter><h2>" + title + "</h2>" + pages + "</chapter>";
}

// Contents of four lines, and three chapters: two pages of two lines (the first with two
// screenshots), then a page without lines between two pages, then one page.
std::string guideXml() {
    return "<xml><toc><h2>Contents</h2><ul><li>One</li><li>Two</li><li>Three</li><li>Four</li></ul></toc><guide>" +
           chapter("One", page(2, "<img src=\"a.png\"/><img src=\"b.png\"/>") + page(2)) +
           chapter("Two", page(2) + page(0, "<img src=\"lost.png\"/>") + page(1, "<img src=\"c.png\"/>")) +
           chapter("Three", page(2)) + "</guide></xml>";
}

} // namespace

TEST(StrategyGuideBook, ChaptersPagesAndContentsReadWithEmptyPagesDropped) {
    StrategyGuideBook book;
    ASSERT_TRUE(book.load(guideXml(), 0, 0));
    ASSERT_EQ(book.chapters.size(), 3u);
    EXPECT_EQ(book.chapters[0]->title, "One");
    EXPECT_EQ(book.chapters[0]->pages[0]->images, (std::vector<std::string>{"a.png", "b.png"}));
    ASSERT_EQ(book.chapters[1]->pages.size(), 2u); // the page without lines went with its image
    EXPECT_EQ(book.chapters[1]->pages[1]->images, (std::vector<std::string>{"c.png"}));
    ASSERT_NE(book.contents, nullptr);
    EXPECT_EQ(book.contents->title, "Contents");
    EXPECT_EQ(book.contentsLinesShown, 3); // no more lines than chapters
    EXPECT_FALSE(book.load("<guide/>", 0, 0));
    EXPECT_FALSE(book.load("<xml><guide>", 0, 0));
    EXPECT_TRUE(book.chapters.empty());
}

TEST(StrategyGuideBook, LimitsAtLoadingAndAfterwards) {
    StrategyGuideBook book;
    // Three lines at loading: the first page whole, one line of the second, no third page.
    ASSERT_TRUE(book.load("<xml><guide>" + chapter("A", page(2) + page(2) + page(2)) + "</guide></xml>", 3, 0));
    ASSERT_EQ(book.chapters[0]->pages.size(), 2u);
    EXPECT_EQ(book.chapters[0]->pages[1]->texts.size(), 1u);
    // One screenshot at loading.
    ASSERT_TRUE(book.load(guideXml(), 0, 1));
    EXPECT_EQ(book.chapters[0]->pages[0]->images.size(), 1u);
    EXPECT_TRUE(book.chapters[1]->pages[1]->images.empty());
    // The same cuts afterwards: three lines keep one chapter, so one contents line; the third
    // screenshot's page is cut after it, and later pages keep theirs.
    ASSERT_TRUE(book.load(guideXml(), 0, 0));
    book.applyLimits(3, 0);
    ASSERT_EQ(book.chapters.size(), 1u);
    ASSERT_EQ(book.chapters[0]->pages.size(), 2u);
    EXPECT_EQ(book.chapters[0]->pages[1]->texts, (std::vector<std::string>{"line 0"}));
    EXPECT_EQ(book.contentsLinesShown, 1);
    ASSERT_TRUE(book.load(guideXml(), 0, 0));
    book.applyLimits(0, 1);
    EXPECT_EQ(book.chapters[0]->pages[0]->images, (std::vector<std::string>{"a.png"}));
    EXPECT_EQ(book.chapters[1]->pages[1]->images.size(), 1u);
}

TEST(StrategyGuideBook, UnsafeScreenshotNamesAreLeftOutAndReloadsDoNotGrowThePools) {
    StrategyGuideBook book;
    ASSERT_TRUE(book.load("<xml><guide>" +
                              chapter("A", page(1, "<img src=\"../x.png\"/><img src=\"a=b.png\"/>"
                                                   "<img src=\"a&#10;b.png\"/><img src=\"ok.png\"/><img/>")) +
                              "</guide></xml>",
                          0, 0));
    EXPECT_EQ(book.chapters[0]->pages[0]->images, (std::vector<std::string>{"ok.png"}));
    ASSERT_TRUE(book.load(guideXml(), 0, 0));
    const int chapterBlocks = book.chapterPool().blockCount(), pageBlocks = book.pagePool().blockCount();
    for (int i = 0; i < 100; ++i)
        book.load(guideXml(), 0, 0);
    EXPECT_EQ(book.chapterPool().blockCount(), chapterBlocks);
    EXPECT_EQ(book.pagePool().blockCount(), pageBlocks);
}
