#pragma once

#include "Game/Content/HoInterfaceBindings.h"
#include "Game/Inventory/HoInventoryBar.h"
#include "SceneObjects/Element/ESceneElementDrawHook.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ESceneElement;
class EValue;
class HoContent;
class HoInventoryItem;
class HoScriptContext;
class HoScriptFunction;

// The inventory of a content set: its items (owned, in list order), the bar that shows the
// picked ones (slots, scroll, slide in and out, hover) and the game scene's inventory hooks.
// The set that owns the part outlives it and gives it the scenes, the interface and the pointer.
class HoInventory {
public:
    explicit HoInventory(HoContent& content);
    ~HoInventory();
    HoInventory(const HoInventory&) = delete;
    HoInventory& operator=(const HoInventory&) = delete;

    // --- Items ---
    // Reads "data/<folder>/<inventory>inventory.cfg" (and its counts under lazy loading) into
    // items, each bound to the game variable "#^<name>".
    void loadInventory();
    // Why no item loads (the list file is missing, so is perhaps the folder); empty when the
    // list was read.
    const std::string& missingItemsCause() const { return missingItemsCause_; }
    // The bar's visible slots from game.cfg once the items are loaded.
    void refreshInventoryItems();
    // Every item of the set, in list order.
    const std::vector<std::unique_ptr<HoInventoryItem>>& inventoryItems() const { return items_; }
    // Items hold figures and resources of scenes: they let go before the scenes go.
    void unloadItems();
    // The item of that interned name; null when none.
    HoInventoryItem* findItem(const char* internedName) const;
    // The item of that name (looked up without interning); null when none.
    HoInventoryItem* findItemNamed(const char* name) const;
    // The item in that slot of the bar; null outside the bar.
    HoInventoryItem* inventoryItemAt(int index) const;
    // The game-scene functions the hooks call (HoInventoryHook), made when missing.
    void bindHooks(HoScriptContext& game);
    // The game-scene hook with one argument or none; nothing when the data does not define it.
    void callInventoryHook(int hook, const EValue* argument);

    // --- The bar ---
    const HoInventoryBar& bar() const { return bar_; }
    // Puts the item at the end of the bar (nothing for a used item or one already there).
    void addToInventoryBar(HoInventoryItem* item);
    // Takes the item out of the bar, keeping the others' order.
    void removeFromInventoryBar(HoInventoryItem* item);
    // The bar shows: it slides in or is open, or the override cell keeps it shown.
    bool barShown() const;
    // The pointer is on the background of the shown bar.
    bool pointerOnShownBar() const;
    // The pointer lies in the zone that slides the bar in or keeps it in.
    bool isPointerInInventoryZone() const;
    // How far the bar now lies below its place when in (while it slides); 0 without a bar.
    float barDrop() const;
    // The hud's "inventory_background" draws the bar in its place.
    void attachDrawHook(ESceneElement& background);

    // --- Each tick ---
    // The bar slides in while the pointer is near it and out once it has left for a while;
    // the items' targets of the last tick are forgotten.
    void updateInventorySlide();
    // The pointer over the shown bar hovers an item; a click takes the picked one onto the
    // pointer (or puts the held one down). Then the scroll arrows' clicks.
    void handleBarInput();
    void handleScrollArrows();
    // The scroll arrows: hidden every tick, shown when the settled bar can scroll their way.
    void updateInventoryArrows();
    // After the scenes: the scroll toward firstVisible (revealing a newly picked item), the bar
    // items' updates and the "inventory_scene" layer.
    void scrollInventory();
    // Picked items fade in, the others out.
    void fadeInventoryItems();
    // At a scene switch: the hud's elements follow the new main scene's kind and the bar is
    // put at once on its open or closed frame.
    void resetInventoryBar();

    // --- What others change ---
    // No item is hovered (the start of each tick's input).
    void clearHover() { setHover(nullptr, nullptr); }
    // The hovered item and the one a click would take (null when none); overBar: the pointer
    // is over the hovered slot of the bar (its neighbours make way).
    void setHover(HoInventoryItem* hovered, HoInventoryItem* clickable, bool overBar = false);
    // The next scroll step brings the item into view.
    void reveal(HoInventoryItem* item) { bar_.revealItem = item; }
    // The bar stays open that many ticks.
    void keepOpen(int32_t steps) { bar_.keepOpenSteps = steps; }
    // The scripts' slide state (0 closed, 1 sliding in, 2 open, 3 sliding out).
    void setSlideState(int32_t state) { bar_.slideState = state; }
    // Scrolls to that first visible slot at a pace by distance.
    void scrollTo(float position);
    // The bar is drawn from that slot at once.
    void setScrollPosition(float position) { bar_.scrollPosition = position; }
    // The slide after a removal has ended.
    void forgetRemovedSlot() { bar_.removedSlot = -1; }
    // An item that goes is no longer hovered (nor revealed, when everywhere).
    void forgetItem(const HoInventoryItem* item, bool everywhere);

private:
    // An item's close-up folder (sceneFile its scene file) that the set does not list as a scene,
    // told at the item's line; the item's uses are not told again.
    void reportUnlistedCloseUp(const std::string& item, const std::string& sceneFile, int line);
    void animateInventoryBar(int32_t fromFrame, int32_t toFrame);
    // "##inventory_items": the number of items in the bar.
    void publishBarCount();

    struct DrawHook : ESceneElementDrawHook {
        bool beforeDraw(ESceneElement& element, float alpha) override;
    };

    HoContent& content_;
    std::string missingItemsCause_;
    std::vector<std::unique_ptr<HoInventoryItem>> items_;
    HoInventoryBar bar_;
    HoScriptFunction* hooks_[kInventoryHookCount] = {};
    DrawHook drawHook_;
};
