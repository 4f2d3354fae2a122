#include "Core/App/HoEngine.h"
#include "Game/Content/HoContent.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

// The content set as its scenes see it; the hidden-object items are those of the hidden-object
// scenes (inventory items: Game/Inventory/HoContentInventory.cpp).

void HoContent::handleTextEvent(const KEvent& event) {
    ESceneElement* field = activeScene_ ? activeScene_->findFocusedTextInput() : nullptr;
    if (field && field->textInput)
        field->textInput->handleEvent(event);
}

void HoContent::restoreSceneRoles(const SceneRoles& roles) {
    activeScene_ = roles.active;
    if (scriptState_.activeSceneCell) {
        if (roles.active)
            scriptState_.activeSceneCell->setScene(roles.active);
        else
            scriptState_.activeSceneCell->setNone();
    }
    setMainScene(roles.main);
}

const HoConfiguration* HoContent::gameConfig() {
    return engine ? engine->gameConfig : nullptr;
}

void HoContent::pointerPosition(float& x, float& y) {
    x = pointerX;
    y = pointerY;
}

void HoContent::loadItemResources(HoInventoryItem* item) {
    (void)item;
}

void HoContent::unloadItemResources(HoInventoryItem* item) {
    (void)item;
}

bool HoContent::hoItemTextPosition(const HoSceneHOItem* item, float& x, float& y) {
    x = item ? item->x : 0;
    y = item ? item->y : 0;
    return item != nullptr;
}

bool HoContent::isHoItemComplete(const HoSceneHOItem* item) {
    return item && item->isComplete();
}

bool HoContent::hoItemHasTarget(const HoSceneHOItem* item) {
    return item && item->hasTarget;
}

bool HoContent::isHoItemListed(const HoScene* scene, const HoSceneHOItem* item) {
    const auto* search = dynamic_cast<const HoSceneHo*>(scene);
    if (!search || !item)
        return false;
    for (const auto& listed : search->itemList())
        if (listed.get() == item)
            return true;
    return false;
}

bool HoContent::isHoItemPickable(const HoSceneHOItem* item) {
    return item && item->enabled;
}

int32_t HoContent::noteHoItemFound(HoSceneHOItem* item) {
    return item ? ++item->pickedCount : 0;
}
