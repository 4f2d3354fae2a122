#include "MiniGames/Match3Engine/EMatch3.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Text/EStartsWith.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Game/Content/HoContent.h"
#include "MiniGames/Match3Engine/Level/EInfoFile.h"
#include "Platform/Files/KResource.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

namespace NSMatch3 {

namespace {

// The figure slot of a template element: the integer part of its "index"; -1 when none.
int slotOf(const ESceneElement& element) {
    if (element.index.kind() != vtNumber || !std::isfinite(element.index.number()))
        return -1;
    const float whole = std::trunc(element.index.number());
    return whole >= 0 && whole < float(layout::kSlots) ? int(whole) : -1;
}

} // namespace

EMatch3::EMatch3(HoContent* content) : HoScene(sceneHostOf(content)) {
    registerScriptNames();
    table_.setArray(&tableItems_);
}

EMatch3::~EMatch3() { deleteBoards(); }

std::unique_ptr<HoScene> EMatch3::create(HoContent* content) { return std::make_unique<EMatch3>(content); }

void EMatch3::registerScriptNames() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* name :
             {"table", "figure", "drop_side", "drop_speed", "allow_drop", "allow_select", "allow_match",
              "detach_figure", "get_figures", "get_figure", "sleep_time", "effect_whirl", "effect_end",
              "count_by_index", "emit_pulse", "hint_time", "hint_duration", "hint_down_arrow_time", "disable_input",
              "reset", "fire_light_surf", "row", "column", "rows_count", "required_distance", "columns_count",
              "isAllowedDrop", "isAllowedSelect", "isAllowedMatch"})
            HoEngine::intern(name);
    });
}

void EMatch3::deleteBoards() {
    boards_.clear(); // each board gives its element back its picture
    tableItems_.clear();
    boardValues_.clear();
    level_.reset();
}

void EMatch3::reportKeptBoards() const {
    // A board or figure kept in a variable reads as nothing once the board goes: its author
    // hears of it as of anything of a cleared scene.
    for (const std::unique_ptr<ETable>& board : boards_)
        reportClearedReferences(board->memoryLifetime());
}

void EMatch3::clear() {
    reportKeptBoards();
    deleteBoards();
    initRun_ = false;
    selectedFigure_ = hintFigure_ = nullptr;
    templates_.fill(nullptr);
    HoScene::clear();
}

void EMatch3::applySettings() {
    // A second pass builds the boards again, not beside the old ones.
    reportKeptBoards();
    deleteBoards();
    HoScene::applySettings();
    selectedFigure_ = findElement(HoEngine::intern("selected_figure"));
    hintFigure_ = findElement(HoEngine::intern("hint_figure"));

    std::vector<ESceneElement*> boardElements;
    if (ESceneElement* main = findElement(HoEngine::intern("match3")))
        boardElements.push_back(main);
    templates_.fill(nullptr);
    const ESceneMembers& list = elements();
    for (int i = 0; i < list.count(); ++i) {
        ESceneElement* element = list[i].get();
        if (!element || !element->name)
            continue;
        if (startsWith(element->name, "match3_")) {
            boardElements.push_back(element);
        } else if (startsWith(element->name, "figure_") && std::strcmp(element->name, "figure_pattern") != 0) {
            // Elements hold index 0 until told otherwise, so the pattern would take slot 0.
            const int slot = slotOf(*element);
            if (slot >= 0)
                templates_[size_t(slot)] = element;
        }
    }
    std::stable_sort(boardElements.begin(), boardElements.end(), [](ESceneElement* a, ESceneElement* b) {
        return EValue::numberOr(&a->index, 0) < EValue::numberOr(&b->index, 0);
    });
    for (ESceneElement* element : boardElements)
        boards_.push_back(std::make_unique<ETable>(*this, *element, templates_));
    boardValues_.resize(boards_.size());
    for (size_t i = 0; i < boards_.size(); ++i) {
        boardValues_[i].setFunction(boards_[i].get());
        tableItems_.append({&boardValues_[i], ELifetimes::kForever}); // the game's own cells
    }
    level_ = EInfoFile::read(folder ? folder : "", localName ? localName : "");
    if (!level_ && !boards_.empty()) {
        // The boards still play, on a default 9x9 board the author never asked for.
        const std::string path = std::string(folder ? folder : "") + "/" + (localName ? localName : "") + ".m3bin";
        HoAuthorReport::report(path, 0,
                               std::string(KResource::exists(path) ? "is not a level file made by m3level"
                                                                   : "does not exist") +
                                   ": the boards of match-3 scene " + (localName ? localName : "") +
                                   " play a default 9x9 board");
    }
    for (const std::unique_ptr<ETable>& board : boards_)
        board->setup();
    // A second settings pass starts here; a scene set up late waits for its init.
    if (contentInitialised_ && initRun_)
        startBoards();
}

void EMatch3::startBoards() {
    for (size_t i = 0; i < boards_.size(); ++i) {
        boards_[i]->setupFromRecord(EInfoFile::recordForBoard(level_.get(), i));
        boards_[i]->start();
    }
}

void EMatch3::onContentInit() {
    contentInitialised_ = true;
    // A lazy scene gets here before its set-up, with no boards yet.
    initRun_ = setUp;
    startBoards();
}

void EMatch3::restoreSavedState() {
    HoScene::restoreSavedState();
    initRun_ = true;
    if (contentInitialised_)
        startBoards();
}

void EMatch3::tickScene() {
    HoScene::tickScene();
    for (const std::unique_ptr<ETable>& board : boards_)
        if (board->boardElement.visible)
            board->tick();
}

EValue* EMatch3::getMember(const char* member) {
    if (member && std::strcmp(member, "table") == 0)
        return &table_;
    return HoScene::getMember(member);
}

void EMatch3::collectFiles(EArray<const char*>& files) {
    const std::string path = std::string(folder ? folder : "") + "/" + (localName ? localName : "") + ".m3bin";
    files.addUnique(HoEngine::intern(path.c_str()));
    HoScene::collectFiles(files);
}

ETable* EMatch3::boardOn(const ESceneElement* element) const {
    for (const std::unique_ptr<ETable>& board : boards_)
        if (&board->boardElement == element)
            return board.get();
    return nullptr;
}

bool EMatch3::dealBoard(const ESceneElement* element) {
    for (size_t i = 0; i < boards_.size(); ++i) {
        if (&boards_[i]->boardElement == element) {
            boards_[i]->requestDeal(EInfoFile::recordForBoard(level_.get(), i));
            return true;
        }
    }
    return false;
}

} // namespace NSMatch3
