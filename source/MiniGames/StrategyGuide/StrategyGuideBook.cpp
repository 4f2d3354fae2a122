/*
 * Turns the guide's XML into chapters and pages that point into two pools, and shortens the result
 * on request. load empties the book first and reads the chapters before the table of contents,
 * because the contents may have no more lines than there are chapters kept. Limits act at two
 * moments: load counts lines and screenshots down while reading, and applyLimits cuts a book that
 * is already loaded.
 */
#include "MiniGames/StrategyGuide/StrategyGuideBook.h"

#include "Platform/System/KLog.h"
#include "Platform/System/KSystem.h"

#include "MiniGames/MiniGameXml.h"

#include <pugixml.hpp>

#include <algorithm>

namespace {

// A limit below 1 never runs out.
bool takeOne(int& left, bool limited) {
    if (!limited)
        return true;
    if (left <= 0)
        return false;
    --left;
    return true;
}

} // namespace

bool StrategyGuideBook::safeScreenName(const std::string& name) {
    return KSystem::isSafeFileName(name) && name.find('=') == std::string::npos;
}

void StrategyGuideBook::clear() {
    chapters.clear();
    contents = nullptr;
    contentsLinesShown = 0;
    chapterPool_.releaseAll();
    pagePool_.releaseAll();
}

bool StrategyGuideBook::load(std::string_view text, int steps, int images) {
    clear();
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size()))
        return false;
    pugi::xml_node root = document.child("xml");
    if (!root)
        return false;
    // Settled before counting starts, since a limit run down to 0 would otherwise look like no
    // limit. The counts carry on across pages and chapters: with steps at 5 and pages of 3 and 4
    // lines, the second page gets 2.
    const bool stepLimit = steps >= 1, imageLimit = images >= 1;
    // next_sibling takes a sibling of whatever name; one with no page inside gives an empty
    // chapter, which is dropped below.
    for (pugi::xml_node node = root.child("guide").child("chapter"); node; node = node.next_sibling()) {
        StrategyGuideChapter* chapter = chapterPool_.allocate();
        chapter->title = firstXmlText(node.child("h2"));
        for (pugi::xml_node pageNode = node.child("page"); pageNode; pageNode = pageNode.next_sibling()) {
            StrategyGuidePage* page = pagePool_.allocate();
            for (pugi::xml_node line : pageNode.child("ul").children("li")) {
                if (!takeOne(steps, stepLimit))
                    break;
                page->texts.emplace_back(firstXmlText(line));
            }
            // Comes before the screenshots are read, so a dropped page uses up none of the image
            // limit.
            if (page->texts.empty())
                continue;
            for (pugi::xml_node image : pageNode.children("img")) {
                if (!takeOne(images, imageLimit))
                    break;
                std::string name = image.attribute("src").value();
                if (!safeScreenName(name)) {
                    KLog::print("guide: screenshot '%s' left out", name.c_str());
                    continue;
                }
                page->images.push_back(std::move(name));
            }
            chapter->pages.push_back(page);
        }
        if (!chapter->pages.empty())
            chapters.push_back(chapter);
    }
    if (pugi::xml_node toc = root.child("toc")) {
        contents = chapterPool_.allocate();
        contents->title = firstXmlText(toc.child("h2"));
        StrategyGuidePage* page = pagePool_.allocate();
        for (pugi::xml_node line : toc.child("ul").children("li")) {
            if (page->texts.size() >= chapters.size())
                break;
            page->texts.emplace_back(firstXmlText(line));
        }
        // Added even when it has no lines, as cutAfterLine reads pages[0] whenever contents is
        // set.
        contents->pages.push_back(page);
        contentsLinesShown = int(page->texts.size());
    }
    return true;
}

void StrategyGuideBook::cutAfterLine(int steps) {
    int counted = 0;
    for (size_t c = 0; c < chapters.size(); ++c) {
        std::vector<StrategyGuidePage*>& pages = chapters[c]->pages;
        for (size_t p = 0; p < pages.size(); ++p) {
            std::vector<std::string>& texts = pages[p]->texts;
            if (counted + int(texts.size()) < steps) {
                counted += int(texts.size());
                continue;
            }
            // counted is still below steps here, so at least one line stays. Pages of 4 and 5
            // lines with steps at 6: the first passes (4 < 6), the second keeps 6 - 4 = 2.
            texts.resize(size_t(steps - counted));
            pages.resize(p + 1);
            chapters.resize(c + 1);
            // The contents list as many lines as chapters are left.
            if (contents)
                contentsLinesShown = std::min(int(contents->pages[0]->texts.size()), int(chapters.size()));
            return;
        }
    }
}

void StrategyGuideBook::cutAfterImage(int images) {
    int counted = 0;
    for (StrategyGuideChapter* chapter : chapters)
        for (StrategyGuidePage* page : chapter->pages) {
            // Pages of 3 and 4 screenshots with a limit of 5: the first is counted, 3 + 4 reaches
            // 5, and the second keeps 2.
            if (counted + int(page->images.size()) >= images) {
                page->images.resize(size_t(images - counted));
                return;
            }
            counted += int(page->images.size());
        }
}

void StrategyGuideBook::applyLimits(int steps, int images) {
    if (steps > 0)
        cutAfterLine(steps);
    if (images > 0)
        cutAfterImage(images);
}
