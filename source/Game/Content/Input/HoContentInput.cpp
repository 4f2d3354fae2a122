// The routing step: which scene gets the tick's pointer, click and keys.
#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/Base/ENumbers.h"
#include "Game/Content/HoSceneValues.h"
#include "Platform/System/KInput.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>

using namespace HoSceneValues;

namespace {

void raiseSignal(HoScene* scene, const char* signalName) {
    if (HoScriptContext* context = scene ? scene->scriptContext() : nullptr)
        context->findOrCreateSignal(signalName)->pending = 1;
}

// Calls the function with one element argument (none: the number -1).
void callWithElement(HoScriptFunction* function, ESceneElement* element) {
    EValue argument;
    if (element)
        argument.setElement(element);
    else
        argument.setNumber(-1);
    function->callWith(&argument);
}

// Empties a list that is filled again every tick, keeping its storage.
template <class T>
void forget(EArray<T>& list) {
    while (list.count() > 0)
        list.removeAt(list.count() - 1);
}

} // namespace

bool HoContent::pointerInViewport() const {
    return isPointInViewport(pointerX, pointerY);
}

void HoContent::routeInput() {
    HoSceneInputRecord& in = input_;
    in.previousHover = in.hoverElement;
    in.clearPointerRecords();
    in.click = false;
    forget(in.dropTargets);
    inventory_.clearHover();
    readPointer();
    inventory_.updateInventorySlide();
    HoInputState& keys = engine->input;
    if (keys.buttonPressed[0]) {
        keys.buttonPressed[0] = false;
        in.click = true;
        dropTextInputFocus();
    }
    sendGenericClick();
    updateDrag();
    handleEscape();
    HoScene* active = activeScene_;
    if (!waiting && active) {
        // An overlay of "#layer" 2 or more comes before the interface; the rest after it.
        const bool overlay = active->getLayer() >= 2;
        bool taken = overlay && active->handleInput();
        if (!taken && !isNonZero(cell(mainScene_, "#no_hud")) && active->showsInventory())
            taken = handleHudInput();
        if (!taken && !overlay)
            active->handleInput();
    } else if (waiting && in.click) {
        callActiveOrGameHook("on_dummy_click");
    }
    inventory_.updateInventoryArrows();
    if (in.carriedElement)
        in.click = false;
    checkOverclick();
    if (in.hoverElement && in.hoverElement != in.previousHover)
        in.hoverEnterElement = in.hoverElement;
    if (in.previousHover && in.previousHover != in.hoverElement)
        in.mouseOutElement = in.previousHover;
}

void HoContent::readPointer() {
    // The kit's position plus the margins of a wide screen.
    pointerX = KInput::getMouseX() + screenLeft;
    pointerY = KInput::getMouseY() + screenTop;
    if (cells.pointerX)
        cells.pointerX->setNumber(pointerX);
    if (cells.pointerY)
        cells.pointerY->setNumber(pointerY);
}

void HoContent::callActiveOrGameHook(const char* functionName) {
    HoScriptFunction* hook = definedFunction(activeScene_, functionName);
    if (!hook)
        hook = definedFunction(gameScene_, functionName);
    if (hook)
        hook->call(false, nullptr);
}

void HoContent::sendGenericClick() {
    HoSceneInputRecord& in = input_;
    if (!in.click)
        return;
    ESceneElement* element = in.carriedElement ? in.carriedElement : in.previousHover;
    if (element) {
        if (HoScriptFunction* callback = definedFunction(element->scene, "callback_send_pointer_index")) {
            EValue index;
            index.setNumber(element->pointerIndex);
            callback->callWith(&index);
        }
    }
    if (HoScriptFunction* generic = definedFunction(gameScene_, "on_generic_click"))
        callWithElement(generic, element);
}

void HoContent::deselectInventoryItem() {
    input_.heldItem = nullptr;
}

void HoContent::handleEscape() {
    HoInputState& keys = engine->input;
    if (waiting || !keys.keyPressed[kKeyEscape])
        return;
    keys.keyPressed[kKeyEscape] = false;
    putBackCarriedElement();
    deselectInventoryItem();
    callActiveOrGameHook("on_escape");
}

bool HoContent::handleHudInput() {
    HoSceneInputRecord& in = input_;
    if (holds(cell(mainScene_, "#no_hud_input"), 1) || holds(cell(activeScene_, "#no_hud_input"), 1))
        return false;
    if (layers_.overHud)
        layers_.overHud->handleInput();
    if (layers_.hud)
        layers_.hud->handleInput();
    HoInputState& keys = engine->input;
    if ((in.heldItem || in.carriedElement) && keys.buttonPressed[1]) {
        keys.buttonPressed[1] = false;
        deselectInventoryItem();
        if (in.carriedElement) {
            if (onGenericRightClick)
                onGenericRightClick->call(false, nullptr);
            putBackCarriedElement();
        }
    }
    const bool barInput = mainScene_ && !mainScene_->isHo && !mainScene_->isIho &&
                          !isNonZero(cell(activeScene_, "#block_inventory_item_input"));
    if (barInput)
        inventory_.handleBarInput();
    inventory_.handleScrollArrows();
    return in.lookElement || in.pickElement || in.useTargetElement || in.gotoElement || in.moveElement ||
           in.hoverElement || inventory_.bar().hoveredItem;
}

ESceneElement* HoContent::hoverTarget() const {
    const HoSceneInputRecord& in = input_;
    for (ESceneElement* element : {in.lookElement, in.pickElement, in.useTargetElement, in.useHoverElement,
                                   in.hoverElement, in.gotoElement})
        if (element)
            return element;
    return nullptr;
}

void HoContent::checkOverclick() {
    HoSceneInputRecord& in = input_;
    const int32_t timeout = roundToInt(100 * engine->configFloat("hud.overclick.timeout", 0.2f));
    const int32_t pause = roundToInt(100 * engine->configFloat("hud.overclick.pause", 20));
    HoScene* active = activeScene_;
    const bool overTarget = hoverTarget() != nullptr;
    if (in.click && active && !overTarget)
        raiseSignal(active, "dummy_click");
    if (holds(cell(mainScene_, "#singleplay"), 1))
        return;
    if (overclickTimeout > 0 && --overclickTimeout == 0 && in.missClickCount > 0) {
        --in.missClickCount;
        overclickTimeout = timeout;
    }
    if (!(numberOr(cells.paused, 0) >= 1) && in.penaltyCountdown > 0 && --in.penaltyCountdown > 0)
        ++blockingCounter;
    if (waiting || !active || !(active->isHo || numberOr(cell(active, "#has_overclick"), 0) > 0))
        return;
    if (overTarget) {
        if (in.click)
            in.missClickCount = 0;
        return;
    }
    if (!in.click)
        return;
    // Without a limit the author never asked for a penalty.
    const EValue* limit = cell(gameScene_, "##overclick_limit");
    if (overclickTimeout > 0 && pointerY < engine->configFloat("hud.overclick.limit_y", 1300)) {
        ++in.missClickCount;
        if (limit && limit->kind() == vtNumber && in.missClickCount >= roundToInt(limit->number())) {
            in.click = false;
            in.missClickCount = 0;
            in.penaltyCountdown = pause;
            if (HoScriptFunction* punish = definedFunction(active, "ho_punishment"))
                punish->call(false, nullptr);
            ++blockingCounter;
        }
    }
    overclickTimeout = timeout;
}

void HoContent::raiseWheelSignals() {
    const int16_t wheel = engine->input.wheelDelta;
    if (activeScene_ && wheel != 0)
        raiseSignal(activeScene_, wheel > 0 ? "mouse_wheel_up" : "mouse_wheel_down");
}

void HoContent::forEachHoverScene(const std::function<void(HoScene&)>& operation) {
    auto apply = [&operation](HoScene* scene) {
        if (scene)
            operation(*scene);
    };
    apply(gameScene_);
    apply(mainScene_);
    for (const auto& record : miniScenes_.bottom())
        apply(record->scene);
    if (!isNonZero(cell(mainScene_, "#no_hud")))
        apply(layers_.hud);
    apply(layers_.inventory);
    for (const auto& record : miniScenes_.top())
        apply(record->scene);
    apply(layers_.overHud);
    apply(layers_.systemMessages);
    apply(layers_.pointers);
}

void HoContent::updateHoverSounds() {
    forEachHoverScene([](HoScene& scene) {
        for (ESceneElement* element : scene.elements())
            element->updateHoverSound();
    });
}

void HoContent::resetHovers() {
    forEachHoverScene([](HoScene& scene) {
        for (ESceneElement* element : scene.elements())
            element->resetHover();
    });
}

void HoContent::dropTextInputFocus() {
    ESceneElement* focused = activeScene_ ? activeScene_->findFocusedTextInput() : nullptr;
    if (focused && focused->textInput)
        focused->textInput->focused = false;
}
