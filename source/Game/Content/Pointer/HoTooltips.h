#pragma once

#include <cstdint>
#include <string>

class HoEngine;
class HoInventoryItem;

// The two tooltips of a content set: the pointer's, naming what lies under it, and the item's,
// naming an item just picked for game.cfg's "item_tooltip.plane.show_time" seconds. Both type
// their text in and fade out; their drawing is the set's. The engine is borrowed.
class HoTooltips {
public:
    explicit HoTooltips(const HoEngine& engine) : engine_(engine) {}

    // A non-empty text other than the shown one (or any while none shows) starts typing anew.
    bool startsAnew(const std::string& text) const { return !text.empty() && (text != text_ || !showing_); }
    void show(std::string text);
    // The shown tooltip starts its fade.
    void hide();
    // Forgets the pointer tooltip at once, without a fade.
    void reset();
    bool showing() const { return showing_; }
    // Shown or still fading out.
    bool visible() const { return showing_ || fadeTicks_ > 0; }
    const std::string& text() const { return text_; }
    // Ticks since the text changed, and fade ticks left.
    int32_t typingTicks() const { return typingTicks_; }
    int32_t fadeTicks() const { return fadeTicks_; }

    void showItemTooltip(const HoInventoryItem* item);
    void endItemTooltip() { itemTimer_ = 0; }
    // Ticks the item tooltip has left, and ticks since it started.
    float itemTimer() const { return itemTimer_; }
    int32_t itemTicks() const { return itemTicks_; }
    // The interned item name; null for none.
    const char* itemName() const { return itemName_; }

    // Once a tick: typing and fading go on.
    void step();

    // A tooltip's alpha: typed in over 25 ticks, faded out over the last 25 fade ticks.
    static float tooltipAlpha(int32_t typingTicks, float fadeTicks);
    // How many characters a tooltip of kind shows after ticks (texts under ten characters
    // type at the pace of ten; kinds other than 0 and 1 show the whole text).
    int typedCharacters(const std::string& text, float ticks, float alpha, int kind) const;
    static constexpr int32_t kFadeTicks = 25;

private:
    const HoEngine& engine_;
    bool showing_ = false;
    std::string text_;
    int32_t typingTicks_ = 0;
    int32_t fadeTicks_ = 0;
    float itemTimer_ = 0;
    int32_t itemTicks_ = 0;
    const char* itemName_ = nullptr;
};
