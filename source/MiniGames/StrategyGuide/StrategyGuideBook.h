#pragma once

#include "Core/Base/Containers/EProducer.h"

#include <string>
#include <string_view>
#include <vector>

// One page of the guide: its lines of walkthrough and its screenshots' file names, in document
// order.
struct StrategyGuidePage {
    std::vector<std::string> images;
    std::vector<std::string> texts;
};

struct StrategyGuideChapter {
    std::string title;
    std::vector<StrategyGuidePage*> pages; // from the book's page pool
};

// The guide's book read from "guide.xml": chapters of pages, and a table of contents of one page
// whose lines name the chapters. Every chapter and page comes from the book's pools, which are
// emptied at each load, so loading again does not grow them. A page without lines is dropped
// with its screenshots; a chapter without pages is dropped. A screenshot name that could leave
// the screenshots' folder or break a configuration line is left out (logged).
class StrategyGuideBook {
public:
    StrategyGuideBook() = default;
    StrategyGuideBook(const StrategyGuideBook&) = delete;
    StrategyGuideBook& operator=(const StrategyGuideBook&) = delete;

    // Reads the document; steps and images below 1 are unlimited, else the lines and
    // screenshots read are counted down from them. False when it does not parse or has no root
    // "xml" (the book is then empty).
    bool load(std::string_view text, int steps, int images);
    void clear();
    // The book as far as the steps-th line (the rest of its page, its chapter's later pages and
    // later chapters go) and the page holding the images-th screenshot cut after it; below 1
    // changes nothing.
    void applyLimits(int steps, int images);
    // The screenshot's name is a plain file name without "=".
    static bool safeScreenName(const std::string& name);

    std::vector<StrategyGuideChapter*> chapters;
    StrategyGuideChapter* contents = nullptr; // null without a "toc"
    int contentsLinesShown = 0;

    // The pools, for the scene's and the tests' counts.
    const EProducer<StrategyGuideChapter>& chapterPool() const { return chapterPool_; }
    const EProducer<StrategyGuidePage>& pagePool() const { return pagePool_; }

private:
    void cutAfterLine(int steps);
    void cutAfterImage(int images);

    EProducer<StrategyGuideChapter> chapterPool_;
    EProducer<StrategyGuidePage> pagePool_;
};
