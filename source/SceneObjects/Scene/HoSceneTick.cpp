// A scene's 10 ms step and the update list it walks.
#include "SceneObjects/Scene/HoScene.h"

#include "Core/Base/Containers/EWalkStamp.h"
#include "SceneObjects/Animation/ESceneElementProperty.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/HoSceneCode.h"

void HoScene::tick() {
    HoSceneCode running(this);
    tickScene();
}

void HoScene::render(float alpha) {
    HoSceneCode running(this);
    draw(alpha, &mainGroup, true);
}

void HoScene::tickScene() {
    ++tickCounter;
    advanceFrames();
    if (!camera.oldLogic)
        camera.update();
    if (firstTickPending) {
        updateAllAnimations();
        firstTickPending = false;
    }
    updateAnimations(true);
    updateElements();
    sortByZ();
}

void HoScene::updateElements() {
    // Walk stamp: a step's script may append, remove or reorder (see updateList_). The walk
    // never runs inside itself: a scene's tick comes only from its owner's frame.
    walkEachOnce(updateList_, ++updateWalk_, [](ESceneElement& element) -> uint32_t& { return element.tickedInWalk; },
                 [](ESceneElement& element) {
                     element.tick();
                     element.updateEffects();
                 });
}

ESceneElement* HoScene::newElement(const char* fullName) {
    ESceneElement* element = pools_->elements.allocate();
    element->init(this, fullName);
    mainGroup.members.append(element);
    return element;
}

ESceneElementProperty* HoScene::newTrack(ESceneElement* element, int32_t keyCapacity, EValue* cell) {
    ESceneElementProperty* track = pools_->tracks.allocate();
    track->init(element, keyCapacity, cell);
    tracks_.append(track);
    return track;
}

void HoScene::appendToUpdateList(ESceneElement* element) {
    if (!element || element->listed)
        return;
    updateList_.append(element);
    element->listed = true;
}

void HoScene::removeFromUpdateList(ESceneElement* element) {
    updateList_.removeOrdered(element);
    if (element)
        element->listed = false;
}
