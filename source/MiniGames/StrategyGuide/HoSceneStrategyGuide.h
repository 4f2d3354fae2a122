#pragma once

#include "MiniGames/StrategyGuide/StrategyGuideBook.h"
#include "SceneObjects/Scene/HoScene.h"

#include <memory>
#include <string>
#include <vector>

class ESceneElement;
class HoContent;
class HoSceneImage;
class HoScriptCommand;

// The strategy guide (a scene whose class in "data/templates.cfg" is "HoSceneStrategyGuide"): a
// book of chapters read from "data/strategy_guide/guide.xml" whose pages hold lines of
// walkthrough and up to five screenshots of "data/strategy_guide/screens/", with a table of
// contents. The scene file supplies "sg_title", "sg_text", "sg_toc_title", "sg_toc_text" (the
// model and place of the contents lines, which the scene makes as "e_sg_toc_NN") and
// "sg_image_01" to "sg_image_05"; its scripts turn pages with the natives "e_sg_next_page",
// "e_sg_prev_page", "e_sg_goto_toc" and "e_sg_goto_page" and read "#e_sg_chapter_current_page"
// (-1 on the contents) and "#e_sg_chapter_total_pages". "#e_limit_guide_steps" and
// "#e_limit_guide_imgs" cut the book. Setting up enters every screenshot in "data/textures.cfg",
// so that the texture loader takes them as plain files.
//
// Ownership: the book and its pools, the page text and the five images (from the scene's image
// pool) are the scene's. The screenshots' textures are held only while the scene is entered
// or open.
class HoSceneStrategyGuide : public HoScene {
public:
    static constexpr int kImageCount = 5;

    explicit HoSceneStrategyGuide(HoContent* content);
    ~HoSceneStrategyGuide() override;
    // The factory's creator for the class key "HoSceneStrategyGuide".
    static std::unique_ptr<HoScene> create(HoContent* content);

    void setupBackdrop() override;
    void clear() override;
    void applySettings() override;
    void onContentInit() override;
    void unloadResources() override;
    void onEnter() override;
    void onLeave() override;
    void onOpen() override;
    void onClosed() override;
    // Draws the scene as draw does, through the camera's view.
    void drawClipped(float alpha, ESceneGroup* root) { draw(alpha, root, true); }

    // The natives' work.
    void nextPage();
    void previousPage();
    void gotoContents();
    void gotoPage(int chapter, int page);

    // --- What tests read ---
    const StrategyGuideBook& book() const { return book_; }
    bool ready() const { return ready_; }
    int currentChapter() const { return currentChapter_; }
    int currentPage() const { return currentPage_; }
    const std::vector<ESceneElement*>& contentsLines() const { return contentsLines_; }
    HoSceneImage* image(int i) const { return images_[i]; }

    static constexpr const char* kGuidePath = "data/strategy_guide/guide.xml";
    static constexpr const char* kScreensFolder = "data/strategy_guide/screens/";

private:
    void loadBook();
    void makeContentsLines();
    void pointContentsLines();
    void takeImages();
    void giveImagesBack();
    void detachImages();
    void installNatives();
    void registerScreenshots();
    void showPage();
    void loadScreenshots();
    void releaseScreenshots();
    // Leaving or closing: the screenshots go and the image elements show nothing.
    void putAwayScreenshots();
    int limit(const char* name);

    StrategyGuideBook book_;
    ESceneElement* title_ = nullptr;
    ESceneElement* text_ = nullptr;
    ESceneElement* contentsTitle_ = nullptr;
    ESceneElement* contentsText_ = nullptr;
    ESceneElement* imageElements_[kImageCount] = {};
    HoSceneImage* images_[kImageCount] = {}; // null where the element shows an animation
    bool ready_ = false;
    std::vector<ESceneElement*> contentsLines_;
    int currentChapter_ = -1;
    int currentPage_ = 0;
    int shownChapter_ = -1; // the chapter whose screenshots are held; -1 for none
    int shownPage_ = 0;
    int heldScreenshots_ = 0;
    std::string pageText_;
    bool contentInitSeen_ = false;
};
