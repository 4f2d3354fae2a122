#include "Core/App/HoEngine.h"
#include "Game/Content/HoContent.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

// The content set as its scenes see it. Hidden-object items join as the game flow builds them;
// until then a set has none (inventory items: Game/Inventory/HoContentInventory.cpp).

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
    (void)item;
    x = y = 0;
    return false;
}
