// A click with an item held or an element carried that hit no target.
#include "Game/Content/Input/HoContentInput.h"

#include "Game/Content/HoContent.h"

#include "Core/Base/Names/HoNames.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Language/HoScriptFunction.h"

#include <string>

using namespace HoSceneValues;

void HoContentInput::handleMissClick() {
    HoSceneInputRecord& in = record_;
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
    if (content_.inventory().pointerOnShownBar())
        return;
    HoInventoryItem* held = in.heldItem;
    if (held)
        content_.flights().startPickAnimation(HoPickingAnimation::kBackToBar, nullptr, held, nullptr);
    if (HoScriptFunction* onInvalidUse = content_.gameHooks().onInvalidUse) {
        EValue key;
        if (held) {
            // The key itself goes to the script, not its translation.
            std::string text = std::string(held->name) + "_miss";
            if (in.useClickElement && in.useClickElement->name) {
                const std::string specific = text + "_" + in.useClickElement->name;
                if (content_.host().hasLocalizedText(specific.c_str()))
                    text = specific;
            }
            key.setText(gameNames().intern(text.c_str()));
        }
        onInvalidUse->callWith(&key);
    }
    deselectInventoryItem();
    putBackCarriedElement();
}
