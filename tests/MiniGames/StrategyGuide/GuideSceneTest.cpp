/*
 * Runs a small three-chapter guide through its page turns, its screenshots and repeated openings.
 * Each test starts its own fixture and drives the scene by calling its methods, not through the
 * pointer, then compares the guide's state with the expected one. Chapters and pages count from 0
 * in these calls, with chapter -1 for the contents. The guide holds screenshot textures only
 * between entering and leaving, so pictures are looked at in that span.
 */
#include "GuideFixture.h"

#include "Core/Graphics/HoTexture.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoSceneImage.h"

#include <gtest/gtest.h>

TEST(GuideScene, PagesTurnAcrossChaptersAndTheContents) {
    GuideFixture game;
    game.start();
    HoSceneStrategyGuide& guide = game.guide();
    ASSERT_TRUE(guide.ready());
    ASSERT_EQ(guide.contentsLines().size(), 3u);
    EXPECT_EQ(guide.contentsLines()[0]->name, std::string("e_sg_toc_01"));
    EXPECT_EQ(guide.contentsLines()[1]->text.text(), std::string("Two"));
    guide.onEnter();
    EXPECT_EQ(game.variable("#e_sg_chapter_current_page"), -1);
    EXPECT_TRUE(guide.contentsLines()[2]->visible);
    // The steps run on one guide and each starts where the last one ended, so their order matters.
    // gotoPage(2, 7) lands on page 0 of chapter Three, not on its last page, and gotoContents
    // changes only the chapter, so page 1 stays.
    struct Step {
        void (*turn)(HoSceneStrategyGuide&);
        int chapter, page;
    } steps[] = {
        {[](HoSceneStrategyGuide& g) { g.previousPage(); }, -1, 0}, // nothing before the contents
        {[](HoSceneStrategyGuide& g) { g.nextPage(); }, 0, 0},      // the contents open the book
        {[](HoSceneStrategyGuide& g) { g.nextPage(); }, 0, 1},
        {[](HoSceneStrategyGuide& g) { g.nextPage(); }, 1, 0},      // across a chapter
        {[](HoSceneStrategyGuide& g) { g.previousPage(); }, 0, 1},  // back to the last page
        {[](HoSceneStrategyGuide& g) { g.gotoPage(2, 7); }, 2, 0},  // beyond the last page
        {[](HoSceneStrategyGuide& g) { g.gotoPage(3, 0); }, 2, 0},  // no such chapter
        {[](HoSceneStrategyGuide& g) { g.nextPage(); }, 2, 1},
        {[](HoSceneStrategyGuide& g) { g.nextPage(); }, 2, 1},      // the end
        {[](HoSceneStrategyGuide& g) { g.gotoContents(); }, -1, 1},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].turn(guide);
        EXPECT_EQ(guide.currentChapter(), steps[i].chapter) << i;
        EXPECT_EQ(guide.currentPage(), steps[i].page) << i;
    }
    guide.gotoPage(0, 0);
    // The variables count from 1 for the reader: page 0 of chapter One is shown as 1 of 2.
    EXPECT_EQ(game.variable("#e_sg_chapter_current_page"), 1);
    EXPECT_EQ(game.variable("#e_sg_chapter_total_pages"), 2);
    EXPECT_EQ(guide.findElement("sg_text")->text.text(), std::string("a1\na2\n"));
    EXPECT_TRUE(guide.findElement("sg_image_02")->visible);
    EXPECT_FALSE(guide.findElement("sg_image_03")->visible);
    EXPECT_FALSE(guide.contentsLines()[0]->visible);
}

TEST(GuideScene, ScreenshotsAreListedOnceAndHeldOnlyWhileEntered) {
    GuideFixture game;
    game.start();
    HoSceneStrategyGuide& guide = game.guide();
    const std::string listed = game.texturesFile();
    // The old line stays first, and each screenshot follows once in the order of the book.
    EXPECT_EQ(listed, "old=1\ndata/strategy_guide/screens/a.png=file\ndata/strategy_guide/screens/b.png=file\n"
                      "data/strategy_guide/screens/c.png=file\n");
    guide.applySettings(); // nothing new: the file is left alone
    EXPECT_EQ(game.texturesFile(), listed);
    guide.onEnter();
    guide.gotoPage(0, 0);
    // The pointer is kept so that the use count can be read after onLeave has let the texture go.
    HoTexture* shot = guide.image(0)->texture;
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(shot->useCount, 0);
    EXPECT_EQ(guide.findElement("sg_image_01")->renderable, guide.image(0));
    guide.onLeave();
    EXPECT_EQ(shot->useCount, 0);
    EXPECT_EQ(guide.findElement("sg_image_01")->renderable, nullptr);
}

// An image element cloned from another scene shows that scene's picture: the guide shows its
// screenshots in a picture of its own, leaves the lender's alone and holds nothing of it after
// the lender's clear.
TEST(GuideScene, AnImageClonedFromAnotherSceneGetsAPictureOfItsOwn) {
    GuideFixture game;
    // With the hall listed, the guide's own file has no sg_image_01, so the clone can take that
    // name.
    game.start(false, true);
    HoSceneStrategyGuide& guide = game.guide();
    ESceneElement* chest = game.game.scene("hall").findElement("chest");
    const HoRenderable* lent = chest->renderable.get();
    ASSERT_NE(lent, nullptr);
    const HoTexture* chestTexture = const_cast<HoRenderable*>(lent)->getTexture();
    ASSERT_NE(guide.cloneElement(chest, "sg_image_01"), nullptr);
    // Applied again because sg_image_01 was not there when the guide was set up.
    guide.applySettings();
    guide.onEnter();
    guide.gotoPage(0, 0);
    ASSERT_NE(guide.image(0), nullptr);
    EXPECT_NE(static_cast<const HoRenderable*>(guide.image(0)), lent);
    EXPECT_EQ(guide.findElement("sg_image_01")->renderable, guide.image(0));
    EXPECT_EQ(const_cast<HoRenderable*>(lent)->getTexture(), chestTexture);
    // From here on chest and lent are not used, since the hall's clear may have freed them.
    // Entering again and opening chapter Two shows that the guide's picture still works.
    game.game.cleanFrom(guide, "hall");
    guide.onLeave();
    guide.onEnter();
    guide.gotoPage(1, 0);
    ASSERT_NE(guide.image(0)->texture, nullptr);
    guide.onLeave();
}

TEST(GuideScene, AFolderThatCannotBeWrittenStillShowsTheScreenshots) {
    // Cleared first, so the search below finds only lines from this test.
    KLog::clear();
    GuideFixture game;
    game.start(true);
    HoSceneStrategyGuide& guide = game.guide();
    // A second try on top of the one made while the guide was set up; the message must still stand
    // in the log just once.
    guide.applySettings();
    const std::string log = KLog::contents();
    const std::string line = "data/textures.cfg cannot be written";
    ASSERT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(log.find(line), log.rfind(line)); // once
    guide.onEnter();
    guide.gotoPage(1, 0);
    ASSERT_NE(guide.image(0)->texture, nullptr);
}

TEST(GuideScene, OpeningAgainAndAgainKeepsThePools) {
    GuideFixture game;
    game.start();
    HoSceneStrategyGuide& guide = game.guide();
    // One round comes first to fill the pools, so the counts taken next already include what an
    // open book needs.
    guide.onOpen();
    guide.nextPage();
    guide.onClosed();
    const int chapters = guide.book().chapterPool().blockCount(), pages = guide.book().pagePool().blockCount();
    for (int i = 0; i < 100; ++i) {
        guide.onOpen();
        guide.onClosed();
    }
    EXPECT_EQ(guide.book().chapterPool().blockCount(), chapters);
    EXPECT_EQ(guide.book().pagePool().blockCount(), pages);
    // nextPage opened chapter 0 before the loop, and the hundred openings leave the guide there.
    EXPECT_EQ(guide.currentChapter(), 0);
    EXPECT_EQ(guide.contentsLines()[0]->text.text(), std::string("One"));
}
