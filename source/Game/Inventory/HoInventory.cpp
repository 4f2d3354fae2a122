// The content set's inventory: the item lists and the bar's add and remove.
#include "Game/Inventory/HoInventory.h"

#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoResourceManager.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Game/Inventory/HoAparatusInventoryItem.h"
#include "Game/Inventory/HoGroupInventoryItem.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Game/Inventory/HoPlusInventoryItem.h"
#include "Platform/Files/KResource.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The item of its kind, as the list line asked for it.
std::unique_ptr<HoInventoryItem> makeItem(HoContent* content, const std::string& name, int32_t kind) {
    switch (kind) {
    case HoInventoryItem::kPlus:
        return std::make_unique<HoPlusInventoryItem>(content, name.c_str());
    case HoInventoryItem::kAparatus:
        return std::make_unique<HoAparatusInventoryItem>(content, name.c_str());
    case HoInventoryItem::kGroup:
        return std::make_unique<HoGroupInventoryItem>(content, name.c_str());
    // The other kinds share the base class and differ only in the kind number passed on.
    default:
        return std::make_unique<HoInventoryItem>(content, name.c_str(), kind);
    }
}

} // namespace

HoInventory::HoInventory(HoContent& content) : content_(content) {}

HoInventory::~HoInventory() = default;

// Builds one item per accepted line of inventory.cfg, in the order of the list. A line with a
// colon states its kind. Any other line becomes a plus item if a scene file lies in its folder,
// and otherwise a plain or aparatus item by the setting. Problems are reported to the author and
// skipped, so one bad line does not stop the rest.
void HoInventory::loadInventory() {
    HoEngine* engine = content_.engine();
    const bool lazy = content_.options().lazyLoad;
    const std::string base = HoInventoryItem::inventoryFolder(content_);
    HoConfiguration* list = engine->resources->getConfiguration((base + "inventory.cfg").c_str(), true);
    // The counts file is read for lazy loading alone, and both it and its entries may be missing.
    HoConfiguration* counts =
        lazy ? engine->resources->getConfiguration((base + "inventory_num.cfg").c_str(), true) : nullptr;
    for (int i = 0; list && i < list->values.count(); ++i) {
        const std::string line = list->values[i]->text();
        if (line.empty() || line[0] == ';')
            continue;
        std::unique_ptr<HoInventoryItem> item;
        if (const size_t colon = line.find(':'); colon != std::string::npos) {
            // Only exactly ":group" gives a group: "wheel:group" is one, while "wheel:" or
            // "wheel:x" gives an aparatus item named wheel.
            const bool group = line.compare(colon, std::string::npos, ":group") == 0;
            item = makeItem(&content_, line.substr(0, colon), group ? HoInventoryItem::kGroup : HoInventoryItem::kAparatus);
        } else {
            // A negative state means the line has no suffix. Otherwise its last four characters
            // are the suffix and are cut off to get the item's name.
            const int state = HoPlusInventoryItem::stateSuffix(line.c_str());
            const std::string itemName = state < 0 ? line : line.substr(0, line.size() - 4);
            // Archives first, then the folder, so packed and loose data give the same items.
            std::string sceneFile = base + itemName + "/" + itemName + ".sceneb";
            if (!KResource::exists(sceneFile))
                sceneFile.resize(sceneFile.size() - 1);
            if (KResource::exists(sceneFile)) {
                // Several lines may name the same plus item with different states. The first makes
                // the item, and later ones only add their state number to it.
                if (HoPlusInventoryItem* known = HoPlusInventoryItem::of(findItemNamed(itemName.c_str()))) {
                    if (state >= 0)
                        known->stateNumbers.push_back(state);
                    continue;
                }
                // The name is already taken by an item of another kind: the earlier line wins.
                if (findItemNamed(itemName.c_str()))
                    continue;
                // A plus item needs its close-up among the set's scenes, so it is not made without
                // one.
                if (!content_.scenes().findScene(itemName.c_str())) {
                    reportUnlistedCloseUp(itemName, sceneFile, list->values[i]->line);
                    continue;
                }
                item = makeItem(&content_, itemName, HoInventoryItem::kPlus);
                if (state >= 0)
                    HoPlusInventoryItem::of(item.get())->stateNumbers.push_back(state);
            } else {
                // Here the whole line is the name, including anything that looked like a state
                // suffix.
                const bool aparatus = engine->configInt("hud.inventory.aparatus_background", 0) == 1;
                item = makeItem(&content_, line, aparatus ? HoInventoryItem::kAparatus : HoInventoryItem::kPlain);
            }
        }
        item->listLine = list->values[i]->line;
        // Scripts reach the item through the variable "#^" plus its name. The variable is given
        // the bare pointer, which stays good after the move into the list below, since moving the
        // owner does not move the item.
        if (HoScene* game = content_.scenes().gameScene())
            game->findOrCreateVariable((std::string("#^") + item->name).c_str())
                ->value->setInventoryItem(item.get());
        if (lazy) {
            const HoConfigurationValue* count = counts ? counts->find(item->name) : nullptr;
            // An item without an entry counts as one. A count of 3 makes it a multi item with
            // total and maximum 3, while 1 leaves it single.
            const int32_t n = count ? count->integer : 1;
            item->multi = n > 1;
            item->totalCountValue.setNumber(float(n));
            item->maxCountValue.setNumber(float(n));
        }
        items_.push_back(std::move(item));
    }
    // Items written in the set's usual folder while the setting points elsewhere are never
    // loaded: every pick of them would do nothing.
    const std::string usual = std::string("data/") + (content_.folder ? content_.folder : "") + "/inventory/inventory.cfg";
    // Warns only if the configured list is missing or empty, the usual path is a different one and
    // a file really lies there.
    if ((!list || list->values.count() == 0) && usual != base + "inventory.cfg" && KResource::exists(usual)) {
        HoAuthorReport::report(usual, 0,
                               "its items are not loaded: data/game.cfg needs scenes.paths.inventory=inventory/ "
                               "(items are looked for in " + base + ")");
        // Every use of these items fails for this one reason, already told.
        if (HoConfiguration* hidden = engine->resources->getConfiguration(usual.c_str(), true)) {
            for (const HoConfigurationValue* line : hidden->values) {
                const std::string text = line->text();
                // Cuts the kind off at the colon to get the item's name. Without a colon, find
                // returns npos and substr keeps the whole text.
                HoAuthorReport::noteCause(HoAuthorReport::itemCause(text.substr(0, text.find(':'))));
            }
            engine->resources->release(hidden);
        }
    }
    // Told with the first item a scene or script of the set names: a set without items (a
    // title) needs no list.
    missingItemsCause_ = KResource::exists(base + "inventory.cfg") ? std::string()
                              : "no item of the set loads, as " + base +
                                    "inventory.cfg does not exist (the folder is scenes.paths.inventory of data/game.cfg)";
    // Released only now because the check for a misplaced list still reads its count.
    if (list)
        engine->resources->release(list);
    if (counts)
        engine->resources->release(counts);
}

// Reports the list line whose close-up is no known scene, with the exact line the scene list
// needs.
void HoInventory::reportUnlistedCloseUp(const std::string& item, const std::string& sceneFile, int line) {
    // Keeps the closing slash, so that folder plus item gives the path to list:
    // "a/lamp/lamp.scene" gives "a/lamp/" and then "a/lamp/lamp".
    const std::string folder = sceneFile.substr(0, sceneFile.rfind('/') + 1);
    HoAuthorReport::report(HoInventoryItem::inventoryFolder(content_) + "inventory.cfg", line,
                           "item " + item + " has a close-up folder, " + folder + ", which " +
                               content_.sceneListPath() + " does not list as a scene (the line " + folder + item +
                               "): the item is not loaded");
    // Every use of the item fails for this one reason, now told.
    HoAuthorReport::noteCause(HoAuthorReport::itemCause(item));
}

// Refreshes every item and then gives those without hover hooks of their own the layer's shared
// ones. A set without items leaves the bar's visible count as it was.
void HoInventory::refreshInventoryItems() {
    if (items_.empty())
        return;
    bar_.visibleItems = content_.engine()->configInt("hud.inventory.visible_items", 8);
    for (const auto& item : items_)
        item->refresh();
    HoScene* inventoryLayer = content_.scenes().layers().inventory;
    HoScriptContext* layer = inventoryLayer ? inventoryLayer->scriptContext() : nullptr;
    if (!layer)
        return;
    // Pairs each shared script function with the item field it fills, so one loop serves all three
    // hooks.
    const struct {
        const char* function;
        EValue HoInventoryItem::*member;
    } defaults[] = {{"s_inventory_item_hover", &HoInventoryItem::onHover},
                    {"s_inventory_item_hovering", &HoInventoryItem::onHovering},
                    {"s_inventory_item_mouse_out", &HoInventoryItem::onMouseOut}};
    for (const auto& row : defaults) {
        HoScriptFunction* function = layer->findOrCreateFunction(row.function);
        // An item that already has a function in the field keeps it.
        for (const auto& item : items_)
            if (!((*item).*row.member).asFunction())
                ((*item).*row.member).setFunction(function);
    }
}

// Appends the item as the last slot. The bar only borrows the pointer, as items_ owns the item.
void HoInventory::addToInventoryBar(HoInventoryItem* item) {
    EArray<HoInventoryItem*, 0>& bar = bar_.items;
    if (!item)
        return;
    // An item already in the bar, a used one and a piece are not added. The call still clears the
    // layout flags of the multi items in the bar that have a total.
    if (item->slot >= 0 || item->isUsed() || item->kind == HoInventoryItem::kPieces) {
        for (HoInventoryItem* other : bar)
            if (other->multi && other->getTotalCount() > 0)
                other->relayout = other->placeDirectly = false;
        return;
    }
    for (HoInventoryItem* other : bar) {
        other->relayout = true;
        other->placeDirectly = false;
    }
    bar.append(item);
    // Laid out below: a walk under way passes it by.
    item->barWalk = bar_.walks;
    // Taken after the append, so the fourth item gets slot 3. Slot and index in the bar must stay
    // equal, as removal uses the slot as the index.
    item->slot = bar.count() - 1;
    item->position = float(item->slot);
    item->indexValue.setNumber(item->position);
    // A single item is placed directly, a multi item only while its total is below 1.
    item->placeDirectly = item->multi ? item->getTotalCount() < 1 : true;
    // Runs once slot, position and flags are set, so the first update already sees the item's
    // place.
    item->update();
    publishBarCount();
}

// Takes the item out and closes the gap. An item not in the bar has a negative slot and is
// ignored, so removing twice does no harm.
void HoInventory::removeFromInventoryBar(HoInventoryItem* item) {
    EArray<HoInventoryItem*, 0>& bar = bar_.items;
    if (!item || item->slot < 0)
        return;
    const int32_t removed = item->slot;
    bar.removeAt(removed);
    bar_.removedSlot = removed;
    // Restores the match of slot and index: after slot 2 of five goes, the items from 3 and 4 get
    // 2 and 3.
    for (int32_t i = removed; i < bar.count(); ++i)
        bar[i]->slot = i;
    // The count is already the lower one here. With 12 items, 8 visible from slot 4, removing slot
    // 4 gives 8 + 4 > 11, so the window moves to slot 3 and ends on the last item. Removing slot 3
    // gives 11 > 11, which is false, and the window stays.
    if (bar_.visibleItems + removed > bar.count() && bar_.firstVisible > 0)
        --bar_.firstVisible;
    // Marks the item as outside the bar, which also lets it be added again.
    item->slot = -1;
    for (HoInventoryItem* other : bar) {
        other->relayout = true;
        other->placeDirectly = false;
    }
    publishBarCount();
}

// Tells scripts the bar's length. Adding and removing both end with it, and any other change to
// the list needs it too.
void HoInventory::publishBarCount() {
    if (HoScene* game = content_.scenes().gameScene())
        game->findOrCreateVariable("##inventory_items")->value->setNumber(float(bar_.items.count()));
}

// Switches both arrows off and then turns on those that apply. An arrow that stays shown therefore
// gets its hide hook and then its show hook on each call, so the order matters to the scripts.
void HoInventory::updateInventoryArrows() {
    using namespace HoSceneValues;
    const HoInterfaceBindings& ui = content_.interfaceBindings();
    ESceneElement* arrows[] = {ui.hudInventoryLeft(), ui.hudInventoryRight()};
    const char* hideHooks[] = {"hide_left_arrow", "hide_right_arrow"};
    const char* showHooks[] = {"show_left_arrow", "show_right_arrow"};
    auto call = [this](const char* hook) {
        if (HoScriptFunction* function = definedFunction(content_.scenes().gameScene(), hook))
            function->call(false, nullptr);
    };
    for (int i = 0; i < 2; ++i)
        if (arrows[i]) {
            arrows[i]->active.setNumber(0);
            call(hideHooks[i]);
        }
    const HoInventoryBar& bar = bar_;
    HoScene* main = content_.scenes().mainScene();
    // No arrow shows while the bar is still scrolling, without a main scene, or in a scene that
    // hides the hud or the inventory or is a hidden-object one.
    if (bar.scrollPosition != float(bar.firstVisible) || !main || isNonZero(cell(main, "#no_hud")) || main->isHo ||
        !main->showsInventory())
        return;
    // Left needs items before the window, right needs items after it: 12 items with 8 visible from
    // slot 4 give left only, as 8 + 4 is not below 12.
    const bool shown[] = {bar.firstVisible > 0, bar.visibleItems + bar.firstVisible < bar.items.count()};
    for (int i = 0; i < 2; ++i)
        if (shown[i] && arrows[i]) {
            arrows[i]->active.setNumber(1);
            call(showHooks[i]);
        }
}

// Each item gives up its resources before the list destroys it. Pointers to items held elsewhere
// end with this call.
void HoInventory::unloadItems() {
    for (auto& item : items_)
        item->unload();
    items_.clear();
}

// Compares addresses, not text, so the name must come from the game's name table. An equal string
// from elsewhere finds nothing; findItemNamed accepts such a one.
HoInventoryItem* HoInventory::findItem(const char* internedName) const {
    for (const auto& item : items_)
        if (item->name == internedName)
            return item.get();
    return nullptr;
}

HoInventoryItem* HoInventory::findItemNamed(const char* name) const {
    // Looks the name up without adding it. A null name or one the table does not know gives no
    // item.
    const char* interned = name ? gameNames().findName(name) : nullptr;
    return interned ? findItem(interned) : nullptr;
}

// Takes a slot of the bar, not an index into the full item list, and gives null outside the bar.
HoInventoryItem* HoInventory::inventoryItemAt(int index) const {
    const EArray<HoInventoryItem*, 0>& bar = bar_.items;
    return index >= 0 && index < bar.count() ? bar[index] : nullptr;
}

// Hooks and names share one index. A function the script has not defined yet is created, so the
// binding does not depend on the order.
void HoInventory::bindHooks(HoScriptContext& game) {
    for (int i = 0; i < kInventoryHookCount; ++i)
        hooks_[i] = game.findOrCreateFunction(kInventoryHookNames[i]);
}

// A hook that is out of range or not bound yet is passed over.
void HoInventory::callInventoryHook(int hook, const EValue* argument) {
    HoScriptFunction* function = hook >= 0 && hook < kInventoryHookCount ? hooks_[hook] : nullptr;
    if (!function)
        return;
    if (argument)
        function->callWith(argument);
    else
        function->call(false, nullptr);
}

void HoInventory::setHover(HoInventoryItem* hovered, HoInventoryItem* clickable, bool overBar) {
    bar_.hoveredItem = hovered;
    bar_.clickableItem = clickable;
    bar_.pointerOverItem = overBar;
}

// A fortieth of the distance from the present position: going from 0 to 4 gives a step of 0.1. The
// target slot drops any fraction, so 3.7 aims at slot 3.
void HoInventory::scrollTo(float position) {
    bar_.scrollStep = std::fabs(position - bar_.scrollPosition) * 0.025f;
    bar_.firstVisible = static_cast<int32_t>(position);
}

// Clears the bar's pointers to the item. It compares addresses only and never looks into the item.
// The pending reveal is dropped only on request, so an item can lose its hover and still be
// scrolled to.
void HoInventory::forgetItem(const HoInventoryItem* item, bool everywhere) {
    for (HoInventoryItem** slot : {&bar_.hoveredItem, &bar_.clickableItem})
        if (*slot == item)
            *slot = nullptr;
    if (everywhere && bar_.revealItem == item)
        bar_.revealItem = nullptr;
}
