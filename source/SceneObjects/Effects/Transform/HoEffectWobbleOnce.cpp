/*
 * Scales an element by a fading sine and cosine, and lists the elements being wobbled so that
 * isWobbling can answer. The constructor saves the scale and adds the element; onFinished removes
 * it and restores the scale. The destructor calls onFinished too, so it must bear running twice.
 */
#include "SceneObjects/Effects/Transform/HoEffectWobbleOnce.h"

#include "Core/App/HoTrig.h"
#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Names/EWellKnownNames.h"
#include "SceneObjects/Element/ESceneElement.h"

namespace {

// Every element with a running wobble-once, once per effect. Never destroyed: effects may
// outlive static destruction order.
EArray<ESceneElement*, 0>& wobblingElements() {
    static auto* elements = new EArray<ESceneElement*, 0>();
    return *elements;
}

void setScale(ESceneElement& element, float x, float y) {
    // Going through getMember also marks the element and its ancestors dirty.
    if (EValue* cell = element.getMember(EName::sx))
        cell->setNumber(x);
    if (EValue* cell = element.getMember(EName::sy))
        cell->setNumber(y);
}

} // namespace

HoEffectWobbleOnce::HoEffectWobbleOnce(ESceneElement* target) : HoEffect(target, kEffectWobbleOnce) {
    if (!element)
        return;
    savedSx = baseSx = rawNumber(element->sx);
    savedSy = baseSy = rawNumber(element->sy);
    wobblingElements().append(element);
}

HoEffectWobbleOnce::~HoEffectWobbleOnce() {
    finished = true;
    HoEffectWobbleOnce::onFinished();
}

bool HoEffectWobbleOnce::isWobbling(const ESceneElement* element) {
    return element && wobblingElements().indexOf(const_cast<ESceneElement*>(element)) >= 0;
}

void HoEffectWobbleOnce::step() {
    if (!element || rawNumber(element->a) == 0) {
        finished = true;
        return;
    }
    phase += phaseStep;
    if (phase > 360)
        phase -= 360;
    // Damping 0 means no fading: the swing keeps its full size and only "a" at 0 ends it from
    // within step.
    if (damping == 0)
        factor = 1;
    float u = tableSin(phase) * amplitudeX, v = tableCos(phase) * amplitudeY;
    if (damping != 0) {
        u *= factor;
        v *= factor;
    }
    // A base of 0 counts as 1, or the product would stay 0 and nothing would swing.
    float tx = (baseSx == 0 ? 1 : baseSx) * (u + 1);
    float ty = (baseSy == 0 ? 1 : baseSy) * (v + 1);
    if (easing != 0) {
        const float sx = rawNumber(element->sx), sy = rawNumber(element->sy);
        // Goes 1 / easing of the way: from 1 toward 0.8 with easing 5 gives 0.96.
        tx = (tx - sx) / easing + sx;
        ty = (ty - sy) / easing + sy;
    }
    setScale(*element, tx, ty);
    if (damping != 0) {
        factor *= damping;
        // With the default damping of 0.97 this takes about 152 steps.
        if (factor < 0.01f)
            finished = true;
    }
}

void HoEffectWobbleOnce::onFinished() {
    if (!element)
        return;
    EArray<ESceneElement*, 0>& list = wobblingElements();
    while (list.remove(element))
        ;
    setScale(*element, savedSx, savedSy);
}
