/*
 * Makes the element pulse additively over a steady copy of itself, driving its alpha and, if
 * asked, its size from one running phase. The destructor ends the glow by setting blend mode 0 and
 * alpha 1, and restores the saved size.
 */
#include "SceneObjects/Effects/Drawn/HoEffectShine.h"

#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"

#include <cmath>

HoEffectShine::HoEffectShine(float pulseSpeed, ESceneElement* target, bool keeping, float alphaPulse, float sizePulse)
    : HoEffect(target, kEffectShine), speed(pulseSpeed), alphaAmplitude(alphaPulse), sizeAmplitude(sizePulse),
      keep(keeping) {
    if (!element) {
        finished = true;
        return;
    }
    if (ESceneElement* copy = companion.makeCompanionElement(*element)) {
        copy->forcedScaleX = rawNumber(copy->sx);
        copy->forcedScaleY = rawNumber(copy->sy);
        copy->a.setNumber(1);
    }
    // The resting size is the base for each pulse, so the changes do not build up.
    restWidth = element->baseWidth;
    restHeight = element->baseHeight;
    if (element->renderable)
        element->renderable->blendMode = 2;
    element->a.setNumber(0.1f);
}

HoEffectShine::~HoEffectShine() {
    if (element) {
        if (element->renderable)
            element->renderable->blendMode = 0;
        element->baseWidth = restWidth;
        element->baseHeight = restHeight;
        element->a.setNumber(1);
        element->markDirty();
    }
    companion.remove();
}

void HoEffectShine::step() {
    if (!element)
        return;
    phase += speed * 0.01f;
    ESceneElement* copy = companion.element;
    if (copy) {
        copy->x = element->x;
        copy->y = element->y;
    }
    if (sizeAmplitude > 0) {
        // Sine and cosine make width and height swell in turn. An amplitude of 0.1 keeps both
        // between 0.9 and 1.1 times the resting size.
        element->baseWidth = (std::sin(phase) * sizeAmplitude + 1) * restWidth;
        element->baseHeight = (std::cos(phase) * sizeAmplitude + 1) * restHeight;
    }
    if (copy) {
        copy->baseWidth = element->baseWidth;
        copy->baseHeight = element->baseHeight;
        copy->markDirty();
    }
    element->a.setNumber(std::sin(phase) * alphaAmplitude + 0.01f);
    element->markDirty();
    // Without keep, the effect ends after one half wave: at speed 10, amplitude 1 and a phase
    // starting at 0, the alpha first drops below 0 on step 32.
    if (!keep && rawNumber(element->a) <= 0)
        finished = true;
}
