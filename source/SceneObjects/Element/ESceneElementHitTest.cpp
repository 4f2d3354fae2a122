// Whether a screen point hits an element: hotspot polygons, else the rectangle refined by the
// ".hit" mask; and the element predicates the input pass and the event blocks read.
#include "SceneObjects/Element/ESceneElement.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Names/HoNames.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElementHotspot.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"

#include <string>

namespace {

bool isNumber(const EValue& cell, float number) {
    return cell.kind() == vtNumber && cell.number() == number;
}

// Inside a convex polygon when every edge term has the same sign (zero allowed), so a polygon
// authored either way round hits. points holds count points and a closing copy of the first.
bool polygonContains(const EVector2* points, int count, float x, float y) {
    bool anyPositive = false, anyNegative = false;
    for (int j = 0; j < count; ++j) {
        const EVector2& a = points[j];
        const EVector2& b = points[j + 1];
        const float term = (b.y - a.y) * (x - a.x) - (b.x - a.x) * (y - a.y);
        anyPositive |= term > 0;
        anyNegative |= term < 0;
    }
    return !(anyPositive && anyNegative);
}

} // namespace

bool ESceneElement::hitTest(float px, float py, float* localX, float* localY) {
    // While a zoom zone pans, only what lies over its background answers.
    if (scene && scene->isZoomZone) {
        const HoSceneVariable* panning = scene->findVariable("#e_is_panning");
        ESceneElement* background = panning && isNumber(*panning->value, 1) ? scene->findElement("BACKGROUND") : nullptr;
        if (background && background != this) {
            const ENamedValue* forceClick = findProperty(gameNames().intern("force_click"), true);
            if (!(forceClick && isNumber(forceClick->value, 1)) && !background->hitTest(cx.number(), cy.number()))
                return false;
        }
    }

    float sceneX = px, sceneY = py;
    if (scene && !(scene->camera.oldLogic && ignoreCamera.number() != 0))
        scene->camera.screenToScene(sceneX, sceneY);

    const float rx = sceneX - transform.x.number(), ry = sceneY - transform.y.number();
    const float c = tableCos(-transform.angle.number()), s = tableSin(-transform.angle.number());
    const float lx = rx * c + ry * s, ly = ry * c - rx * s;
    const float w = transform.width.number(), h = transform.height.number();
    const float ux = transform.pivotX.number() * w + lx, uy = transform.pivotY.number() * h + ly;
    if (localX)
        *localX = ux;
    if (localY)
        *localY = uy;

    bool polygons = false;
    for (int i = 0; i < hotspotCount; ++i) {
        const ESceneElementHotspot& hotspot = hotspots[i];
        if (hotspot.count <= 2 || !hotspot.points)
            continue;
        polygons = true;
        if (polygonContains(hotspot.points, hotspot.count, lx, ly))
            return true;
    }
    if (polygons)
        return false;

    if (!(ux >= 0 && ux < w && uy >= 0 && uy < h))
        return false;
    if (hitMask.empty())
        return true;
    const int64_t col = int64_t(float(hitMask.width()) / w * ux);
    const int64_t row = int64_t(float(hitMask.height()) / h * uy);
    const int64_t index = row * hitMask.width() + col;
    if (index < hitMask.pixelCount())
        return hitMask.bit(index);
    std::string message = std::string("IF YOU SEE THIS MESSAGE REPORT THIS PROBLEM TO QUILLON: Element - ") +
                          (name ? name : "") + ", Scene - " + (scene && scene->fullName ? scene->fullName : "");
    if (message.size() > 1023)
        message.resize(1023);
    // Hit tests run every frame the pointer moves: told once a set-up of the scene.
    if (scene && !scene->toldCauses().first(message))
        return false;
    if (HoEngine* engine = HoEngine::instance())
        engine->reportError(message.c_str());
    else
        KLog::print("%s", message.c_str());
    return false;
}

void ESceneElement::loadHitMask() {
    hitMask.clear();
    if (renderable && renderable->kind == kRenderableSceneImage)
        hitMask.load(HoHitMask::pathForImage(renderable->name));
}

bool ESceneElement::isActive() const {
    return roundToInt(active.number()) > 0;
}

bool ESceneElement::isProActive() const {
    return roundToInt(proActive.number()) != 0;
}

bool ESceneElement::isNoHint() const {
    return roundToInt(noHint.number()) != 0;
}
