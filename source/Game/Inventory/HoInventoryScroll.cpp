// The inventory bar each tick: its scroll, the items' fade and the reset at a scene switch.
#include "Game/Inventory/HoInventory.h"

#include "Game/Content/HoContent.h"
#include "Game/HiddenObject/HoSceneIho.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Containers/EWalkStamp.h"
#include "Core/Base/Text/ENumbers.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace HoSceneValues;

// One tick of the bar. A pending reveal first moves firstVisible, then scrollPosition follows it
// by one step, and last the items on the bar are updated. A hidden-object scene skips all of that
// but still ticks the inventory layer; a piece-collecting scene returns before the layer.
void HoInventory::scrollInventory() {
    HoInventoryBar& bar = bar_;
    HoScene* main = content_.scenes().mainScene();
    const HoContentLayers& layers = content_.scenes().layers();
    if (main && !main->isHo) {
        // A piece-collecting scene moves its own strip instead.
        if (main->isIho) {
            if (auto* pieces = dynamic_cast<HoSceneIho*>(main))
                pieces->updateItemStrip();
            return;
        }
        const float speed = content_.engine()->configFloat("hud.inventory.scroll_speed", 0.04f);
        // The window moves just far enough to hold the item's slot. With firstVisible 2 and 5
        // visible items, slot 8 gives 8 - 5 + 1 = 4, so slots 4 to 8 show; slot 1 gives 1; slot 5
        // leaves it at 2.
        if (HoInventoryItem* item = bar.revealItem) {
            int32_t target = bar.firstVisible;
            if (item->slot < bar.firstVisible)
                target = item->slot;
            else if (item->slot >= bar.firstVisible + bar.visibleItems)
                target = item->slot - bar.visibleItems + 1;
            if (target != bar.firstVisible) {
                // A step proportional to the distance makes a long scroll take as long as a short
                // one: 2 slots give 0.05 a tick, so a bar at rest arrives in about 40 ticks, and
                // so does one 6 slots away. With a speed of 0 or less no step is set here.
                if (speed > 0)
                    bar.scrollStep = float(std::abs(target - bar.firstVisible)) * 0.025f;
                bar.firstVisible = target;
            }
            // The cell names the item just for the length of the hook and is emptied right after,
            // so scripts must read it inside the hook.
            EValue* picked = cell(content_.scenes().gameScene(), "##picked_inventory");
            if (picked)
                picked->setInventoryItem(item);
            EValue offset;
            // Measured from the new firstVisible, so the hook gets the place the item will have
            // once the scroll has ended, not its present one.
            offset.setNumber(item->position - float(bar.firstVisible));
            callInventoryHook(kHookPickInventoryItem, &offset);
            if (picked)
                picked->setNone();
            bar.revealItem = nullptr;
        }
        const float step = bar.scrollStep > 0 ? bar.scrollStep : speed;
        // The lower bound is enforced here on each scrolling tick, whoever changed firstVisible.
        bar.firstVisible = std::max(bar.firstVisible, 0);
        const float target = float(bar.firstVisible);
        // The exact comparison works because min and max below land on the target itself: from
        // 1.98 with step 0.04 towards 2 the result is 2, not 2.02. The tick after that clears
        // scrollStep, which returns the bar to the configured speed.
        if (bar.scrollPosition == target)
            bar.scrollStep = 0;
        else if (step <= 0)
            bar.scrollPosition = target;
        else if (bar.scrollPosition < target)
            bar.scrollPosition = std::min(bar.scrollPosition + step, target);
        else
            bar.scrollPosition = std::max(bar.scrollPosition - step, target);
        // Tested after the move, so the hook runs while the bar is still short of its target and
        // not on the tick it arrives.
        if (bar.scrollPosition != target) {
            EValue position;
            position.setNumber(bar.scrollPosition);
            callInventoryHook(kHookInventoryScrolling, &position);
        }
        content_.cells().setInventoryIndex(bar.scrollPosition);
        // A walk stamp: each item on the bar when the walk began is updated once, whatever an
        // item's hooks take off the bar (a real removal, which moves the later ones) or put back;
        // one added meanwhile was laid out as it joined and waits for the next walk.
        walkEachOnce(bar.items, ++bar.walks, [](HoInventoryItem& item) -> uint64_t& { return item.barWalk; },
                     [](HoInventoryItem& item) { item.update(); });
    }
    if (layers.inventory) {
        layers.inventory->updateAllAnimations();
        layers.inventory->tick();
    }
}

// Moves each item's alpha by 0.02 a tick, so a full fade takes about 50 ticks. The clamp to
// fadeTarget stops it from swinging around the end value, and a change of target halfway turns the
// fade around from where it stands.
void HoInventory::fadeInventoryItems() {
    for (const auto& item : items_) {
        item->fadeTarget = item->isUsed() || !item->isPicked() ? 0.0f : 1.0f;
        item->fadeAlpha = item->fadeAlpha < item->fadeTarget ? std::min(item->fadeAlpha + 0.02f, item->fadeTarget)
                                                              : std::max(item->fadeAlpha - 0.02f, item->fadeTarget);
    }
}

// Puts the bar straight into its open or hidden state for the current main scene, without the
// slide or its hooks. Without a hud layer nothing is touched.
void HoInventory::resetInventoryBar() {
    HoScene* hud = content_.scenes().layers().hud;
    HoScene* main = content_.scenes().mainScene();
    const HoContentCells& cells = content_.cells();
    if (!hud)
        return;
    if (main) {
        const bool hiddenObject = main->isHo;
        // Elements with neither mark keep their visibility; one with both shows in either kind of
        // scene.
        for (ESceneElement* element : heldPointers(hud->elements()))
            if (element->hud || element->hoHud)
                element->visible = hiddenObject ? element->hoHud : element->hud;
    }
    for (ESceneElement* pickup : {content_.interfaceBindings().pickupBack(), content_.interfaceBindings().pickupFront()})
        if (pickup)
            pickup->visible = false;
    if (isNonZero(cells.overrideInventoryAnim()))
        return;
    HoInventoryBar& bar = bar_;
    // A piece-collecting scene starts hidden here; updateInventorySlide then wants the bar open
    // for it and slides it in.
    const bool open = (main && main->isHo) || roundToInt(numberOr(cells.forceInventory(), 0)) > 0;
    bar.slideState = open ? 2 : 0;
    bar.hideDelay = bar.keepOpenSteps = bar.slideOutSteps = 0;
    const HoEngine& engine = *content_.engine();
    // The settings are positive and the frames negative: the default 70 becomes frame -70 for the
    // hidden bar, and 0 is the open one.
    const int32_t frame = open ? -engine.configInt("hud.inventory.animate_to", 0)
                               : -engine.configInt("hud.inventory.animate_from", 70);
    // The same frame as start and end places the bar instead of playing the slide.
    animateInventoryBar(frame, frame);
}

// Draws the bar's items through the element's scene when the element is visible. The result is
// false in either case, which keeps the element's own picture from being drawn.
bool HoInventory::DrawHook::beforeDraw(ESceneElement& element, float alpha) {
    (void)alpha;
    if (element.visible && element.scene)
        element.scene->drawInventory();
    return false;
}

void HoInventory::attachDrawHook(ESceneElement& background) {
    // The hook draws the bar's contents in the element's place, so a picture of its own never
    // shows: the bar's picture is another element.
    if (const HoRenderable* picture = background.renderable.get(); picture && picture->name)
        background.reportAtRecord(std::string("element inventory_background of the hud has the picture ") +
                                  picture->name +
                                  ", which is never drawn: the element places the bar and draws its items; the "
                                  "bar's picture is the hud's element _hud_inventory_background");
    // The element keeps the address of drawHook_, a member of this inventory. The search makes a
    // second call for the same element harmless, where a second entry would draw the items twice.
    auto& hooks = background.drawHooks;
    if (std::find(hooks.begin(), hooks.end(), &drawHook_) == hooks.end())
        hooks.append(&drawHook_);
}
