// A click with an item held or an element carried that hit no target.
#include "Game/Content/HoContent.h"

#include "Core/Base/HoNames.h"
#include "Game/Content/HoSceneValues.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Language/HoScriptFunction.h"

#include <string>

using namespace HoSceneValues;

void HoContent::handleMissClick() {
    HoSceneInputRecord& in = input_;
    if (!in.outsideClick)
        return;
    if (in.carriedElement && in.useTargetClick) {
        putBackCarriedElement();
        in.useHandled = true;
    }
    if (in.useHandled || in.slideClick || in.lookClick || in.pickClick || in.gotoClick || in.useTargetClick ||
        in.dragPress || (in.clickElement && in.carriedElement))
        return;
    // A click on the shown bar is no miss.
    ESceneElement* background = interfaceBindings.inventoryBackground;
    const bool barShown = inventory_.bar().shown() || isNonZero(cells.overrideInventoryAnim);
    if (barShown && background && pointerInViewport() && background->hitTest(pointerX, pointerY))
        return;
    HoInventoryItem* held = in.heldItem;
    if (held)
        flights_.startPickAnimation(HoPickingAnimation::kBackToBar, nullptr, held, nullptr);
    if (onInvalidUse) {
        EValue key;
        if (held) {
            // The key itself goes to the script, not its translation.
            std::string text = std::string(held->name) + "_miss";
            if (in.useClickElement && in.useClickElement->name) {
                const std::string specific = text + "_" + in.useClickElement->name;
                if (hasLocalizedText(specific.c_str()))
                    text = specific;
            }
            key.setText(gameNames().intern(text.c_str()));
        }
        onInvalidUse->callWith(&key);
    }
    deselectInventoryItem();
    putBackCarriedElement();
}
