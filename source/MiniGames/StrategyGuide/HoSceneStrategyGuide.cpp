/*
 * Shows a paged book, read from a text file, on a fixed set of scene elements: either its contents
 * or one page of one chapter. The place in the book is currentChapter_ (-1 for the contents) and
 * currentPage_, both zero-based; script functions move it through the navigation methods, which
 * end in showPage. Set-up loads the book, makes the contents lines, then finds the elements and
 * takes over their pictures; entering or opening the scene puts the pictures back and shows the
 * page. Only the shown page's screenshots are held, and they are released on a page change, on
 * leaving and on closing.
 */
#include "MiniGames/StrategyGuide/HoSceneStrategyGuide.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/Resources/EFileBuffer.h"
#include "Core/Resources/HoConfiguration.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "MiniGames/MiniGameText.h"
#include "Platform/System/KLog.h"
#include "Platform/Text/KTrueText.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cmath>
#include <cstdio>

namespace {

// The position in this list is the slot number: slot i pairs imageElements_[i] and images_[i] with
// the page's i-th image name.
constexpr const char* kImageNames[HoSceneStrategyGuide::kImageCount] = {"sg_image_01", "sg_image_02", "sg_image_03",
                                                                         "sg_image_04", "sg_image_05"};

bool readGuide(EFileBuffer& file) {
    return file.loadText(HoSceneStrategyGuide::kGuidePath);
}

void setShown(ESceneElement* element, bool shown) {
    if (element)
        element->setVisible(shown, 0, false, nullptr);
}

// The argument is the pointer installNatives stored as a void*, so it has to be cast back to
// exactly this class, not to a base.
void nativeNextPage(void* scene, HoScriptCommand*) {
    static_cast<HoSceneStrategyGuide*>(scene)->nextPage();
}

void nativePreviousPage(void* scene, HoScriptCommand*) {
    static_cast<HoSceneStrategyGuide*>(scene)->previousPage();
}

void nativeGotoContents(void* scene, HoScriptCommand*) {
    static_cast<HoSceneStrategyGuide*>(scene)->gotoContents();
}

// A whole number of a "call" argument (0 when not a number), held inside int.
int callArgument(HoScene& scene, HoScriptCommand* command, int position) {
    HoScriptContext* context = scene.scriptContext();
    const EValue* value = command && context ? context->resolveValue(command->parameter(position), kResolveRead)
                                             : nullptr;
    const double number = HoSceneValues::numberOr(value, 0);
    // Written as a negated range test so that NaN fails it too and gives 0; the bound keeps the
    // conversion to int defined.
    if (!(number > -1e9 && number < 1e9))
        return 0;
    // Cuts toward zero: 2.9 gives 2 and -0.5 gives 0, which gotoPage takes as a valid index.
    return int(std::trunc(number));
}

void nativeGotoPage(void* scene, HoScriptCommand* command) {
    auto* guide = static_cast<HoSceneStrategyGuide*>(scene);
    // Both arguments are zero-based, whereas the page number showPage publishes counts from 1.
    guide->gotoPage(callArgument(*guide, command, 1), callArgument(*guide, command, 2));
}

} // namespace

HoSceneStrategyGuide::HoSceneStrategyGuide(HoContent* content) : HoScene(sceneHostOf(content)) {}

HoSceneStrategyGuide::~HoSceneStrategyGuide() {
    releaseScreenshots();
}

std::unique_ptr<HoScene> HoSceneStrategyGuide::create(HoContent* content) {
    return std::make_unique<HoSceneStrategyGuide>(content);
}

// Reads a limit from a scene variable. A value that is no number, is NaN or lies out of range
// gives 0, the same value registerScreenshots passes for both limits.
int HoSceneStrategyGuide::limit(const char* name) {
    const float value = HoSceneValues::numberOr(HoSceneValues::cell(this, name), 0);
    return value > -1e9f && value < 1e9f ? int(value) : 0;
}

// An unreadable file empties the book instead of leaving the previous text in it. The text view
// passed to load is valid only while the local buffer lives.
void HoSceneStrategyGuide::loadBook() {
    EFileBuffer file;
    if (!readGuide(file)) {
        book_.clear();
        return;
    }
    book_.load(std::string_view(file.text(), size_t(file.size)), limit("#e_limit_guide_steps"),
               limit("#e_limit_guide_imgs"));
}

// The book has to be loaded before the lines, because one element is made for each text of its
// contents page.
void HoSceneStrategyGuide::setupBackdrop() {
    HoScene::setupBackdrop();
    loadBook();
    makeContentsLines();
}

// The screenshots go first: releaseScreenshots reaches them through images_, so nulling those
// pointers earlier would leave the holds in place. The book and the place in it are not touched.
void HoSceneStrategyGuide::clear() {
    // Everything below lives in the pools that clear empties.
    releaseScreenshots();
    contentsLines_.clear();
    title_ = text_ = contentsTitle_ = contentsText_ = nullptr;
    for (int i = 0; i < kImageCount; ++i) {
        imageElements_[i] = nullptr;
        images_[i] = nullptr;
    }
    ready_ = false;
    HoScene::clear();
}

// Builds the contents lines once; they stay until clear empties the list, and a reloaded book only
// refills them through pointContentsLines.
void HoSceneStrategyGuide::makeContentsLines() {
    if (!book_.contents || !contentsLines_.empty())
        return;
    ESceneElement* model = findElement("sg_toc_text");
    HoEngine* engine = HoEngine::instance();
    if (!model || !engine)
        return;
    KTrueText* face = engine->getFont(model->font);
    if (!face) {
        // The fallback font is written into the model, so the lines that copy its look are drawn
        // with the font measured here.
        model->font = 1;
        face = engine->getFont(1);
    }
    if (!face)
        return;
    // Turns the font's line advance into scene units: 30 at a globalScale of 1.5 gives 20. A scale
    // of 0 counts as 1.
    const float height = face->getLineAdvance() / (globalScale != 0 ? globalScale : 1);
    const float x = EValue::readNumber(&model->x) + EValue::numberOr(&model->textOffsetX, 0);
    // Centre of the first line: the model's top edge plus half a line. With y 300, no offset,
    // height 400, scale 1, pivot 0.5 and a line height of 20 this is 300 - 200 + 10 = 110, and the
    // next line sits at 130.
    float y = EValue::readNumber(&model->y) + EValue::numberOr(&model->textOffsetY, 0) -
              model->baseHeight * EValue::numberOr(&model->sy, 1) * EValue::numberOr(&model->transform.pivotY, 0.5f) +
              height * 0.5f;
    // Relies on the contents having at least one page.
    const std::vector<std::string>& lines = book_.contents->pages[0]->texts;
    for (size_t i = 0; i < lines.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "e_sg_toc_%02d", int(i + 1) % 100);
        ESceneElement* line = newElement(name);
        appendToUpdateList(line);
        findOrCreateVariable((std::string("$") + line->name).c_str())->value->setElement(line);
        line->index.setNumber(float(int(i + 1) % 100));
        copyTextLook(*line, *model);
        line->x.setNumber(x);
        line->y.setNumber(y);
        line->z = model->z;
        line->baseHeight = height;
        line->sy.setNumber(1);
        // Centred pivots match y, which was worked out as the middle of the line.
        line->transform.pivotX.setNumber(0.5f);
        line->transform.pivotY.setNumber(0.5f);
        contentsLines_.push_back(line);
        y += height;
    }
    pointContentsLines();
}

// The number of elements stays fixed while the book may change. If 12 were made and the reloaded
// contents has 10 lines, the last two lose their text; lines beyond the twelfth get no element.
void HoSceneStrategyGuide::pointContentsLines() {
    const std::vector<std::string>* lines = book_.contents ? &book_.contents->pages[0]->texts : nullptr;
    for (size_t i = 0; i < contentsLines_.size(); ++i) {
        ESceneElement* line = contentsLines_[i];
        if (lines && i < lines->size())
            line->text.setText((*lines)[i].c_str());
        else
            line->text.setNone();
        line->markDirty();
    }
}

void HoSceneStrategyGuide::applySettings() {
    HoScene::applySettings();
    title_ = findElement("sg_title");
    text_ = findElement("sg_text");
    contentsTitle_ = findElement("sg_toc_title");
    contentsText_ = findElement("sg_toc_text");
    ready_ = title_ && text_ && contentsTitle_ && contentsText_;
    for (int i = 0; i < kImageCount; ++i) {
        imageElements_[i] = findElement(kImageNames[i]);
        // The lookup stands apart from the test, so the remaining slots are still filled after one
        // is found missing.
        ready_ = ready_ && imageElements_[i];
    }
    // A lazily loaded scene is set up after the set's content init.
    if (contentInitSeen_)
        book_.applyLimits(limit("#e_limit_guide_steps"), limit("#e_limit_guide_imgs"));
    // takeImages uses the image elements without a null check, so it may run only when they were
    // all found. Without them the script functions are not installed either, and showPage does
    // nothing.
    if (!ready_)
        return;
    takeImages();
    installNatives();
    registerScreenshots();
}

// The limits are applied once both this call and applySettings have happened, by whichever comes
// second.
void HoSceneStrategyGuide::onContentInit() {
    HoScene::onContentInit();
    contentInitSeen_ = true;
    if (settingsApplied)
        book_.applyLimits(limit("#e_limit_guide_steps"), limit("#e_limit_guide_imgs"));
}

// Moves the scene pictures from the elements into images_. The elements then stay without them
// until giveImagesBack runs on entering or opening.
void HoSceneStrategyGuide::takeImages() {
    for (int i = 0; i < kImageCount; ++i) {
        ESceneElement* element = imageElements_[i];
        HoRenderable* shown = element->renderable.get();
        // A clone of another scene's element shows its lender's picture, which the guide must
        // neither change nor keep: the element gets one of the guide's own.
        if (!shown || (shown->kind == kRenderableSceneImage && shown->lifetime() != lifetime())) {
            images_[i] = pools().images.allocate(); // shows nothing until a page names a screenshot
            element->renderable = nullptr;
        } else if (shown->kind == kRenderableSceneImage) {
            // The kind test above is what makes this downcast valid.
            images_[i] = static_cast<HoSceneImage*>(shown);
            element->renderable = nullptr;
        } else {
            images_[i] = nullptr; // an animation stays the element's own
        }
    }
}

// Fills only elements that show nothing, so a second call changes nothing and an animation is
// never replaced.
void HoSceneStrategyGuide::giveImagesBack() {
    for (int i = 0; i < kImageCount; ++i)
        if (imageElements_[i] && images_[i] && !imageElements_[i]->renderable)
            imageElements_[i]->renderable = images_[i];
}

// Removes only the guide's own pictures. images_ keeps the pointers, so giveImagesBack can undo
// this.
void HoSceneStrategyGuide::detachImages() {
    for (int i = 0; i < kImageCount; ++i)
        if (imageElements_[i] && images_[i] && imageElements_[i]->renderable == images_[i])
            imageElements_[i]->renderable = nullptr;
}

void HoSceneStrategyGuide::installNatives() {
    HoScriptContext* context = scriptContext();
    const struct {
        const char* name;
        HoScriptNativeCallback callback;
    } natives[] = {{"e_sg_next_page", &nativeNextPage},
                   {"e_sg_prev_page", &nativePreviousPage},
                   {"e_sg_goto_toc", &nativeGotoContents},
                   {"e_sg_goto_page", &nativeGotoPage}};
    for (const auto& native : natives) {
        // An existing function of that name is taken over, so the scene set up last in a context
        // receives the calls.
        HoScriptFunction* function = context->findOrCreateFunction(native.name);
        function->nativeCallback = native.callback;
        function->callbackArgument = this;
    }
}

void HoSceneStrategyGuide::registerScreenshots() {
    HoEngine* engine = HoEngine::instance();
    HoConfiguration* textures = engine ? engine->texturesConfig : nullptr;
    EFileBuffer file;
    if (!textures || !readGuide(file))
        return;
    // Parsed afresh with both limits 0 instead of using book_, so the entries written do not
    // depend on the scene's limits.
    StrategyGuideBook whole;
    if (!whole.load(std::string_view(file.text(), size_t(file.size)), 0, 0))
        return;
    bool added = false;
    for (const StrategyGuideChapter* chapter : whole.chapters)
        for (const StrategyGuidePage* page : chapter->pages)
            for (const std::string& name : page->images) {
                // Must be built just as in loadScreenshots, which passes the same string to
                // setImage.
                const std::string key = kScreensFolder + name;
                HoConfigurationValue* entry = textures->find(key.c_str());
                if (!entry) {
                    entry = textures->addValue(key.c_str());
                    added = true;
                } else if (std::string_view(entry->text()) != "file") {
                    // An entry holding another value is overwritten below, so it has to cause a
                    // save as well.
                    added = true;
                }
                entry->setText("file");
            }
    // Rewritten only when a line changed; a data folder that cannot be written keeps the lines
    // in memory, which is where the texture loader reads them.
    if (added && !textures->save())
        toldCauses().log("guide: data/textures.cfg cannot be written; the screenshots' entries stay in memory");
}

void HoSceneStrategyGuide::unloadResources() {
    // Detached first, so the base class unloads elements that no longer carry the guide's
    // pictures.
    detachImages();
    HoScene::unloadResources();
}

void HoSceneStrategyGuide::onEnter() {
    HoScene::onEnter();
    giveImagesBack();
    showPage();
}

void HoSceneStrategyGuide::onOpen() {
    HoScene::onOpen();
    releaseScreenshots(); // their names go with the book
    loadBook();
    // A reloaded book may be shorter: with chapter index 7 remembered and 5 chapters read, the
    // guide falls back to the contents. The page index is checked later, in showPage.
    if (currentChapter_ >= int(book_.chapters.size()))
        currentChapter_ = -1;
    pointContentsLines();
    giveImagesBack();
    showPage();
}

void HoSceneStrategyGuide::onLeave() {
    HoScene::onLeave();
    putAwayScreenshots();
}

void HoSceneStrategyGuide::onClosed() {
    HoScene::onClosed();
    putAwayScreenshots();
}

// May run twice in a row, on leaving and then on closing; the second run finds nothing to release
// or detach. The place in the book is kept, so entering again shows the same page.
void HoSceneStrategyGuide::putAwayScreenshots() {
    releaseScreenshots();
    detachImages();
}

// Call it only after releaseScreenshots: it restarts heldScreenshots_ and renames the pictures, so
// earlier holds would be lost. The contents view, at chapter -1, holds nothing.
void HoSceneStrategyGuide::loadScreenshots() {
    if (currentChapter_ < 0 || currentChapter_ >= int(book_.chapters.size()))
        return;
    const std::vector<StrategyGuidePage*>& pages = book_.chapters[size_t(currentChapter_)]->pages;
    if (currentPage_ < 0 || currentPage_ >= int(pages.size()))
        return;
    const std::vector<std::string>& names = pages[size_t(currentPage_)]->images;
    heldScreenshots_ = 0;
    for (size_t i = 0; i < names.size() && i < size_t(kImageCount); ++i) {
        HoSceneImage* image = images_[i];
        if (!image)
            continue;
        image->setImage((kScreensFolder + names[i]).c_str());
        image->acquire();
        // One past the last slot acquired, not a count: with slots 0 and 2 acquired and slot 1 an
        // animation it is 3, and the release loop skips the null slot.
        heldScreenshots_ = int(i) + 1;
    }
    // From here a shownChapter_ of 0 or more tells releaseScreenshots that a page is loaded, even
    // one without images.
    shownChapter_ = currentChapter_;
    shownPage_ = currentPage_;
}

void HoSceneStrategyGuide::releaseScreenshots() {
    if (shownChapter_ < 0)
        return;
    for (int i = 0; i < heldScreenshots_; ++i)
        if (images_[i])
            images_[i]->release();
    heldScreenshots_ = 0;
    shownChapter_ = -1;
}

// Hides everything, then shows what the current place needs. currentChapter_ is not checked
// against the upper end here, so callers must keep it below the number of chapters.
void HoSceneStrategyGuide::showPage() {
    if (!book_.contents || !ready_)
        return;
    for (ESceneElement* element : {title_, text_, contentsTitle_, contentsText_})
        setShown(element, false);
    for (ESceneElement* element : imageElements_)
        setShown(element, false);
    for (ESceneElement* line : contentsLines_)
        setShown(line, false);
    HoSceneVariable* current = findOrCreateVariable("#e_sg_chapter_current_page");
    if (currentChapter_ < 0) {
        contentsTitle_->text.setText(book_.contents->title.c_str());
        setShown(contentsTitle_, true);
        setShown(contentsText_, true);
        // Stops at the smaller of the two counts: 20 lines to show but 12 elements gives 12.
        for (int i = 0; i < book_.contentsLinesShown && i < int(contentsLines_.size()); ++i)
            setShown(contentsLines_[size_t(i)], true);
        // Scripts can tell the contents by -1; the total set for the last chapter shown stays as
        // it was.
        current->value->setNumber(-1);
    } else {
        const StrategyGuideChapter& chapter = *book_.chapters[size_t(currentChapter_)];
        // Also catches an index left over from a longer chapter. The chapter itself must have at
        // least one page.
        if (currentPage_ < 0 || currentPage_ >= int(chapter.pages.size()))
            currentPage_ = 0;
        const StrategyGuidePage& page = *chapter.pages[size_t(currentPage_)];
        title_->text.setText(chapter.title.c_str());
        pageText_.clear();
        for (const std::string& line : page.texts)
            pageText_ += line + "\n";
        text_->text.setText(pageText_.c_str());
        setShown(title_, true);
        setShown(text_, true);
        for (size_t i = 0; i < page.images.size() && i < size_t(kImageCount); ++i)
            setShown(imageElements_[i], true);
        current->value->setNumber(float(currentPage_ + 1));
        findOrCreateVariable("#e_sg_chapter_total_pages")->value->setNumber(float(chapter.pages.size()));
    }
    // Release has to come before load, since both work on the same image objects and load gives
    // them new names.
    releaseScreenshots();
    loadScreenshots();
}

// Runs on across chapters: after page index 2 of a three-page chapter comes page 0 of the next. At
// the very last page it returns without redrawing.
void HoSceneStrategyGuide::nextPage() {
    const int chapters = int(book_.chapters.size());
    if (currentChapter_ < 0) {
        // From the contents the book opens at its first page.
        if (chapters == 0)
            return;
        currentChapter_ = 0;
        currentPage_ = 0;
    } else if (currentPage_ + 1 < int(book_.chapters[size_t(currentChapter_)]->pages.size())) {
        ++currentPage_;
    } else if (currentChapter_ + 1 < chapters) {
        ++currentChapter_;
        currentPage_ = 0;
    } else {
        return;
    }
    showPage();
}

// Going back from a chapter's first page lands on the last page of the one before, index 3 if that
// has four. The book's first page does not lead back to the contents.
void HoSceneStrategyGuide::previousPage() {
    if (currentChapter_ < 0)
        return;
    if (currentPage_ > 0) {
        --currentPage_;
    } else if (currentChapter_ > 0) {
        --currentChapter_;
        currentPage_ = int(book_.chapters[size_t(currentChapter_)]->pages.size()) - 1;
    } else {
        return;
    }
    showPage();
}

void HoSceneStrategyGuide::gotoContents() {
    // currentPage_ may keep its old value, because nextPage and gotoPage both set it when they
    // leave the contents.
    currentChapter_ = -1;
    showPage();
}

// A bad chapter is ignored, but a bad page opens the chapter's first: gotoPage(2, 9) on a
// four-page chapter shows page 0. A chapter of -1 does not open the contents.
void HoSceneStrategyGuide::gotoPage(int chapter, int page) {
    if (chapter < 0 || chapter >= int(book_.chapters.size()))
        return;
    currentChapter_ = chapter;
    const int pages = int(book_.chapters[size_t(chapter)]->pages.size());
    currentPage_ = page < 0 || page >= pages ? 0 : page;
    showPage();
}
