/*
 * Drives a mahjong board through the life of its scene: entering or opening deals a board, each
 * tick steps it, and clearing or unloading deletes it. New deals go through reset, which puts
 * itself off while the board is stepping, since that step can run scripts that ask for a deal. The
 * script natives find their scene through the calling context, so one registered function serves
 * whichever mahjong scene calls it.
 */
#include "MiniGames/Mahjong/HoSceneMahjong.h"

#include "Core/Base/Names/HoNames.h"
#include "Game/Content/HoContent.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "MiniGames/Mahjong/MahjongBoard.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptVariable.h"

#include <algorithm>
#include <cmath>
#include <utility>

HoSceneMahjong::HoSceneMahjong(HoContent* content) : HoScene(sceneHostOf(content)), content_(content) {}

// The tiles' destructors take them out of the scene's lists, so the board goes while the base
// scene still exists.
HoSceneMahjong::~HoSceneMahjong() {
    deleteBoard();
}

std::unique_ptr<HoScene> HoSceneMahjong::create(HoContent* content) {
    return std::make_unique<HoSceneMahjong>(content);
}

void HoSceneMahjong::deleteBoard() {
    board_.reset();
    // A waiting deal goes with the board, so a later tick does not carry it out.
    resetPending_ = false;
}

void HoSceneMahjong::clear() {
    // Tiles and layers stand in the element lists: they go before the pools.
    deleteBoard();
    // The markers come from the element pool that the base class clears next; null makes
    // hintMarker create new ones.
    markers_[0] = markers_[1] = nullptr;
    HoScene::clear();
}

void HoSceneMahjong::tickScene() {
    HoScene::tickScene();
    if (!board_)
        return;
    stepping_ = true;
    board_->step();
    // Must be false before the waiting deal runs, or reset would only put itself off again.
    stepping_ = false;
    if (resetPending_) {
        resetPending_ = false;
        reset(pendingCount_);
    }
}

void HoSceneMahjong::applySettings() {
    HoScene::applySettings();
    properties.findOrCreate(gameNames().intern("is_gameplay"), true)->value.setNumber(1);
    if (HoScriptContext* context = scriptContext()) {
        const std::pair<const char*, void (*)(void*, HoScriptCommand*)> natives[] = {
            {"e_mahjong_reset", &nativeReset}, {"e_mahjong_shuffle", &nativeShuffle}, {"e_mahjong_hint", &nativeHint}};
        for (const auto& [name, native] : natives) {
            HoScriptFunction* function = context->findOrCreateFunction(name);
            function->nativeCallback = native;
            function->callbackArgument = nullptr; // the calling context's
        }
    }
}

void HoSceneMahjong::unloadResources() {
    // Tiles may hold references on images loaded on demand; they give them back before the scene
    // unloads.
    deleteBoard();
    HoScene::unloadResources();
}

bool HoSceneMahjong::findHint(EArray<ESceneElement*, 0>& goThere) {
    return board_ && board_->findHint(goThere);
}

void HoSceneMahjong::onEnter() {
    HoScene::onEnter();
    // With 0 the main scene sets the count, and input stays off until onEntered.
    reset(0);
}

void HoSceneMahjong::onOpen() {
    HoScene::onOpen();
    reset(0);
}

// The board takes input from here; the scene raises no "entered" or "opened" signal.
void HoSceneMahjong::onEntered() {
    if (board_)
        board_->inputEnabled = true;
}

void HoSceneMahjong::onOpened() {
    if (board_)
        board_->inputEnabled = true;
}

bool HoSceneMahjong::serializeBinary(HoBinaryArchive&) {
    return true;
}

bool HoSceneMahjong::serializeXml(HoXmlArchive&) {
    return true;
}

HoSceneHo* HoSceneMahjong::mainSearch() const {
    // The cast of a null main scene is null too, so one test covers both cases.
    return content_ ? dynamic_cast<HoSceneHo*>(content_->scenes().mainScene()) : nullptr;
}

HoScene* HoSceneMahjong::mainScene() {
    return content_ && content_->scenes().mainScene() ? content_->scenes().mainScene() : this;
}

ESceneElement* HoSceneMahjong::hintMarker(int which) {
    ESceneElement*& marker = markers_[which != 0 ? 1 : 0];
    if (!marker)
        marker = newElement("");
    return marker;
}

void HoSceneMahjong::reset(int n) {
    if (stepping_) {
        // A script event inside the step: the board it runs on stays until the step ends.
        resetPending_ = true;
        pendingCount_ = n;
        return;
    }
    // n may be replaced below, so whether the caller gave a count is noted first.
    const bool explicitCount = n != 0;
    if (n == 0) {
        HoSceneHo* search = mainSearch();
        n = search ? search->countRemainingItems() : 12;
    }
    // Beyond a thousand pairs a script's number is a mistake; the deal caps the tiles anyway.
    n = std::clamp(n, -1000, 1000);
    // The old board goes before the new one is built: its destructor detaches the selection
    // element, which would undo what the new constructor set up.
    deleteBoard();
    board_ = std::make_unique<MahjongBoard>(*this);
    if (board_->valid()) {
        // n = 12 gives 72 tiles; a negative n ends at the deal's minimum of 10.
        board_->deal(n != 0 ? n * 6 : 10, 3);
        board_->assignFaces(5, n);
        // Comes last because assignFaces may lay the tiles out again.
        board_->placeAllTiles();
    }
    if (explicitCount)
        board_->inputEnabled = true;
}

HoSceneMahjong* HoSceneMahjong::callerOf(void* context) {
    auto* caller = static_cast<HoScriptContext*>(context);
    return caller && caller->scene() ? dynamic_cast<HoSceneMahjong*>(caller->scene()->scriptScene()) : nullptr;
}

void HoSceneMahjong::nativeShuffle(void* context, HoScriptCommand*) {
    HoSceneMahjong* self = callerOf(context);
    if (self && self->board_ && !self->board_->shuffling())
        self->board_->startShuffle();
}

void HoSceneMahjong::nativeHint(void* context, HoScriptCommand*) {
    HoSceneMahjong* self = callerOf(context);
    if (!self)
        return;
    EArray<ESceneElement*, 0> goThere;
    const bool found = self->board_ && self->board_->findHint(goThere);
    // Written in both cases; without a pair the four coordinates keep their former values.
    self->findOrCreateVariable("#e_mj_hint")->value->setNumber(found ? 1 : 0);
    if (!found)
        return;
    static const char* const places[2][2] = {{"#e_mj_hint_x1", "#e_mj_hint_y1"}, {"#e_mj_hint_x2", "#e_mj_hint_y2"}};
    for (int i = 0; i < 2; ++i) {
        const ESceneElement* marker = self->hintMarker(i);
        self->findOrCreateVariable(places[i][0])->value->setNumber(EValue::readNumber(&marker->x));
        self->findOrCreateVariable(places[i][1])->value->setNumber(EValue::readNumber(&marker->y));
    }
}

void HoSceneMahjong::nativeReset(void* context, HoScriptCommand* command) {
    auto* caller = static_cast<HoScriptContext*>(context);
    HoSceneMahjong* self = callerOf(context);
    if (!self)
        return;
    int n = 0;
    // A missing, non-numeric or non-finite argument leaves n at 0, which means no count was given.
    // 2.7 becomes 2, and the clamp keeps the conversion to int in range.
    const EValue* value = command ? caller->resolveValue(command->parameter(1), kResolveRead) : nullptr;
    if (value && value->kind() == vtNumber && std::isfinite(value->number()))
        n = int(std::clamp(std::trunc(value->number()), -1e6f, 1e6f));
    self->reset(n);
}
