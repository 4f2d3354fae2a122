// What the content set offers the event blocks of its tasks.
#include "Core/App/HoEngine.h"
#include "Core/Text/HoLocalization.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Host/HoContentHost.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "SceneObjects/Scene/HoScene.h"

#include <algorithm>

int HoContentHost::addHintTarget(ESceneElement* element, HoInventoryItem* item) {
    return content_.hints().addHintTarget(element, item);
}

bool HoContentHost::leftButtonHeld() const {
    const HoEngine* engine = content_.engine();
    // Without an engine no button counts as held. Entry 0 stands for the left button here and in
    // the latched array.
    return engine && engine->input.buttonHeld[0];
}

bool HoContentHost::leftButtonLatched() const {
    const HoEngine* engine = content_.engine();
    return engine && engine->input.buttonLatched[0];
}

bool HoContentHost::hasLocalizedText(const char* key) const {
    const HoEngine* engine = content_.engine();
    // The tests run from left to right, so the text is looked up only once engine, localization
    // and key are all known to be present.
    return engine && engine->localization && key && engine->localization->findText(key);
}

void HoContentHost::addItemTarget(HoInventoryItem* item, ESceneElement* element) {
    // Added as unique, so naming the same element again does not pile up links.
    if (item && element)
        item->targetElements.addUnique(ESceneElementLink(element));
}

bool HoContentHost::itemHintable(HoInventoryItem* item, bool glitter) {
    if (!item)
        return false;
    if (item->kind == HoInventoryItem::kPlus) {
        // An item of this kind passes only when its "disable_scene" is a number equal to 1. The
        // lookup is told not to create, so asking leaves the item unchanged.
        const EValue* disableScene = itemMember(item, "disable_scene", false);
        if (!disableScene || disableScene->kind() != vtNumber || disableScene->number() != 1)
            return false;
    }
    // With glitter set the inventory state does not matter. Otherwise the item must be picked,
    // unused and complete: a total of 3 with a count of 2 gives false.
    return glitter || (item->isPicked() && !item->isUsed() && item->getTotalCount() == item->getCount());
}


void HoContentHost::saveChangedScenesLater() {
    content_.saveGames().saveChangedScenesLater();
}
