// The content set's inventory: the item lists and the bar's add and remove.
#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/HoNames.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoResourceManager.h"
#include "Game/Content/HoSceneValues.h"
#include "Game/Inventory/HoAparatusInventoryItem.h"
#include "Game/Inventory/HoGroupInventoryItem.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Game/Inventory/HoPlusInventoryItem.h"
#include "Platform/Files/KResource.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cstring>
#include <string>

namespace {

// The item of its kind, as the list line asked for it.
std::unique_ptr<HoInventoryItem> makeItem(HoContent* content, const std::string& name, int32_t kind) {
    // The three subclasses are built without a kind argument; any other number goes to the plain
    // class, which receives it as given.
    switch (kind) {
    case HoInventoryItem::kPlus:
        return std::make_unique<HoPlusInventoryItem>(content, name.c_str());
    case HoInventoryItem::kAparatus:
        return std::make_unique<HoAparatusInventoryItem>(content, name.c_str());
    case HoInventoryItem::kGroup:
        return std::make_unique<HoGroupInventoryItem>(content, name.c_str());
    default:
        return std::make_unique<HoInventoryItem>(content, name.c_str(), kind);
    }
}

} // namespace

// Builds the items from "inventory.cfg", one line at a time in list order. A line is "name:group",
// "name:" with other text, or a bare name that may end in a state suffix; for bare names the
// presence of a scene file decides the class. Both configurations may be absent: without the list
// nothing is created, without the counts each item counts as single.
void HoContent::loadInventory() {
    const std::string base = HoInventoryItem::inventoryFolder(*this);
    HoConfiguration* list = engine->resources->getConfiguration((base + "inventory.cfg").c_str(), true);
    HoConfiguration* counts =
        options_.lazyLoad ? engine->resources->getConfiguration((base + "inventory_num.cfg").c_str(), true) : nullptr;
    for (int i = 0; list && i < list->values.count(); ++i) {
        const std::string line = list->values[i]->text();
        if (line.empty() || line[0] == ';')
            continue;
        std::unique_ptr<HoInventoryItem> item;
        if (const size_t colon = line.find(':'); colon != std::string::npos) {
            // "lamp:group" makes a group item "lamp"; any other text after the first colon makes
            // an aparatus item.
            const bool group = line.compare(colon, std::string::npos, ":group") == 0;
            item = makeItem(this, line.substr(0, colon), group ? HoInventoryItem::kGroup : HoInventoryItem::kAparatus);
        } else {
            // A negative number means no suffix. Otherwise the suffix takes the last four
            // characters, so a ten-character line leaves a six-character item name.
            const int state = HoPlusInventoryItem::stateSuffix(line.c_str());
            const std::string itemName = state < 0 ? line : line.substr(0, line.size() - 4);
            // Archives first, then the folder, so packed and loose data give the same items.
            std::string sceneFile = base + itemName + "/" + itemName + ".sceneb";
            // Dropping the last character turns ".sceneb" into ".scene", the second form looked
            // for.
            if (!KResource::exists(sceneFile))
                sceneFile.resize(sceneFile.size() - 1);
            if (KResource::exists(sceneFile)) {
                // Several lines with different suffixes describe one item: the first creates it,
                // later ones only add their state number, in list order.
                if (HoPlusInventoryItem* known = HoPlusInventoryItem::of(findInventoryItem(itemName.c_str()))) {
                    if (state >= 0)
                        known->stateNumbers.push_back(state);
                    continue;
                }
                // Skipped when an item of another kind already has the name, or when no scene of
                // that name can be found to back the item.
                if (findInventoryItem(itemName.c_str()) || !findScene(itemName.c_str()))
                    continue;
                item = makeItem(this, itemName, HoInventoryItem::kPlus);
                if (state >= 0)
                    HoPlusInventoryItem::of(item.get())->stateNumbers.push_back(state);
            } else {
                const bool aparatus = engine->configInt("hud.inventory.aparatus_background", 0) == 1;
                // Uses the whole line and not itemName: without a scene file the ending is simply
                // part of the item's name.
                item = makeItem(this, line, aparatus ? HoInventoryItem::kAparatus : HoInventoryItem::kPlain);
            }
        }
        // Scripts reach the item through the variable "#^" plus its name. The raw pointer stays
        // valid after the move below, which hands over ownership without moving the item.
        if (gameScene_)
            gameScene_->findOrCreateVariable((std::string("#^") + item->name).c_str())
                ->value->setInventoryItem(item.get());
        if (options_.lazyLoad) {
            // An item missing from the counts gets 1 and is not multi; a count of 3 makes it multi
            // with total and maximum both 3.
            const HoConfigurationValue* count = counts ? counts->find(item->name) : nullptr;
            const int32_t n = count ? count->integer : 1;
            item->multi = n > 1;
            item->totalCountValue.setNumber(float(n));
            item->maxCountValue.setNumber(float(n));
        }
        inventoryItems_.push_back(std::move(item));
    }
    // Items written in the set's usual folder while the setting points elsewhere are never
    // loaded: every pick of them would do nothing.
    const std::string usual = std::string("data/") + (folder ? folder : "") + "/inventory/inventory.cfg";
    if ((!list || list->values.count() == 0) && usual != base + "inventory.cfg" && KResource::exists(usual))
        HoAuthorReport::report(usual, 0,
                               "its items are not loaded: data/game.cfg needs scenes.paths.inventory=inventory/ "
                               "(items are looked for in " + base + ")");
    if (list)
        engine->resources->release(list);
    if (counts)
        engine->resources->release(counts);
}

void HoContent::refreshInventoryItems() {
    if (inventoryItems_.empty())
        return;
    inventoryBar.visibleItems = engine->configInt("hud.inventory.visible_items", 8);
    // This runs before the default hooks are filled in, so a function an item has after its
    // refresh is kept.
    for (const auto& item : inventoryItems_)
        item->refresh();
    HoScriptContext* layer = layers_.inventory ? layers_.inventory->scriptContext() : nullptr;
    if (!layer)
        return;
    const struct {
        const char* function;
        EValue HoInventoryItem::*member;
    } defaults[] = {{"s_inventory_item_hover", &HoInventoryItem::onHover},
                    {"s_inventory_item_hovering", &HoInventoryItem::onHovering},
                    {"s_inventory_item_mouse_out", &HoInventoryItem::onMouseOut}};
    for (const auto& row : defaults) {
        // Items without a hook of their own share one function per row, taken from the inventory
        // layer's script.
        HoScriptFunction* function = layer->findOrCreateFunction(row.function);
        for (const auto& item : inventoryItems_)
            if (!((*item).*row.member).asFunction())
                ((*item).*row.member).setFunction(function);
    }
}

// Puts an item at the end of the bar and gives it its slot. The slot doubles as the membership
// mark: it is the index in the bar, or negative when the item is not there.
void HoContent::addToInventoryBar(HoInventoryItem* item) {
    EArray<HoInventoryItem*, 0>& bar = inventoryBar.items;
    if (!item)
        return;
    // Nothing is appended for an item that is already on the bar, used, or of the pieces kind.
    // Only the bar's multi items with a count are touched: both of their layout flags are cleared.
    if (item->slot >= 0 || item->isUsed() || item->kind == HoInventoryItem::kPieces) {
        for (HoInventoryItem* other : bar)
            if (other->multi && other->getTotalCount() > 0)
                other->relayout = other->placeDirectly = false;
        return;
    }
    // Done before the append, so the new item is not flagged for a relayout together with its
    // neighbours.
    for (HoInventoryItem* other : bar) {
        other->relayout = true;
        other->placeDirectly = false;
    }
    bar.append(item);
    item->slot = bar.count() - 1;
    item->position = float(item->slot);
    item->indexValue.setNumber(item->position);
    // A single item is placed directly; a multi item only while its total count is below 1.
    item->placeDirectly = item->multi ? item->getTotalCount() < 1 : true;
    item->update();
    publishBarCount();
}

void HoContent::removeFromInventoryBar(HoInventoryItem* item) {
    EArray<HoInventoryItem*, 0>& bar = inventoryBar.items;
    if (!item || item->slot < 0)
        return;
    // Kept in a local because the item's own slot is reset further down, while the bar still needs
    // the old number.
    const int32_t removed = item->slot;
    bar.removeAt(removed);
    inventoryBar.removedSlot = removed;
    // Keeps slot equal to index: after removing slot 1 of four items, the former slots 2 and 3
    // become 1 and 2.
    for (int32_t i = removed; i < bar.count(); ++i)
        bar[i]->slot = i;
    // The count is already the reduced one. With 8 visible, first visible 2 and ten items,
    // removing slot 5 compares 13 with 9 and moves the window back to 1, so the gap at the end is
    // filled from the left.
    if (inventoryBar.visibleItems + removed > bar.count() && inventoryBar.firstVisible > 0)
        --inventoryBar.firstVisible;
    item->slot = -1;
    for (HoInventoryItem* other : bar) {
        other->relayout = true;
        other->placeDirectly = false;
    }
    publishBarCount();
}

// Mirrors the bar's length into a script variable; add and remove call it last, once the bar and
// its slots agree.
void HoContent::publishBarCount() {
    if (gameScene_)
        gameScene_->findOrCreateVariable("##inventory_items")->value->setNumber(float(inventoryBar.items.count()));
}

void HoContent::updateInventoryArrows() {
    using namespace HoSceneValues;
    ESceneElement* arrows[] = {interfaceBindings.hudInventoryLeft, interfaceBindings.hudInventoryRight};
    const char* hideHooks[] = {"hide_left_arrow", "hide_right_arrow"};
    const char* showHooks[] = {"show_left_arrow", "show_right_arrow"};
    // A hook the game scene does not define is skipped, so each of the four is optional.
    auto call = [this](const char* hook) {
        if (HoScriptFunction* function = definedFunction(gameScene_, hook))
            function->call(false, nullptr);
    };
    for (int i = 0; i < 2; ++i)
        if (arrows[i]) {
            // Both arrows go off first and come back below if needed, so an arrow that stays
            // visible gets its hide hook and then its show hook on each call.
            arrows[i]->active.setNumber(0);
            call(hideHooks[i]);
        }
    const HoInventoryBar& bar = inventoryBar;
    // While the bar is still scrolling towards its first visible slot the arrows stay off, as they
    // do without a main scene, with "#no_hud" set, or in a scene that is a hidden-object one or
    // does not show the inventory.
    if (bar.scrollPosition != float(bar.firstVisible) || !mainScene_ || isNonZero(cell(mainScene_, "#no_hud")) ||
        mainScene_->isHo || !mainScene_->showsInventory())
        return;
    // With 8 visible, first visible 2 and 11 items both show: 2 is above 0, and 10 is below 11.
    const bool shown[] = {bar.firstVisible > 0, bar.visibleItems + bar.firstVisible < bar.items.count()};
    for (int i = 0; i < 2; ++i)
        if (shown[i] && arrows[i]) {
            arrows[i]->active.setNumber(1);
            call(showHooks[i]);
        }
}

// Names are compared as interned pointers, so plain text has to be translated first; a name the
// table does not hold cannot match an item.
HoInventoryItem* HoContent::findInventoryItem(const char* itemName) {
    const char* interned = itemName ? gameNames().findName(itemName) : nullptr;
    return interned ? findScriptItem(interned) : nullptr;
}

HoInventoryItem* HoContent::findScriptItem(const char* internedName) {
    // Compares addresses, not characters: the same text from another buffer finds nothing, so
    // callers must pass the interned pointer.
    for (const auto& item : inventoryItems_)
        if (item->name == internedName)
            return item.get();
    return nullptr;
}

const char* HoContent::itemName(HoInventoryItem* item) {
    return item ? item->name : nullptr;
}

EValue* HoContent::itemMember(HoInventoryItem* item, const char* memberName, bool create) {
    if (!item || !memberName)
        return nullptr;
    const char* interned = gameNames().intern(memberName);
    // Built-in members come before the item's free properties, so a property cannot hide a member
    // of the same name. With create false an unknown name gives null.
    if (EValue* member = item->getMember(interned))
        return member;
    ENamedValue* property = item->properties.findOrCreate(interned, create);
    return property ? &property->value : nullptr;
}

HoInventoryItem* HoContent::inventoryItemAt(int index) {
    const EArray<HoInventoryItem*, 0>& bar = inventoryBar.items;
    return index >= 0 && index < bar.count() ? bar[index] : nullptr;
}

bool HoContent::isItemPicked(HoInventoryItem* item) {
    return item && item->isPicked();
}

bool HoContent::isItemUsed(HoInventoryItem* item) {
    return item && item->isUsed();
}

const EArray<ESceneElement*, 0>* HoContent::itemTargets(HoInventoryItem* item) {
    // Points at the item's own list, not at a copy, so it must not be used after the item is gone.
    return item ? &item->targetElements : nullptr;
}

HoParticleSystemInstance* HoContent::emitEffectByName(const char* effectName, float x, float y, bool retain) {
    // The named element of the particles layer serves as the pattern for the effect; without that
    // layer or element nothing is emitted and the caller gets null.
    ESceneElement* source = layers_.particles ? layers_.particles->findElement(effectName) : nullptr;
    if (!source)
        return nullptr;
    return particlePools()->emitEffect(source, false, layers_.hud, nullptr, x, y, -1, retain);
}

