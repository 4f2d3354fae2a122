// Carrying: an element taken onto the pointer, picked in a hidden-object scene, or given back.
#include "SceneObjects/Element/ESceneElement.h"

#include "Core/App/HoScreen.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"

namespace {

// Lengths in ticks of 10 ms: the carry fade takes 50 ms, the found image's 200 ms.
constexpr int32_t kCarryFadeTicks = 5;
constexpr int32_t kFoundFadeTicks = 20;

HoSceneHost* hostOf(const ESceneElement& element) {
    return element.scene ? element.scene->host() : nullptr;
}

} // namespace

void ESceneElement::carry() {
    HoSceneHost* host = hostOf(*this);
    HoSceneInputRecord* input = host ? host->inputRecord() : nullptr;
    if (!input)
        return;
    float px = 0, py = 0;
    host->pointerPosition(px, py);
    // Keeps the pointer's distance from the element's position: a pointer at (300, 200) over an
    // element at (280, 190) gives (20, 10).
    grabOffsetX = px - EValue::readNumber(&transform.x);
    grabOffsetY = py - EValue::readNumber(&transform.y);
    setVisible(false, kCarryFadeTicks, true, nullptr);
    // This must come before the new element is recorded, because untake releases the carried image
    // and clears carriedElement. Taking the element already carried skips it, or the element would
    // show itself again.
    if (ESceneElement* previous = input->carriedElement; previous && previous != this)
        previous->untake();
    input->carriedElement = this;
    host->acquireCarriedImage();
}

void ESceneElement::pickOrTake() {
    HoSceneHost* host = hostOf(*this);
    HoSceneInputRecord* input = host ? host->inputRecord() : nullptr;
    if (!input || !hoInfo || !hoInfo->item || !host->isHoItemPickable(hoInfo->item))
        return;
    input->missClickCount = 0;
    // Without a target there is nothing to use the item on, so it is picked at once instead of
    // being carried.
    if (!hoInfo->target) {
        pick();
        return;
    }
    carry();
    if (scene->isHo)
        scene->callHoFunction("ho_take", this);
}

void ESceneElement::take() {
    HoSceneHost* host = hostOf(*this);
    HoSceneInputRecord* input = host ? host->inputRecord() : nullptr;
    // An element with a hidden-object record is refused here; it goes onto the pointer through
    // pickOrTake.
    if (!input || hoInfo)
        return;
    input->heldItem = nullptr;
    carry();
}

void ESceneElement::pick() {
    HoSceneHost* host = hostOf(*this);
    HoSceneElementHoInfo* record = hoInfo;
    if (!host || !record || !record->item || record->found)
        return;
    record->foundTriggered = true;
    // Only a target that is visible now takes the item. This path returns with found still false,
    // so the guard above does not stop a later pick.
    if (ESceneElement* target = record->target; target && target->visible) {
        // Used on its target: placed, not found.
        host->releaseCarriedImage();
        if (HoSceneInputRecord* input = host->inputRecord())
            input->carriedElement = nullptr;
        visible = false;
        scene->callHoFunction("ho_placed", this);
        return;
    }
    record->found = true;
    // Zero means not numbered yet; an index already given is kept.
    if (record->foundIndex == 0)
        record->foundIndex = host->noteHoItemFound(record->item);
    ESceneElement* picked = record->picked ? record->picked : this;
    if (picked != this)
        picked->setVisible(true, kFoundFadeTicks, true, nullptr);
    // The animation state lives in the shown image's own record; without one, only the fade runs.
    if (HoSceneElementHoInfo* flight = picked->hoInfo) {
        // The found image plays its animation from in front of everything.
        flight->disappearing = true;
        flight->timer = -70;
        flight->sweep = 0;
        flight->minX = flight->minY = 0;
        flight->maxX = screenWidth;
        flight->maxY = screenHeight;
        picked->bringToFront();
    }
    scene->callHoFunction("ho_found", this);
    touched = true;
}

void ESceneElement::bringToFront() {
    savedZ = EValue::readNumber(&z);
    const ESceneMembers& elements = scene->elements();
    // With elements[0] at z 10 the forced z is 9; with no elements it is -1.
    const float front = elements.count() > 0 ? elements[0]->getZ() : 0;
    forcedZ = true;
    forcedZValue = front - 1;
}

void ESceneElement::untake() {
    HoSceneHost* host = hostOf(*this);
    HoSceneInputRecord* input = host ? host->inputRecord() : nullptr;
    if (!input)
        return;
    host->releaseCarriedImage();
    // The carried element is cleared before ho_untake runs, whereas the host's hook below runs
    // while it is still recorded.
    if (hoInfo) {
        setVisible(true, kCarryFadeTicks, true, nullptr);
        input->carriedElement = nullptr;
        scene->callHoFunction("ho_untake", this);
        return;
    }
    host->untakeHook(this);
    input->carriedElement = nullptr;
    setVisible(true, kCarryFadeTicks, true, nullptr);
}
