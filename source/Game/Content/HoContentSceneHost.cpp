/*
 * Answers what scenes ask of the content set: focused text input, scene roles, hidden-object and
 * inventory items, and particle effects. Most answers are forwarded to the active scene, the
 * inventory or the item itself, and a null item yields false, null or zero rather than a crash.
 * Item names are looked up by interned pointer, so plain text is first turned into one through the
 * game's name table. Placement and drawing of an inventory item share one visibility test, which
 * keeps the two in agreement while items fly to and from the bar.
 */
#include "Core/App/HoEngine.h"
#include "Core/Base/HoNames.h"
#include "Game/Content/HoContent.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "Platform/Text/KTrueText.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

// The content set as its scenes see it; the hidden-object items are those of the hidden-object
// scenes, the inventory items those of the inventory part (Game/Inventory/HoInventory.h).

void HoContent::handleTextEvent(const KEvent& event) {
    // Without an active scene or a focused field the event is dropped.
    ESceneElement* field = activeScene_ ? activeScene_->findFocusedTextInput() : nullptr;
    if (field && field->textInput)
        field->textInput->handleEvent(event);
}

// The active scene is written together with its script cell, so scripts see the same scene as the
// engine, or none when the role was empty. The main scene goes through setMainScene, after the
// active one is back.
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
    return engine_ ? engine_->gameConfig : nullptr;
}

void HoContent::pointerPosition(float& x, float& y) {
    x = input_.pointerX();
    y = input_.pointerY();
}

void HoContent::loadItemResources(HoInventoryItem* item) {
    (void)item;
}

void HoContent::unloadItemResources(HoInventoryItem* item) {
    (void)item;
}

// x and y are written even for a null item, as 0, so the caller never reads unset values; the
// result tells whether they mean anything.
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
    // The cast gives null for a null scene as well as for one that is not a hidden-object scene;
    // both count as not listed.
    const auto* search = dynamic_cast<const HoSceneHo*>(scene);
    if (!search || !item)
        return false;
    // Compares addresses, so only the very same item object matches, not an equal one.
    for (const auto& listed : search->itemList())
        if (listed.get() == item)
            return true;
    return false;
}

bool HoContent::isHoItemPickable(const HoSceneHOItem* item) {
    return item && item->enabled;
}

int32_t HoContent::noteHoItemFound(HoSceneHOItem* item) {
    // Returns the count after raising it: an item picked 2 times before gives 3.
    return item ? ++item->pickedCount : 0;
}

// A name missing from the name table ends the search here, before the inventory is asked.
HoInventoryItem* HoContent::findInventoryItem(const char* itemName) {
    const char* interned = itemName ? gameNames().findName(itemName) : nullptr;
    return interned ? inventory_.findItem(interned) : nullptr;
}

// Passes the pointer on as it is, so the caller must have interned the name already.
HoInventoryItem* HoContent::findScriptItem(const char* internedName) {
    return inventory_.findItem(internedName);
}

const char* HoContent::itemName(HoInventoryItem* item) {
    return item ? item->name : nullptr;
}

// The item's own members win over properties of the same name. create affects only the properties:
// when it is false, an unknown name can give null.
EValue* HoContent::itemMember(HoInventoryItem* item, const char* memberName, bool create) {
    if (!item || !memberName)
        return nullptr;
    const char* interned = gameNames().intern(memberName);
    if (EValue* member = item->getMember(interned))
        return member;
    ENamedValue* property = item->properties.findOrCreate(interned, create);
    return property ? &property->value : nullptr;
}

HoInventoryItem* HoContent::inventoryItemAt(int index) {
    return inventory_.inventoryItemAt(index);
}

bool HoContent::isItemPicked(HoInventoryItem* item) {
    return item && item->isPicked();
}

bool HoContent::isItemUsed(HoInventoryItem* item) {
    return item && item->isUsed();
}

// Points into the item, so it must not be kept longer than the item lives.
const EArray<ESceneElement*, 0>* HoContent::itemTargets(HoInventoryItem* item) {
    return item ? &item->targetElements : nullptr;
}

HoParticleSystemInstance* HoContent::emitEffectByName(const char* effectName, float x, float y, bool retain) {
    ESceneElement* source = layers_.particles ? layers_.particles->findElement(effectName) : nullptr;
    if (!source)
        return nullptr;
    return particlePools()->emitEffect(source, false, layers_.hud, nullptr, x, y, -1, retain);
}

namespace {

// Drawn in the bar: not while a flight brings it back from the pointer, nor before a flight
// has landed its first one.
bool drawnInBar(const HoContent& content, const HoInventoryItem& item) {
    // An item with no flight counts as drawn even at a count of 0. In flight, a count of 0 hides
    // it, and a count of 2 shows it unless one of the running flights is bringing it back to the
    // bar.
    if (item.flightsInProgress == 0)
        return true;
    if (item.getCount() <= 0)
        return false;
    for (const HoPickingAnimation* pick : content.flights().runningPicks())
        if (pick->item == &item && pick->kind == HoPickingAnimation::kBackToBar)
            return false;
    return true;
}

} // namespace

// On false, placement is left untouched.
bool HoContent::inventoryItemPlacement(HoInventoryItem* item, InventoryItemPlacement& placement) {
    if (!item || !drawnInBar(*this, *item))
        return false;
    const KTrueText* font = engine_->getFont(engine_->configInt("hud.inventory.font", 0));
    placement.x = item->x;
    placement.y = item->y;
    placement.offsetX = item->width;
    // Half the font's height is added below the item: 40 high with a 20 high font gives 50, and 40
    // without a font.
    placement.offsetY = item->height + (font ? float(font->getHeight()) / 2 : 0);
    placement.widthScale = placement.scaleFactor = placement.scale = 1;
    return true;
}

void HoContent::drawInventoryItem(HoInventoryItem* item, float scale) {
    if (item && drawnInBar(*this, *item))
        item->render(scale);
}

void HoContent::drawInventoryItemParticles(HoInventoryItem* item) {
    // hoverParticles is null for an item without the effect, and nothing is drawn then.
    if (item && item->hoverParticles)
        item->hoverParticles->render(1, false);
}
