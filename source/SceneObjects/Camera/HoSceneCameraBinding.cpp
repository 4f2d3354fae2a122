// The camera's link to its scene: the CAMERA element and the camera variables.
#include "SceneObjects/Camera/HoSceneCamera.h"

#include "SceneObjects/Element/ESceneElement.h"

namespace {

float numberOr(const EValue* cell, float fallback) {
    return cell && cell->kind() == vtNumber ? cell->number() : fallback;
}

void setIfNumber(EValue& cell, float value) {
    if (cell.kind() == vtNumber)
        cell.setNumber(value);
}

} // namespace

void HoSceneCamera::update() {
    ESceneElement* element = cameraElement;
    if (!element && !oldLogic)
        return; // the new logic needs its CAMERA: the view stays as it is
    const HoCameraVariables variables{numberOr(cameraX, 0), numberOr(cameraY, 0), numberOr(cameraScale, 1)};
    HoCameraPlacement placement;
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
    if (element && !oldLogic) {
        HoTransform& t = element->transform;
        setIfNumber(t.x, placement.absX);
        setIfNumber(t.y, placement.absY);
        setIfNumber(t.scaleX, placement.absScaleX);
        setIfNumber(t.scaleY, placement.absScaleY);
    }
}
