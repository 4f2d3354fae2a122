#pragma once

#include "Core/Base/EArray.h"
#include "Core/Base/EPropertiesArray.h"
#include "Core/Base/EValue.h"

#include <cstdint>
#include <vector>

class ESceneElement;
class HoContent;

// One inventory item of a content set: what the player can hold, with its counters and its
// place in the bar. The content set owns its items (made by the list loader, deleted with the
// set); scripts name them "^key". Counters live in script-visible number cells and are read as
// rounded(v), halves away from zero.
//
// Counters: total_count is how many exist, max_count how many are still to be used, count how
// many the player holds (never above max_count); picked is 1 while the item is in the bar and
// used 1 once every instance has been used (the item never returns to the bar).
class HoInventoryItem {
public:
    // Kinds by the list line that made the item.
    enum Kind : int32_t { kPlain = 0, kAparatus = 1, kPieces = 2, kPlus = 3, kGroup = 4 };
    static constexpr int kPartCount = 16;

    HoInventoryItem(HoContent* content, const char* name, int32_t kind);
    virtual ~HoInventoryItem() = default;
    HoInventoryItem(const HoInventoryItem&) = delete;
    HoInventoryItem& operator=(const HoInventoryItem&) = delete;

    // The cell of a script member ("name", "picked", "used", "count", "max_count",
    // "total_count", "index", "x", "y", "on_hover", "on_hovering", "on_mouse_out",
    // "hover_pointer") by interned name; null for any other name.
    virtual EValue* getMember(const char* internedName);
    // The player gains amount (clamped to 0..max_count); part 1..16 of a multi item is marked
    // picked. Joins the bar and calls "on_picked_inventory_item".
    virtual void pick(int32_t amount, int32_t part);
    // The player holds none any more but the item is not used up: it leaves the bar.
    virtual void onEmptied();
    // The last instance has been used: used, out of the bar, "on_use_inventory".
    virtual void onUsedUp();
    // One "use" of amount (at most what is held): count and max_count fall, then the item is
    // used up or emptied when they reach 0.
    void use(int32_t amount);

    bool isPicked() const;
    bool isUsed() const;
    int32_t getCount() const;
    int32_t getTotalCount() const;
    int32_t getMaxCount() const;

    HoContent* content = nullptr; // the owner
    int32_t kind = kPlain;
    const char* name = nullptr; // interned
    EValue nameValue;
    EValue indexValue; // the animated bar position
    float position = -1;
    int32_t slot = -1; // -1 while not in the bar
    EValue xValue, yValue;
    bool hovered = false;
    bool relayout = false;
    bool placeDirectly = false;
    bool multi = false;
    bool partPicked[kPartCount] = {};
    EValue pickedValue, usedValue, countValue, maxCountValue, totalCountValue;
    EValue onHover, onHovering, onMouseOut, hoverPointerValue;
    EPropertiesArray properties;
    // Elements the item may be used on this tick (filled by the "on_use" declarations).
    EArray<ESceneElement*, 0> targetElements;
    // Plus items: the state numbers of their "_sNN" list lines, in file order.
    std::vector<int32_t> states;

private:
    // Out of the bar, and no longer held.
    void leaveBar();
};
