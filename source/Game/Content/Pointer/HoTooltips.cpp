/*
 * Counts ticks for two independent tooltips and turns those counts into an alpha and a number of
 * visible characters. The pointer tooltip moves from show to hide to a fade, while the item
 * tooltip is a plain countdown; step advances both. The two formulas at the end take their ticks
 * as arguments and keep no state.
 */
#include "Game/Content/Pointer/HoTooltips.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Text/EUtf8.h"
#include "Game/Inventory/HoInventoryItem.h"

#include <algorithm>
#include <cmath>

namespace {

size_t codePointCount(const std::string& text) {
    size_t count = 0;
    for (const char* at = text.c_str(); *at; ++count)
        decodeUtf8(at);
    return count;
}

} // namespace

void HoTooltips::show(std::string text) {
    typingTicks_ = fadeTicks_ = 0;
    text_ = std::move(text);
    showing_ = true;
}

void HoTooltips::hide() {
    if (!showing_)
        return;
    showing_ = false;
    fadeTicks_ = kFadeTicks;
}

void HoTooltips::reset() {
    showing_ = false;
    text_.clear();
    typingTicks_ = fadeTicks_ = 0;
}

void HoTooltips::showItemTooltip(const HoInventoryItem* item) {
    itemName_ = item ? item->name : nullptr;
    // The configured time becomes ticks at 100 to the second, so the default of 2 gives 200. A
    // null item starts the countdown too.
    itemTimer_ = engine_.configFloat("item_tooltip.plane.show_time", 2) * 100;
    itemTicks_ = 0;
}

void HoTooltips::step() {
    ++typingTicks_;
    ++itemTicks_;
    if (fadeTicks_ > 0)
        --fadeTicks_;
    if (itemTimer_ > 0)
        itemTimer_ = std::max(itemTimer_ - 1, 0.0f);
}

float HoTooltips::tooltipAlpha(int32_t typingTicks, float fadeTicks) {
    if (fadeTicks >= kFadeTicks)
        return 1;
    // Typing and fading multiply: 10 typing ticks without a fade give 0.4, and a full text with 10
    // fade ticks left gives 0.4 as well.
    return std::min(0.04f * float(typingTicks), 1.0f) * (fadeTicks > 0 ? 0.04f * fadeTicks : 1.0f);
}

int HoTooltips::typedCharacters(const std::string& text, float ticks, float alpha, int kind) const {
    const float speed = engine_.configFloat("tooltip_typing_speed", 1);
    // Short texts take as long as ten characters.
    const float length = float(std::max<size_t>(codePointCount(text), 10));
    // At speed 1 and alpha 1 a text of 20 characters shows about half after 25 ticks and all after
    // 50.
    if (kind == 1)
        return int(std::floor(ticks * alpha * length * speed * 0.02f));
    if (kind == 0)
        return int(std::floor(length * ticks * speed * 0.02f));
    return 1000000;
}
