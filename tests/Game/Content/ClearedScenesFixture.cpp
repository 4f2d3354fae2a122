/*
 * Runs one cleared-scenes game at a time, with a fresh folder and engine for each start(). Scene
 * changes are ticked and drawn until they settle, and frames() moves the pointer over places that
 * react to it. The other methods use the set that start() stores, so it has to come first.
 */
#include "ClearedScenesFixture.h"

#include "Game/Content/HoContent.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "SceneObjects/Scene/HoScene.h"

#include <utility>

void ClearedScenesStage::start(const std::string& settings, const ClearedScenesScripts& scripts) {
    set_ = nullptr;
    // The old game is destroyed before the next is built, because ContentFixture's constructor
    // changes process-wide state such as the resource base folder.
    owned_.reset();
    owned_ = std::make_unique<ContentFixture>();
    ContentFixture& game = *owned_;
    writeClearedScenesGame(game.folder(), settings, scripts);
    game.startEngine();
    set_ = &game.current();
    settle();
    game.printed();
}

HoScene* ClearedScenesStage::scene(const char* name) { return set_->scenes().findScene(name); }

void ClearedScenesStage::walkTo(const char* name) {
    set_->transition().gotoScene(scene(name), nullptr);
    settle();
}

void ClearedScenesStage::settle() {
    // After 1000 rounds the loop gives up without an error, so a stuck transition shows in the
    // caller's checks and not as a hang.
    for (int i = 0; i < 1000 && (set_->transitionState != kTransitionNone || !set_->scenes().activeScene()); ++i) {
        set_->tick();
        set_->render();
    }
    set_->tick();
}

void ClearedScenesStage::run(const char* sceneName, const std::string& text) {
    if (!text.empty())
        owned_->runInScene(*scene(sceneName), text);
}

void ClearedScenesStage::frames(int count) {
    std::vector<std::pair<float, float>> places{{100, 100}, {200, 100}, {160, 220}};
    // The coin has a slot only once it is in the inventory. With the default count of 8 that makes
    // 32 frames instead of 24.
    if (HoInventoryItem* coin = set_->inventory().findItemNamed("coin"))
        places.emplace_back(coin->x + coin->width / 2, coin->y + coin->height / 2);
    for (const auto& [x, y] : places)
        for (int i = 0; i < count; ++i) {
            pointer_.moveTo(x, y);
            set_->tick();
            set_->render();
        }
}

std::vector<std::string> ClearedScenesStage::printed() { return owned_->printed(); }
