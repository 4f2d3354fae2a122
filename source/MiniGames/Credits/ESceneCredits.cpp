/*
 * Scrolls credits over a small set of text elements that are reused as they leave the top.
 * applySettings finds the models, the target and the script functions, onContentInit marks the
 * content as ready, and whichever comes second leads to setUpLines, which loads the sheet,
 * measures the fonts and makes the lines. After that, each unpaused tick moves the lines up, and
 * placeNextEntry gives a line that has left the next entry, stacked from the line placed last.
 * nextEntry_ and lastPlaced_ carry this progress, and onEnter rewinds both.
 */
#include "MiniGames/Credits/ESceneCredits.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/Resources/EFileBuffer.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "MiniGames/MiniGameText.h"
#include "Platform/System/KLog.h"
#include "Platform/Text/KTrueText.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
#include <cstdio>
#include <string>

ESceneCredits::ESceneCredits(HoContent* content) : HoScene(sceneHostOf(content)) {}

// heldFonts_ has one entry per use taken, so a font shared by both models is listed twice and
// given back twice.
ESceneCredits::~ESceneCredits() {
    if (HoEngine* engine = HoEngine::instance())
        for (int font : heldFonts_)
            engine->useFont(font, false);
}

std::unique_ptr<HoScene> ESceneCredits::create(HoContent* content) {
    return std::make_unique<ESceneCredits>(content);
}

float ESceneCredits::variableOr(const char* name, float fallback) {
    return HoSceneValues::numberOr(HoSceneValues::cell(this, name), fallback);
}

float ESceneCredits::halfHeight(const ESceneElement* line) const {
    return line->baseHeight / 2;
}

// heldFonts_ and contentInitSeen_ are kept: after a clear, the next applySettings makes the lines
// at once and does not take the fonts again.
void ESceneCredits::clear() {
    // The line elements and the functions go with the pools and the script context.
    lines_.clear();
    inView_.clear();
    target_ = title_ = text_ = nullptr;
    onEnd_ = onEnter_ = onLeave_ = onSet_ = nullptr;
    HoScene::clear();
}

void ESceneCredits::applySettings() {
    HoScene::applySettings();
    target_ = findElement("e_credits_target");
    title_ = findElement("e_credits_title");
    text_ = findElement("e_credits_text");
    HoScriptContext* context = scriptContext();
    onEnd_ = context->findOrCreateFunction("e_on_end_credits");
    onEnter_ = context->findOrCreateFunction("e_on_text_enter");
    onLeave_ = context->findOrCreateFunction("e_on_text_leave");
    onSet_ = context->findOrCreateFunction("e_on_text_set");
    topLimit_ = variableOr("#e_top_limit", 0);
    bottomLimit_ = variableOr("#e_bottom_limit", screenHeight);
    // A lazily loaded scene is set up after the set's content init.
    if (contentInitSeen_)
        setUpLines();
}

void ESceneCredits::loadSheet() {
    const std::string path = std::string(folder ? folder : "") + "/credits.xml";
    EFileBuffer file;
    if (!file.loadText(path) || !sheet_.parse(std::string_view(file.text(), size_t(file.size)), path)) {
        // Also drops what an earlier load left, so that setUpLines finds no entries and makes no
        // lines.
        sheet_ = CreditsSheet();
        return;
    }
    sheet_.layOutColumns(int(variableOr("#e_split_num", 10)));
}

void ESceneCredits::onContentInit() {
    HoScene::onContentInit();
    contentInitSeen_ = true;
    if (settingsApplied)
        setUpLines();
}

void ESceneCredits::setUpLines() {
    // Both applySettings and onContentInit can lead here; lines that already exist must not be
    // made twice.
    if (!lines_.empty())
        return;
    loadSheet();
    HoEngine* engine = HoEngine::instance();
    if (sheet_.entries.empty() || !target_ || !title_ || !text_ || !engine)
        return;
    // Fonts load on first use: both models' fonts are held while the scene lives, so that
    // their line heights can be read and the lines draw.
    if (heldFonts_.empty())
        for (ESceneElement* model : {text_, title_}) {
            heldFonts_.push_back(model->font);
            engine->useFont(model->font, true);
        }
    for (ESceneElement* model : {text_, title_}) {
        KTrueText* face = engine->getFont(model->font);
        if (!face) {
            KLog::print("credits: font %d of %s is missing", model->font, model->name);
            return;
        }
        // An advance of 40 with a globalScale of 2 gives a baseHeight of 20. This has to precede
        // makeLines, which copies the height to the lines and spaces them by it.
        model->baseHeight = face->getLineAdvance() / (globalScale != 0 ? globalScale : 1);
    }
    makeLines();
}

void ESceneCredits::makeLines() {
    const int count = std::min(kMaxLines, int(sheet_.entries.size()));
    nextEntry_ = 0;
    lastPlaced_ = 0;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "e_credits_%02d", i + 1);
        ESceneElement* line = newElement(name);
        appendToUpdateList(line);
        // The first entry is stacked from lines_[0], which is the very line being placed, so its y
        // must hold the target's height beforehand.
        line->y.setNumber(EValue::readNumber(&target_->cy));
        lines_.push_back(line);
        inView_.push_back(false);
        placeNextEntry(i);
    }
}

void ESceneCredits::placeNextEntry(int index) {
    if (nextEntry_ >= int(sheet_.entries.size()) || index >= int(lines_.size()))
        return;
    const CreditsEnty& entry = sheet_.entries[size_t(nextEntry_)];
    const int previousColumn = nextEntry_ > 0 ? sheet_.entries[size_t(nextEntry_ - 1)].column : 0;
    ESceneElement* line = lines_[size_t(index)];
    const ESceneElement* last = lines_[size_t(lastPlaced_)];
    const ESceneElement* model = entry.bold ? title_ : text_;
    // With the default offset of 300 and a target at 500, columns -1, 0 and 1 land at 200, 500 and
    // 800.
    line->x.setNumber(float(entry.column) * variableOr("#e_horizontal_offset", 300) +
                      EValue::readNumber(&target_->cx));
    const float lastY = EValue::readNumber(&last->y);
    // A side name in a new column shares the row of the entry before it. Without
    // "#e_vertical_offset", a last baseHeight of 20 gives a step of 50, so from a lastY of 100 the
    // columns 0, -1, 1, 0 go to 150, 150, 150 and 200.
    if (entry.column != 0 && entry.column != previousColumn)
        line->y.setNumber(lastY);
    else
        line->y.setNumber(lastY + variableOr("#e_vertical_offset", last->baseHeight * 2 + 10));
    copyTextLook(*line, *model);
    line->baseHeight = model->baseHeight;
    line->sy = model->sy;
    line->z.setNumber(target_->absoluteZ);
    // Text of several lines is taller than the model's single line, and the view test, the reuse
    // test and the default step all use this height. A row without text keeps the model's height
    // and so still takes up space.
    if (entry.hasText)
        if (HoEngine* engine = HoEngine::instance())
            if (KTrueText* face = engine->getFont(line->font))
                line->baseHeight = face->getMultilineHeight(entry.text, 0, line->baseWidth);
    if (entry.hasText)
        line->text.setText(entry.text.c_str());
    else
        line->text.setNone();
    line->markDirty();
    callTextEvent(onSet_, line);
    lastPlaced_ = index;
    inView_[size_t(index)] = false;
    ++nextEntry_;
}

void ESceneCredits::callTextEvent(HoScriptFunction* function, ESceneElement* line) {
    // The functions come from findOrCreateFunction, so a pointer alone does not show that there is
    // a body to run.
    if (!function || !function->funStatement)
        return;
    EValue arguments[2];
    arguments[0].setElement(line);
    arguments[1] = line->text;
    function->callWith(arguments, 2);
}

void ESceneCredits::onEnter() {
    HoScene::onEnter();
    nextEntry_ = 0;
    lastPlaced_ = 0;
    endReported_ = false;
    if (lines_.empty())
        return;
    // All the lines return to the target before any is placed; otherwise the first entry would be
    // stacked from wherever lines_[0] had scrolled to.
    for (ESceneElement* line : lines_)
        line->y.setNumber(EValue::readNumber(&target_->cy));
    for (size_t i = 0; i < lines_.size(); ++i)
        placeNextEntry(int(i));
}

void ESceneCredits::tickScene() {
    HoScene::tickScene();
    scroll();
}

void ESceneCredits::scroll() {
    // A pause also holds back the enter, leave and end events, since they are found further down.
    if (lines_.empty() || variableOr("#e_paused", 0) >= 0.5f)
        return;
    const int entryCount = int(sheet_.entries.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
        ESceneElement* line = lines_[i];
        const float speed = variableOr("#e_speed", 1);
        // A y of another kind is not moved here, but its value still counts in the tests below.
        if (line->y.kind() == vtNumber) {
            line->y.setNumber(line->y.number() - speed);
            line->markDirty();
        }
        const float y = EValue::readNumber(&line->y), half = halfHeight(line);
        // Touching the edge counts as out: with limits 0 and 768 and a half height of 10, a line
        // is in view while y is above -10 and below 778.
        const bool inView = bottomLimit_ > y - half && y + half > topLimit_;
        if (inView && !inView_[i]) {
            inView_[i] = true;
            callTextEvent(onEnter_, line);
        } else if (!inView && inView_[i]) {
            inView_[i] = false;
            callTextEvent(onLeave_, line);
        }
        // The leave test above runs first, so with a top limit of 0 the script hears of the old
        // text before it is replaced.
        if (nextEntry_ < entryCount && y + half < -10)
            placeNextEntry(int(i));
    }
    const ESceneElement* last = lines_[size_t(lastPlaced_)];
    // Once the entries have run out no line is reused, so lastPlaced_ stays on the final one. The
    // end is told when that line passes the same -10 margin, and endReported_ blocks a repeat
    // until onEnter.
    if (!endReported_ && nextEntry_ >= entryCount && EValue::readNumber(&last->y) + halfHeight(last) < -10) {
        endReported_ = true;
        if (onEnd_ && onEnd_->funStatement)
            onEnd_->call(true, nullptr);
    }
}
