// The routing step: which scene gets the tick's pointer, click and keys.
#include "Game/Content/Input/HoContentInput.h"

#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/Base/Text/ENumbers.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Platform/System/KInput.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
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

bool HoContentInput::pointerInViewport() const {
    return isPointInViewport(pointerX_, pointerY_);
}

void HoContentInput::routeInput() {
    HoSceneInputRecord& in = record_;
    in.previousHover = in.hoverElement;
    in.clearPointerRecords();
    in.click = false;
    forget(in.dropTargets);
    content_.inventory().clearHover();
    readPointer();
    content_.inventory().updateInventorySlide();
    HoInputState& keys = content_.engine()->input;
    if (keys.buttonPressed[0]) {
        keys.buttonPressed[0] = false;
        in.click = true;
        dropTextInputFocus();
    }
    sendGenericClick();
    updateDrag();
    handleWindowReturn();
    handleEscape();
    HoScene* active = content_.scenes().activeScene();
    if (!content_.tickState().waiting() && active) {
        // An overlay of "#layer" 2 or more comes before the interface; the rest after it.
        const bool overlay = active->getLayer() >= 2;
        bool taken = overlay && active->handleInput();
        if (!taken && !isNonZero(cell(content_.scenes().mainScene(), "#no_hud")) && active->showsInventory())
            taken = handleHudInput();
        if (!taken && !overlay)
            active->handleInput();
    } else if (content_.tickState().waiting() && in.click) {
        callActiveOrGameHook("on_dummy_click");
    }
    content_.inventory().updateInventoryArrows();
    if (in.carriedElement)
        in.click = false;
    checkOverclick();
    if (in.hoverElement && in.hoverElement != in.previousHover)
        in.hoverEnterElement = in.hoverElement;
    if (in.previousHover && in.previousHover != in.hoverElement)
        in.mouseOutElement = in.previousHover;
    // A button under a resting pointer lights up while its overlay or scene fades in, or the
    // close-up over it fades out, not only once the pointer moves after the wait. Not while
    // scenes switch or sets change: the scene may not be entered yet.
    in.highlightElement = in.hoverElement;
    const int transition = content_.transitionState;
    const bool settled = transition == kTransitionNone || transition == kTransitionFadeIn || transition == kTransitionFadeOut;
    if (!in.highlightElement && content_.tickState().waiting() && settled && active) {
        HoScene* next = content_.miniScenes().frontStaying();
        in.highlightElement = (next ? next : content_.scenes().mainScene())->restingHover();
    }
}

void HoContentInput::readPointer() {
    // The kit's position plus the margins of a wide screen.
    pointerX_ = KInput::getMouseX() + screenLeft;
    pointerY_ = KInput::getMouseY() + screenTop;
    content_.cells().setPointer(pointerX_, pointerY_);
}

void HoContentInput::callActiveOrGameHook(const char* functionName) {
    HoScriptFunction* hook = definedFunction(content_.scenes().activeScene(), functionName);
    if (!hook)
        hook = definedFunction(content_.scenes().gameScene(), functionName);
    if (hook)
        hook->call(false, nullptr);
}

void HoContentInput::sendGenericClick() {
    HoSceneInputRecord& in = record_;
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
    if (HoScriptFunction* generic = definedFunction(content_.scenes().gameScene(), "on_generic_click"))
        callWithElement(generic, element);
}

bool HoContentInput::inputWaits() const {
    return content_.tickState().waiting() || content_.transitionState != kTransitionNone;
}

void HoContentInput::handleWindowReturn() {
    HoInputState& keys = content_.engine()->input;
    if (!keys.windowReturned || inputWaits())
        return;
    keys.windowReturned = false;
    content_.callGameFunction("on_resume");
}

void HoContentInput::handleEscape() {
    HoInputState& keys = content_.engine()->input;
    // While input waits the edge stays for the scenes' own tick; the press is kept, once however
    // often it came.
    escapeKept_ |= keys.keyPressed[kKeyEscape];
    if (!escapeKept_ || inputWaits())
        return;
    escapeKept_ = false;
    keys.keyPressed[kKeyEscape] = false;
    putBackCarriedElement();
    deselectInventoryItem();
    callActiveOrGameHook("on_escape");
}

bool HoContentInput::handleHudInput() {
    HoSceneInputRecord& in = record_;
    HoScene* main = content_.scenes().mainScene();
    HoScene* active = content_.scenes().activeScene();
    const HoContentLayers& layers = content_.scenes().layers();
    if (holds(cell(main, "#no_hud_input"), 1) || holds(cell(active, "#no_hud_input"), 1))
        return false;
    if (layers.overHud)
        layers.overHud->handleInput();
    if (layers.hud)
        layers.hud->handleInput();
    HoInputState& keys = content_.engine()->input;
    if ((in.heldItem || in.carriedElement) && keys.buttonPressed[1]) {
        keys.buttonPressed[1] = false;
        deselectInventoryItem();
        if (in.carriedElement) {
            if (HoScriptFunction* hook = content_.gameHooks().onGenericRightClick)
                hook->call(false, nullptr);
            putBackCarriedElement();
        }
    }
    HoInventory& inventory = content_.inventory();
    const bool barInput = main && !main->isHo && !main->isIho && !isNonZero(cell(active, "#block_inventory_item_input"));
    if (barInput)
        inventory.handleBarInput();
    inventory.handleScrollArrows();
    return in.lookElement || in.pickElement || in.useTargetElement || in.gotoElement || in.moveElement ||
           in.hoverElement || inventory.bar().hoveredItem;
}

ESceneElement* HoContentInput::hoverTarget() const {
    const HoSceneInputRecord& in = record_;
    for (ESceneElement* element : {in.lookElement, in.pickElement, in.useTargetElement, in.useHoverElement,
                                   in.hoverElement, in.gotoElement})
        if (element)
            return element;
    return nullptr;
}

void HoContentInput::checkOverclick() {
    HoSceneInputRecord& in = record_;
    const int32_t timeout = roundToInt(100 * content_.engine()->configFloat("hud.overclick.timeout", 0.2f));
    const int32_t pause = roundToInt(100 * content_.engine()->configFloat("hud.overclick.pause", 20));
    HoScene* active = content_.scenes().activeScene();
    const bool overTarget = hoverTarget() != nullptr;
    if (in.click && active && !overTarget)
        raiseSignal(active, "dummy_click");
    if (holds(cell(content_.scenes().mainScene(), "#singleplay"), 1))
        return;
    if (overclickTimeout_ > 0 && --overclickTimeout_ == 0 && in.missClickCount > 0) {
        --in.missClickCount;
        overclickTimeout_ = timeout;
    }
    if (!(numberOr(content_.cells().paused(), 0) >= 1) && in.penaltyCountdown > 0 && --in.penaltyCountdown > 0)
        content_.tickState().block();
    if (content_.tickState().waiting() || !active || !(active->isHo || numberOr(cell(active, "#has_overclick"), 0) > 0))
        return;
    if (overTarget) {
        if (in.click)
            in.missClickCount = 0;
        return;
    }
    if (!in.click)
        return;
    // Without a limit the author never asked for a penalty.
    const EValue* limit = cell(content_.scenes().gameScene(), "##overclick_limit");
    if (overclickTimeout_ > 0 && pointerY_ < content_.engine()->configFloat("hud.overclick.limit_y", 1300)) {
        ++in.missClickCount;
        if (limit && limit->kind() == vtNumber && in.missClickCount >= roundToInt(limit->number())) {
            in.click = false;
            in.missClickCount = 0;
            in.penaltyCountdown = pause;
            if (HoScriptFunction* punish = definedFunction(active, "ho_punishment"))
                punish->call(false, nullptr);
            content_.tickState().block();
        }
    }
    overclickTimeout_ = timeout;
}

void HoContentInput::raiseWheelSignals() {
    const int16_t wheel = content_.engine()->input.wheelDelta;
    HoScene* active = content_.scenes().activeScene();
    if (active && wheel != 0)
        raiseSignal(active, wheel > 0 ? "mouse_wheel_up" : "mouse_wheel_down");
}

void HoContentInput::forEachHoverScene(const std::function<void(HoScene&)>& operation) {
    auto apply = [&operation](HoScene* scene) {
        if (scene)
            operation(*scene);
    };
    const HoContentLayers& layers = content_.scenes().layers();
    apply(content_.scenes().gameScene());
    apply(content_.scenes().mainScene());
    for (const auto& record : content_.miniScenes().bottom())
        apply(record->scene);
    if (!isNonZero(cell(content_.scenes().mainScene(), "#no_hud")))
        apply(layers.hud);
    apply(layers.inventory);
    for (const auto& record : content_.miniScenes().top())
        apply(record->scene);
    apply(layers.overHud);
    apply(layers.systemMessages);
    apply(layers.pointers);
}

void HoContentInput::updateHoverSounds() {
    forEachHoverScene([](HoScene& scene) {
        for (ESceneElement* element : heldPointers(scene.elements()))
            element->updateHoverSound();
    });
}

void HoContentInput::resetHovers() {
    forEachHoverScene([](HoScene& scene) {
        for (ESceneElement* element : heldPointers(scene.elements()))
            element->resetHover();
    });
}

void HoContentInput::dropTextInputFocus() {
    HoScene* active = content_.scenes().activeScene();
    ESceneElement* focused = active ? active->findFocusedTextInput() : nullptr;
    if (focused && focused->textInput)
        focused->textInput->focused = false;
}

void HoContentInput::startPenaltyEffect() {
    const HoContentLayers& layers = content_.scenes().layers();
    ESceneElement* source = layers.particles ? layers.particles->findElement("ho_punishment") : nullptr;
    if (source)
        penaltyEffect_ =
            content_.particlePools()->emitEffect(source, true, layers.hud, nullptr, pointerX_, pointerY_, -1, false);
}

void HoContentInput::updatePenaltyEffect() {
    if (!penaltyEffect_)
        return;
    penaltyEffect_->offsetX = pointerX_;
    penaltyEffect_->offsetY = pointerY_;
    penaltyEffect_->update(record_.penaltyCountdown > 0 ? 2 : 0);
}

void HoContentInput::renderPenaltyEffect() {
    if (penaltyEffect_)
        penaltyEffect_->render(1, false);
}
