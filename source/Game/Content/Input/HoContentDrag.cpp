// Dragging: a pressed movable element follows the pointer inside its move area.
#include "Game/Content/Input/HoContentInput.h"

#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Containers/EPropertiesArray.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "SceneObjects/Animation/ESceneElementProperty.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"

#include <algorithm>

namespace {

enum MoveMode : uint8_t { kMoveFree = 0, kMoveHorizontal = 1, kMoveScripted = 2, kMoveVertical = 3 };

// The area's extent along one axis: its position less size x anchor, up to the position plus
// the rest of its size.
float clampToArea(float value, const EValue& position, const EValue& size, const EValue& anchor) {
    const float at = EValue::readNumber(&position);
    const float extent = EValue::readNumber(&size);
    const float fraction = EValue::readNumber(&anchor);
    const float low = at - extent * fraction;
    const float high = at + (1 - fraction) * extent;
    return std::max(low, std::min(value, high));
}

// Where the scene file put the element: the first key of the track driving cell, else the
// cell as it stands (nothing but scripts and drags move an element without a track).
float homeValue(const ESceneElement& element, const EValue& cell) {
    const auto& tracks = element.scene->tracks();
    for (int i = tracks.count() - 1; i >= 0; --i) {
        const ESceneElementProperty* track = tracks[i];
        if (track && track->element == &element && track->target == &cell && track->keyCount > 0)
            return track->values[0];
    }
    return EValue::readNumber(&cell);
}

float parentOffset(const ESceneElement& element, const EValue HoTransform::*axis) {
    return element.parent ? EValue::readNumber(&(element.parent->transform.*axis)) : 0;
}

} // namespace

void HoContentInput::updateDrag() {
    HoSceneInputRecord& in = record_;
    ESceneElement* element = in.pressedElement;
    if (!element)
        return;
    if (!content_.engine()->input.buttonHeld[0]) {
        in.endMoveElement = element;
        in.pressedElement = nullptr;
        in.dragStarted = false;
        return;
    }
    if (!in.dragStarted) {
        in.startMoveElement = element;
        in.dragStarted = true;
    }
    in.moveElement = element;
    if (element->bounder)
        moveInsideArea(*element, *element->bounder);
}

void HoContentInput::moveInsideArea(ESceneElement& element, const ESceneElement& area) {
    const HoSceneInputRecord& in = record_;
    const HoTransform& box = area.transform;
    float x = pointerX_ + in.dragOffsetX;
    float y = pointerY_ + in.dragOffsetY;
    // The target is a screen position; the element keeps positions relative to its parent.
    switch (element.movingType) {
    case kMoveFree:
        x = clampToArea(x, box.x, box.width, box.pivotX) - parentOffset(element, &HoTransform::x);
        y = clampToArea(y, box.y, box.height, box.pivotY) - parentOffset(element, &HoTransform::y);
        break;
    case kMoveHorizontal:
        x = clampToArea(x, box.x, box.width, box.pivotX) - parentOffset(element, &HoTransform::x);
        y = homeValue(element, element.y);
        break;
    case kMoveVertical:
        x = homeValue(element, element.x);
        y = clampToArea(y, box.y, box.height, box.pivotY) - parentOffset(element, &HoTransform::y);
        break;
    case kMoveScripted: {
        for (auto [name, value] : {std::pair{"forced_x", x}, std::pair{"forced_y", y}})
            if (ENamedValue* property = element.findProperty(name, true))
                property->value.setNumber(value);
        break;
    }
    default:
        return;
    }
    element.forcedPosition = true;
    element.forcedX = x;
    element.forcedY = y;
    element.markDirty();
    if (element.movingType == kMoveScripted)
        if (HoScriptFunction* hook = HoSceneValues::definedFunction(element.scene, "pre_process_move")) {
            EValue argument;
            argument.setElement(&element);
            hook->callWith(&argument);
        }
}
