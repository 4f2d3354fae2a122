#include "Game/Inventory/HoInventoryItem.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/ENumbers.h"
#include "Core/Base/HoNames.h"
#include "Game/Content/HoContent.h"
#include "Script/HoScriptFunction.h"

#include <algorithm>

namespace {

int32_t rounded(const EValue& value) {
    return roundToInt(value.number());
}

// Game-scene hooks of the bar, by their place in kInventoryHookNames.
constexpr int kOnPickedInventoryItem = 3;
constexpr int kOnUseInventory = 5;

void callHook(HoContent* content, int hook, float argument) {
    if (HoScriptFunction* function = content ? content->inventoryHooks[hook] : nullptr) {
        EValue value;
        value.setNumber(argument);
        function->callWith(&value);
    }
}

} // namespace

HoInventoryItem::HoInventoryItem(HoContent* owner, const char* itemName, int32_t itemKind)
    : content(owner), kind(itemKind), name(gameNames().intern(itemName ? itemName : "")) {
    nameValue.setText(name);
    indexValue.setNumber(-1);
    for (EValue* cell : {&xValue, &yValue, &pickedValue, &usedValue, &countValue, &maxCountValue, &totalCountValue})
        cell->setNumber(0);
    const HoEngine* engine = owner ? owner->engine : nullptr;
    hoverPointerValue.setNumber(float(engine ? engine->configInt("hud.inventory.item.hover_pointer", 4) : 4));
}

EValue* HoInventoryItem::getMember(const char* internedName) {
    if (!internedName)
        return nullptr;
    const struct {
        const char* member;
        EValue HoInventoryItem::*cell;
    } members[] = {
        {"name", &HoInventoryItem::nameValue},           {"picked", &HoInventoryItem::pickedValue},
        {"used", &HoInventoryItem::usedValue},           {"count", &HoInventoryItem::countValue},
        {"max_count", &HoInventoryItem::maxCountValue},  {"total_count", &HoInventoryItem::totalCountValue},
        {"index", &HoInventoryItem::indexValue},         {"x", &HoInventoryItem::xValue},
        {"y", &HoInventoryItem::yValue},                 {"on_hovering", &HoInventoryItem::onHovering},
        {"on_hover", &HoInventoryItem::onHover},         {"on_mouse_out", &HoInventoryItem::onMouseOut},
        {"hover_pointer", &HoInventoryItem::hoverPointerValue},
    };
    for (const auto& row : members)
        if (gameNames().findName(row.member) == internedName)
            return &(this->*row.cell);
    return nullptr;
}

bool HoInventoryItem::isPicked() const {
    return pickedValue.number() != 0;
}

bool HoInventoryItem::isUsed() const {
    return usedValue.number() != 0;
}

int32_t HoInventoryItem::getCount() const {
    return rounded(countValue);
}

int32_t HoInventoryItem::getTotalCount() const {
    return rounded(totalCountValue);
}

int32_t HoInventoryItem::getMaxCount() const {
    return rounded(maxCountValue);
}

void HoInventoryItem::pick(int32_t amount, int32_t part) {
    if (getTotalCount() < 1) {
        totalCountValue.setNumber(1);
        maxCountValue.setNumber(1);
    }
    relayout = true;
    pickedValue.setNumber(1);
    const int32_t max = getMaxCount();
    countValue.setNumber(float(std::max(0, std::min(getCount() + amount, max))));
    if (multi) {
        if (part >= 1 && part <= kPartCount)
            partPicked[part - 1] = true;
        if (getCount() == max)
            std::fill(std::begin(partPicked), std::end(partPicked), true);
    }
    if (!content)
        return;
    content->addToInventoryBar(this);
    callHook(content, kOnPickedInventoryItem, position - content->inventoryBar.scrollPosition);
}

void HoInventoryItem::leaveBar() {
    content->removeFromInventoryBar(this);
    if (content->inputRecord()->heldItem == this)
        content->deselectInventoryItem();
}

void HoInventoryItem::onEmptied() {
    pickedValue.setNumber(0);
    if (content)
        leaveBar();
}

void HoInventoryItem::onUsedUp() {
    usedValue.setNumber(1);
    if (!content)
        return;
    leaveBar();
    callHook(content, kOnUseInventory, float(content->inventoryBar.items.count()));
}

void HoInventoryItem::use(int32_t amount) {
    amount = std::min(amount, getCount());
    countValue.setNumber(float(getCount() - amount));
    maxCountValue.setNumber(float(getMaxCount() - amount));
    if (getMaxCount() == 0)
        onUsedUp();
    else if (getCount() == 0)
        onEmptied();
}
