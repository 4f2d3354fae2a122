// The inventory bar each tick: its scroll, the items' fade, the reset at a scene switch and
// how the bar's items are drawn.
#include "Game/Content/HoContent.h"
#include "Game/HiddenObject/HoSceneIho.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/ENumbers.h"
#include "Game/Content/HoSceneValues.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Platform/Text/KTrueText.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"

#include <algorithm>
#include <cmath>

using namespace HoSceneValues;

// An index outside the hook table and a hook with no function bound both end as a null function,
// and the call then does nothing. Callers need no check of their own.
void HoContent::callInventoryHook(int hook, const EValue* argument) {
    HoScriptFunction* function = hook >= 0 && hook < kInventoryHookCount ? inventoryHooks[hook] : nullptr;
    if (!function)
        return;
    if (argument)
        function->callWith(argument);
    else
        function->call(false, nullptr);
}

// Moves the bar only in a main scene that is not a hidden-object one. In a hidden-object scene, or
// without a main scene, just the inventory layer at the end is ticked. A piece-collecting scene
// returns before that.
void HoContent::scrollInventory() {
    HoInventoryBar& bar = inventoryBar;
    if (mainScene_ && !mainScene_->isHo) {
        // A piece-collecting scene moves its own strip instead.
        if (mainScene_->isIho) {
            if (auto* pieces = dynamic_cast<HoSceneIho*>(mainScene_))
                pieces->updateItemStrip();
            return;
        }
        const float speed = engine->configFloat("hud.inventory.scroll_speed", 0.04f);
        // Brings the wanted item into the window with the smallest move. With 8 visible items from
        // slot 0, an item in slot 10 gives 10 - 8 + 1 = 3, so slots 3 to 10 show. An item left of
        // the window becomes its first slot.
        if (HoInventoryItem* item = bar.revealItem) {
            int32_t target = bar.firstVisible;
            if (item->slot < bar.firstVisible)
                target = item->slot;
            else if (item->slot >= bar.firstVisible + bar.visibleItems)
                target = item->slot - bar.visibleItems + 1;
            if (target != bar.firstVisible) {
                // A fortieth of the way per tick, so from rest a reveal takes about 40 ticks
                // however far it goes: 3 slots give 0.075 a tick. With a speed of 0 or less no
                // step is set here.
                if (speed > 0)
                    bar.scrollStep = float(std::abs(target - bar.firstVisible)) * 0.025f;
                bar.firstVisible = target;
            }
            // The script variable names the item only while the hook runs and is emptied right
            // after, so scripts must read it inside the hook.
            EValue* picked = gameScene_ ? cell(gameScene_, "##picked_inventory") : nullptr;
            if (picked)
                picked->setInventoryItem(item);
            EValue offset;
            // Counted from the new first slot, not from where the bar still is: position 10 with
            // first slot 3 passes 7.
            offset.setNumber(item->position - float(bar.firstVisible));
            callInventoryHook(kHookPickInventoryItem, &offset);
            if (picked)
                picked->setNone();
            bar.revealItem = nullptr;
        }
        // A step set for one move outranks the configured speed until the bar arrives, where it is
        // cleared.
        const float step = bar.scrollStep > 0 ? bar.scrollStep : speed;
        bar.firstVisible = std::max(bar.firstVisible, 0);
        const float target = float(bar.firstVisible);
        // The exact comparison of floats works because the min and max below land on the target
        // itself and cannot overshoot it.
        if (bar.scrollPosition == target)
            bar.scrollStep = 0;
        else if (step <= 0)
            bar.scrollPosition = target;
        else if (bar.scrollPosition < target)
            bar.scrollPosition = std::min(bar.scrollPosition + step, target);
        else
            bar.scrollPosition = std::max(bar.scrollPosition - step, target);
        // Tested after the move, so the tick that reaches the target no longer calls the scrolling
        // hook.
        if (bar.scrollPosition != target) {
            EValue position;
            position.setNumber(bar.scrollPosition);
            callInventoryHook(kHookInventoryScrolling, &position);
        }
        if (cells.inventoryIndex)
            cells.inventoryIndex->setNumber(bar.scrollPosition);
        // By index: an item's hooks may change the bar.
        for (int i = 0; i < bar.items.count(); ++i)
            bar.items[i]->update();
    }
    if (layers_.inventory) {
        layers_.inventory->updateAllAnimations();
        layers_.inventory->tick();
    }
}

// Moves each alpha 0.02 a tick towards its target, so a full fade takes about 50 ticks. The min
// and max stop it exactly at the target.
void HoContent::fadeInventoryItems() {
    for (const auto& item : inventoryItems_) {
        item->fadeTarget = item->isUsed() || !item->isPicked() ? 0.0f : 1.0f;
        item->fadeAlpha = item->fadeAlpha < item->fadeTarget ? std::min(item->fadeAlpha + 0.02f, item->fadeTarget)
                                                              : std::max(item->fadeAlpha - 0.02f, item->fadeTarget);
    }
}

// Puts the bar straight into its resting state for the main scene, without a slide.
void HoContent::resetInventoryBar() {
    if (!layers_.hud)
        return;
    if (mainScene_) {
        const bool hiddenObject = mainScene_->isHo;
        // Elements with neither flag keep their visibility, and one with both flags shows in both
        // kinds of scene.
        for (ESceneElement* element : layers_.hud->elements())
            if (element->hud || element->hoHud)
                element->visible = hiddenObject ? element->hoHud : element->hud;
    }
    for (ESceneElement* pickup : {interfaceBindings.pickupBack, interfaceBindings.pickupFront})
        if (pickup)
            pickup->visible = false;
    // A script that overrides the bar's animation keeps its slide state and counters too. The
    // visibility above is reset all the same.
    if (isNonZero(cells.overrideInventoryAnim))
        return;
    HoInventoryBar& bar = inventoryBar;
    const bool open = (mainScene_ && mainScene_->isHo) || roundToInt(numberOr(cells.forceInventory, 0)) > 0;
    bar.slideState = open ? 2 : 0;
    bar.hideDelay = bar.keepOpenSteps = bar.slideOutSteps = 0;
    // Frames are passed as negative numbers, by default 0 for open and -70 for closed. Start and
    // end are the same frame, so nothing is left to play.
    const int32_t frame = open ? -engine->configInt("hud.inventory.animate_to", 0)
                               : -engine->configInt("hud.inventory.animate_from", 70);
    animateInventoryBar(frame, frame);
}

// The pause stops everything here except the tooltips, which step on every call.
void HoContent::updateInterface() {
    if (!holds(cells.paused, 1)) {
        // Flights need an active scene as well as a shown hud, while the message below needs only
        // the hud. The items' fade rests in hidden-object scenes.
        if (mainScene_ && !isNonZero(cell(mainScene_, "#no_hud")) && activeScene_) {
            if (!mainScene_->isHo)
                fadeInventoryItems();
            flights_.updatePickAnimations();
        }
        if (mainScene_ && !isNonZero(cell(mainScene_, "#no_hud")))
            hudMessage_.updateMessage();
        if (penaltyEffect_) {
            penaltyEffect_->offsetX = pointerX;
            penaltyEffect_->offsetY = pointerY;
            penaltyEffect_->update(input_.penaltyCountdown > 0 ? 2 : 0);
        }
        particles.stepEffects();
    }
    tooltips_.step();
}

namespace {

// Drawn in the bar: not while a flight brings it back from the pointer, nor before a flight
// has landed its first one.
bool drawnInBar(const HoContent& content, const HoInventoryItem& item) {
    // Without a flight the count does not matter: the item is drawn even at zero.
    if (item.flightsInProgress == 0)
        return true;
    // Nothing has landed yet, so the picture in the air is the only one. An item with two counted
    // and a third on its way stays drawn.
    if (item.getCount() <= 0)
        return false;
    for (const HoPickingAnimation* pick : content.flights().runningPicks())
        if (pick->item == &item && pick->kind == HoPickingAnimation::kBackToBar)
            return false;
    return true;
}

} // namespace

// Fills the placement only when it returns true, so callers must test the result before reading
// it.
bool HoContent::inventoryItemPlacement(HoInventoryItem* item, InventoryItemPlacement& placement) {
    if (!item || !drawnInBar(*this, *item))
        return false;
    const KTrueText* font = engine->getFont(engine->configInt("hud.inventory.font", 0));
    placement.x = item->x;
    placement.y = item->y;
    placement.offsetX = item->width;
    // Half the font's height is added below the item: a height of 60 with a font of 20 gives 70.
    // Without a font the item's height stands alone.
    placement.offsetY = item->height + (font ? float(font->getHeight()) / 2 : 0);
    placement.widthScale = placement.scaleFactor = placement.scale = 1;
    return true;
}

// Uses the same test as the placement, so an item that is drawn also has a placement.
void HoContent::drawInventoryItem(HoInventoryItem* item, float scale) {
    if (item && drawnInBar(*this, *item))
        item->render(scale);
}

void HoContent::drawInventoryItemParticles(HoInventoryItem* item) {
    if (item && item->hoverParticles)
        item->hoverParticles->render(1, false);
}
