// What the content set offers the event blocks of its tasks.
#include "Core/App/HoEngine.h"
#include "Core/Text/HoLocalization.h"
#include "Game/Content/HoContent.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "SceneObjects/Scene/HoScene.h"

#include <algorithm>

bool HoContent::leftButtonHeld() const {
    return engine_ && engine_->input.buttonHeld[0];
}

bool HoContent::leftButtonLatched() const {
    return engine_ && engine_->input.buttonLatched[0];
}

bool HoContent::hasLocalizedText(const char* key) const {
    return engine_ && engine_->localization && key && engine_->localization->findText(key);
}

// Adding the same element twice leaves one entry, so a caller may repeat this freely.
void HoContent::addItemTarget(HoInventoryItem* item, ESceneElement* element) {
    if (item && element)
        item->targetElements.addUnique(element);
}

bool HoContent::itemHintable(HoInventoryItem* item, bool glitter) {
    if (!item)
        return false;
    // A kPlus item needs "disable_scene" to be the number 1; a missing member or another kind of
    // value rules it out, even with glitter.
    if (item->kind == HoInventoryItem::kPlus) {
        const EValue* disableScene = itemMember(item, "disable_scene", false);
        if (!disableScene || disableScene->kind() != vtNumber || disableScene->number() != 1)
            return false;
    }
    // Glitter skips these tests. Otherwise both counts must match: a total of 3 with a count of 2
    // gives false.
    return glitter || (item->isPicked() && !item->isUsed() && item->getTotalCount() == item->getCount());
}

