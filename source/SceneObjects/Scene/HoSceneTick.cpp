// A scene's 10 ms step and the update list it walks.
#include "SceneObjects/Scene/HoScene.h"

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
    // Walk stamp: a step's script may append, remove or reorder (see updateList_). Each element
    // ticked carries this walk's number; when the entry at the index is no longer the element
    // just ticked, the walk goes on from the first entry without it. One listed meanwhile has
    // none and is still ticked in this walk. The walk never runs inside itself: a scene's tick
    // comes only from its owner's frame.
    const uint32_t walk = ++updateWalk_;
    for (int i = 0; i < updateList_.count();) {
        ESceneElement* element = updateList_[i];
        if (element->tickedInWalk == walk) {
            ++i;
            continue;
        }
        element->tickedInWalk = walk;
        element->tick();
        element->updateEffects();
        i = i < updateList_.count() && updateList_[i] == element ? i + 1 : 0;
    }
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
