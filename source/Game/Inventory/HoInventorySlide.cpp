// The inventory bar slides in near the pointer and out again after it has left.
#include "Game/Inventory/HoInventory.h"

#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/Base/Text/ENumbers.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"

using namespace HoSceneValues;

// The zone is a strip along the bottom of the screen, lower while the bar is hidden than in the
// other states, so a bar that has come out doesn't slip away at a small move of the pointer. With
// the defaults the pointer must come within 40 of the bottom to open it and may go up to 140 while
// it is out.
bool HoInventory::isPointerInInventoryZone() const {
    const HoEngine* engine = content_.engine();
    const float pointerX = content_.input().pointerX(), pointerY = content_.input().pointerY();
    const bool hidden = bar_.slideState == 0;
    const float marginIn = engine->configFloat("hud.inventory.x_range_in", 0);
    const float marginOut = engine->configFloat("hud.inventory.x_range_out", 0);
    // The separate side margins count only if both are above 0; otherwise x_range serves for both
    // states.
    const float margin = marginIn > 0 && marginOut > 0 ? (hidden ? marginIn : marginOut)
                                                       : engine->configFloat("hud.inventory.x_range", 150);
    const float range = hidden ? engine->configFloat("hud.inventory.y_range_in", 40)
                               : engine->configFloat("hud.inventory.y_range_out", 140);
    return margin < pointerX && pointerX <= screenWidth - margin && screenHeight - range <= pointerY &&
           pointerY < screenHeight;
}

// How far the background's top edge stands below inventoryTop: with cy 750, a base height of 100
// and a top of 680 the drop is 750 - 50 - 680 = 20. It is 0 without a background.
float HoInventory::barDrop() const {
    const HoInterfaceBindings& ui = content_.interfaceBindings();
    const ESceneElement* background = ui.inventoryBackground();
    return background ? EValue::readNumber(&background->cy) - background->baseHeight / 2 - ui.inventoryTop() : 0;
}

void HoInventory::animateInventoryBar(int32_t fromFrame, int32_t toFrame) {
    if (isNonZero(content_.cells().overrideInventoryAnim()))
        return;
    const HoInterfaceBindings& ui = content_.interfaceBindings();
    // Both elements get the same frames, so the one that places the items and the one with the
    // picture move together.
    for (ESceneElement* element : {ui.inventoryBackground(), ui.hudInventoryBackground()})
        if (element)
            element->animateFrames(1, fromFrame, toFrame, true, nullptr);
}

// Steps the slide by one tick through slideState: 0 hidden, 1 sliding in, 2 open, 3 sliding out.
// It first works out whether the bar should be open, then moves the state. The clearing of
// targetElements and the arrows' times come before the early returns, so they happen even while a
// script overrides the animation.
void HoInventory::updateInventorySlide() {
    HoInventoryBar& bar = bar_;
    const HoEngine* engine = content_.engine();
    const HoInterfaceBindings& interfaceBindings = content_.interfaceBindings();
    const HoContentCells& cells = content_.cells();
    HoScene* activeScene = content_.scenes().activeScene();
    HoScene* mainScene = content_.scenes().mainScene();
    for (const auto& item : items_)
        item->targetElements.clear();
    // The scroll arrows belong to the bar: they stand on its frame, shown or hidden with it,
    // whether or not they can be clicked.
    ESceneElement* barFrame = interfaceBindings.inventoryBackground() ? interfaceBindings.inventoryBackground()
                                                                    : interfaceBindings.hudInventoryBackground();
    for (ESceneElement* arrow : {interfaceBindings.hudInventoryLeft(), interfaceBindings.hudInventoryRight()})
        if (arrow && barFrame)
            arrow->currentTime = barFrame->currentTime;
    if (isNonZero(cells.overrideInventoryAnim()))
        return;
    if (bar.keepOpenSteps > 0)
        --bar.keepOpenSteps;
    if (bar.slideOutSteps > 0)
        --bar.slideOutSteps;
    if (!activeScene)
        return;
    const bool flying = content_.flights().itemFlying();
    const bool inRange = isPointerInInventoryZone();
    const bool disabled = numberOr(cell(activeScene, "#disable_inventory"), 0) > 0;
    // Stays true in hidden-object and piece-collecting scenes and while an item is in flight, so a
    // flight finds the bar out when it lands.
    bool wantOpen = true;
    if (!(mainScene && (mainScene->isHo || mainScene->isIho))) {
        bool hoverOpen = false;
        if (mainScene && !isNonZero(cell(mainScene, "#no_hud")) && !isNonZero(cell(activeScene, "#no_inventory")) &&
            !disabled) {
            // The count is refilled on each tick the pointer is in the zone; the default of 1
            // gives 100 ticks of staying open after it has left. During a scene change it isn't
            // refilled but runs on.
            if (!content_.tickState().sceneChanging() && inRange)
                bar.slideOutSteps = roundToInt(engine->configFloat("hud.inventory.slideout_timeout", 1) * 100);
            hoverOpen = bar.slideOutSteps > 0;
        }
        if (!flying)
            wantOpen = roundToInt(numberOr(cells.forceInventory(), 0)) > 0 || bar.keepOpenSteps > 0 || hoverOpen;
    }
    ESceneElement* background = interfaceBindings.inventoryBackground();
    const int32_t from = engine->configInt("hud.inventory.animate_from", 70);
    const int32_t to = engine->configInt("hud.inventory.animate_to", 0);
    // Without a background there is no animation to wait for, so the state goes straight to open.
    if (bar.slideState == 0 && wantOpen) {
        bar.slideState = 1;
        callInventoryHook(kHookInventorySlideIn, nullptr);
        if (background)
            animateInventoryBar(-from, -to);
        else
            bar.slideState = 2;
    }
    if (bar.slideState == 1 && background && !background->animating)
        bar.slideState = 2;
    // The delay set here is used up by the block below in the same tick, so the bar slides out at
    // once unless the pointer is in the zone. Under #disable_inventory the delay also runs out,
    // but an open bar stays open.
    if (bar.slideState == 2 && !wantOpen && bar.hideDelay == 0)
        bar.hideDelay = 1;
    if (bar.hideDelay > 0) {
        if (inRange) {
            bar.hideDelay = 0;
        } else if (bar.hideDelay-- == 1 && !disabled) {
            bar.slideState = 3;
            callInventoryHook(kHookInventorySlideOut, nullptr);
            if (background)
                animateInventoryBar(-to, -from);
            else
                bar.slideState = 0;
        }
    }
    // wantOpen has no say in state 3: a bar on its way out finishes first and can slide in again
    // from the next tick.
    if (bar.slideState == 3 && background && !background->animating)
        bar.slideState = 0;
}
