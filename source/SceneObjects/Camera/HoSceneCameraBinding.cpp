// The camera's link to its scene: the CAMERA element and the camera variables.
#include "SceneObjects/Camera/HoSceneCamera.h"

#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

namespace {

// A cell that holds anything but a number keeps its content, so the camera's write-back cannot
// replace it.
void setIfNumber(EValue& cell, float value) {
    if (cell.kind() == vtNumber)
        cell.setNumber(value);
}

} // namespace

// The returned cell is what update reads on each call, so later changes to the variable reach the
// camera. An existing variable is reset to the given value.
EValue* HoSceneCamera::bindVariable(const char* name, float value) {
    EValue* cell = scene->findOrCreateVariable(name)->value;
    cell->setNumber(value);
    return cell;
}

// Needs the scene to be set; without one nothing is touched. With the new logic each call makes a
// fresh anchor element, so bind once per scene.
void HoSceneCamera::bind() {
    if (!scene)
        return;
    cameraX = bindVariable("#CAMERA_X", 0);
    cameraY = bindVariable("#CAMERA_Y", 0);
    cameraScale = bindVariable("#CAMERA_SCALE", 1);
    cameraElement = scene->findElement("CAMERA");
    // The old logic takes CAMERA as found, possibly null. It gets no anchor, and its CAMERA stays
    // on the scene's update list.
    if (oldLogic)
        return;
    // The screen origin is (0, 0) here, so the camera's rectangle is the screen's.
    if (!cameraElement) {
        cameraElement = scene->newElement("CAMERA");
        cameraElement->x.setNumber(centreX_);
        cameraElement->y.setNumber(centreY_);
    }
    cameraElement->baseWidth = screenW_;
    cameraElement->baseHeight = screenH_;

    // Children of the anchor stay where they are on the screen whatever the camera does.
    ESceneElement* anchor = scene->newElement("CAMERA_IGNORE");
    anchor->parent = cameraElement;
    anchor->parentName = cameraElement->name;
    anchor->baseWidth = screenW_;
    anchor->baseHeight = screenH_;
    // The offset is taken from the camera's pivot, with opposite signs for the two axes: pivots of
    // 0.5 on an 800 x 600 screen give x = -400 and y = 300.
    anchor->x.setNumber(-(EValue::numberOr(&cameraElement->transform.pivotX, 0.5f) * screenW_));
    anchor->y.setNumber(EValue::numberOr(&cameraElement->transform.pivotY, 0.5f) * screenH_);
    anchor->transform.pivotX.setNumber(0);
    anchor->transform.pivotY.setNumber(0);
    anchor->childrenFlipped = true;
    scene->appendToUpdateList(anchor);
    ignoreAnchor = anchor;

    scene->findOrCreateVariable("$CAMERA_IGNORE")->value->setElement(anchor);
    scene->findOrCreateVariable("$CAMERA")->value->setElement(cameraElement);
    // The camera brings CAMERA up to date itself, before it reads it.
    scene->removeFromUpdateList(cameraElement);
}

// Only the camera's own pointers are dropped here; elements and variables stay in the scene.
// Clearing the pending flag keeps an old request from running against the next scene.
void HoSceneCamera::unbind() {
    cameraElement = nullptr;
    ignoreAnchor = nullptr;
    cameraX = cameraY = cameraScale = nullptr;
    reparentPending = false;
}

// The order matters: CAMERA is refreshed, copied into a placement, run through computeView and
// written back, and only then are ignoring elements moved under the anchor.
void HoSceneCamera::update() {
    ESceneElement* element = cameraElement;
    if (!element && !oldLogic)
        return; // the new logic needs its CAMERA: the view stays as it is
    // With the new logic bind took CAMERA off the update list, so without these calls its
    // transform would go stale.
    if (element && !oldLogic) {
        element->update();
        element->tick();
        element->updateEffects();
    }
    const HoCameraVariables variables{EValue::numberOr(cameraX, 0), EValue::numberOr(cameraY, 0), EValue::numberOr(cameraScale, 1)};
    HoCameraPlacement placement;
    // Only the old logic can get here without an element; the placement then keeps its defaults.
    if (element) {
        const HoTransform& t = element->transform;
        placement.present = true;
        placement.visible = element->visible;
        placement.absX = t.x.number();
        placement.absY = t.y.number();
        placement.absScaleX = t.scaleX.number();
        placement.absScaleY = t.scaleY.number();
        placement.absAngle = t.angle.number();
        placement.localAngle = element->angle.number();
        placement.centerX = element->cx.number();
        placement.centerY = element->cy.number();
        placement.pivotX = t.pivotX.number();
        placement.pivotY = t.pivotY.number();
        placement.baseWidth = element->baseWidth;
        placement.baseHeight = element->baseHeight;
    }
    computeView(placement, variables);
    // Position and scale go back as they stand after computeView; angle, pivots and size are not
    // written.
    if (element && !oldLogic) {
        HoTransform& t = element->transform;
        setIfNumber(t.x, placement.absX);
        setIfNumber(t.y, placement.absY);
        setIfNumber(t.scaleX, placement.absScaleX);
        setIfNumber(t.scaleY, placement.absScaleY);
    }
    if (reparentPending && !oldLogic) {
        reparentPending = false;
        reparentIgnoredElements();
    }
}

// Moves whole trees, not single elements: if C is flagged in the chain A > B > C, it is A that
// goes under the anchor, and B and C follow.
void HoSceneCamera::reparentIgnoredElements() {
    if (!scene || !ignoreAnchor)
        return;
    const ESceneMembers& elements = scene->elements();
    const int count = elements.count();
    for (int i = 0; i < count; ++i) {
        ESceneElement* element = elements[i].get();
        if (element == ignoreAnchor || element->ignoreCamera.kind() != vtNumber || element->ignoreCamera.number() != 1)
            continue;
        // The topmost ancestor below the anchor (or the root); a parent cycle ends the walk
        // without a result.
        ESceneElement* top = element;
        int steps = 0;
        // A chain without a cycle has fewer steps than there are elements, so passing count proves
        // a cycle.
        while (top->parent && top->parent != ignoreAnchor && steps <= count) {
            top = top->parent.get();
            ++steps;
        }
        if (steps > count) {
            KLog::print("Element %s is in a parent cycle: it does not ignore the camera", element->name);
            continue;
        }
        // CAMERA is the anchor's parent, so putting it below the anchor would close a loop. A
        // flagged element under CAMERA itself therefore stays where it is.
        if (top->parent == ignoreAnchor || top == cameraElement || top == ignoreAnchor)
            continue;
        top->parent = ignoreAnchor;
        scene->reorderElementTree(top);
    }
}
