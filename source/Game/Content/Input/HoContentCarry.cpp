// What the pointer carries: a scene element taken up, its picture's reference, its way back.
#include "Game/Content/Input/HoContentInput.h"

#include "Game/Content/HoContent.h"

#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"

namespace {

// The picture the pointer shows for the carried element: in a hidden-object scene the record's
// picked element stands in for it. The element's own scene decides, not the active one, so that
// the reference dropped is the one taken even when a close-up opened meanwhile. Null when
// nothing is carried or it has no picture.
HoRenderable* carriedImage(const HoSceneInputRecord& input) {
    const ESceneElement* carried = input.carriedElement;
    if (!carried)
        return nullptr;
    if (carried->scene && carried->scene->isHo && carried->hoInfo && carried->hoInfo->picked)
        carried = carried->hoInfo->picked;
    return carried->renderable.get();
}

} // namespace

void HoContentInput::putBackCarriedElement() {
    if (ESceneElement* carried = record_.carriedElement) {
        carried->untake();
        record_.carriedElement = nullptr;
    }
}

bool HoContentInput::dropCarriedElement(HoScene* scene) {
    ESceneElement* carried = record_.carriedElement;
    if (!record_.click || !carried)
        return false;
    const ESceneElement* target = carried->hoInfo ? carried->hoInfo->target : nullptr;
    if (scene && (carried->scene == scene || (target && target->scene == scene))) {
        putBackCarriedElement();
        record_.click = false;
    }
    return true;
}

void HoContentInput::acquireCarriedImage() {
    if (HoRenderable* image = carriedImage(record_))
        image->acquire();
}

void HoContentInput::releaseCarriedImage() {
    if (HoRenderable* image = carriedImage(record_))
        image->release();
}

void HoContentInput::untakeHook(ESceneElement* element) {
    if (!element)
        return;
    EValue argument;
    argument.setElement(element);
    content_.inventory().callInventoryHook(kHookUntakeElement, &argument);
}
