// The inventory bar as a scene draws it: the items, their counters, the picking animations.
#include "SceneObjects/Scene/HoScene.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Text/HoTextDrawing.h"
#include "Platform/Text/KTrueText.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"
#include "Script/HoScriptHost.h"

namespace {

// Draws the inventory in the form the host's current scene calls for: an item list for an isHo
// scene, a strip for an isIho scene, and otherwise the bar with its counters. The bar is built in
// layers, with particles first, then icons and counters, then the picking animations. Counter
// values are read from the items' script members at each draw, so nothing is cached here.
float itemNumber(HoScriptHost* script, HoInventoryItem* item, const char* member) {
    EValue* cell = script ? script->itemMember(item, gameNames().intern(member), false) : nullptr;
    return EValue::readNumber(cell);
}

} // namespace

// Works on the rounded total, so 1.4 counts as 1 and shows nothing, while 2 shows a counter if the
// item's scale is above zero.
bool HoScene::showsInventoryCounter(float totalCount, float widthScale, float scaleFactor) {
    return roundToInt(totalCount) > 1 && widthScale * scaleFactor > 0;
}

// Rounding to integers first keeps decimals out of the text: 2.0 and 5.0 give "2/5".
std::string HoScene::inventoryCounterText(float count, float maxCount) {
    return std::to_string(roundToInt(count)) + "/" + std::to_string(roundToInt(maxCount));
}

void HoScene::drawInventory() {
    HoEngine* engine = HoEngine::instance();
    if (engine)
        engine->flushBatch();
    if (!host_)
        return;
    // The isHo branch returns without rendering the picking animations, unlike the other two.
    if (HoScene* main = host_->currentScene()) {
        if (main->isHo) {
            main->drawItemList();
            return;
        }
        if (main->isIho) {
            main->drawItemStrip();
            host_->renderPickAnimations();
            return;
        }
    }
    KTrueText* font = engine ? engine->getFont(engine->configInt("hud.inventory.font", 0)) : nullptr;
    for (int i = 0; HoInventoryItem* item = host_->inventoryItemAt(i); ++i)
        host_->drawInventoryItemParticles(item);
    // Particles of all items go out before the first icon, so a later item's particles cannot
    // cover an earlier icon.
    if (engine)
        engine->flushBatch();
    const float upscale = engine ? engine->configFloat("hud.inventory.upscale_size", 0.3f) : 0.3f;
    const float counterX = engine ? engine->configFloat("hud.inventory.num.counter.x", 0) : 0;
    const float counterY = engine ? engine->configFloat("hud.inventory.num.counter.y", 0) : 0;
    HoSceneInputRecord* input = host_->inputRecord();
    HoScriptHost* script = host_->scriptHost();
    for (int i = 0; HoInventoryItem* item = host_->inventoryItemAt(i); ++i) {
        // The held item loses both icon and counter in the bar, though its particles were drawn
        // above.
        if (input && input->heldItem == item)
            continue;
        host_->drawInventoryItem(item, upscale);
        HoSceneHost::InventoryItemPlacement place;
        if (!font || !engine || !host_->inventoryItemPlacement(item, place))
            continue;
        // total_count only decides whether to show the counter; the text uses the other two
        // members. A total of 3 with count 1 and max_count 3 reads "1/3".
        if (!showsInventoryCounter(itemNumber(script, item, "total_count"), place.widthScale, place.scaleFactor))
            continue;
        // Our faces take UTF-8, so the counter needs no conversion.
        std::string counter =
            inventoryCounterText(itemNumber(script, item, "count"), itemNumber(script, item, "max_count"));
        // Centred on its place, scaled about it.
        float scale = host_->interfaceTextScale() * place.scale;
        // Moving before scaling makes the item's place the origin, so half the unscaled width
        // centres the text: 40 wide at scale 0.5 runs from -10 to 10. Both pushes are popped
        // before the next item.
        engine->pushTranslation(place.x + place.offsetX - 3 + counterX, place.y + place.offsetY - 23 + counterY);
        engine->pushScale(scale, scale);
        engine->drawText(font, counter.c_str(), -font->getStringWidth(counter) / 2, 0, HoTextColor());
        engine->popTransform();
        engine->popTransform();
    }
    host_->renderPickAnimations();
}
