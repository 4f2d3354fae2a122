/*
 * Plays an appear or vanish transition by adding fixed amounts per step to the forced scales and
 * alphas of the element and two companion copies. create() checks the element, the constructor
 * fixes the duration, and start() then makes the copies and derives the amounts from that
 * duration. step() applies them and keeps the copies on the element's position. The element's own
 * scale is saved in start() and written back once, by the finishing step or by the destructor.
 */
#include "SceneObjects/Effects/Drawn/HoEffectGhost.h"

#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"

namespace {

void addNumber(EValue& cell, float amount) { cell.setNumber(cell.number() + amount); }

void forceScale(ESceneElement& element, float x, float y) {
    element.forcedScale = true;
    element.forcedScaleX = x;
    element.forcedScaleY = y;
}

} // namespace

HoEffectGhost* HoEffectGhost::create(ESceneElement* element, int mode, float time, bool countsActivity) {
    if (!element || !element->renderable || !element->scene)
        return nullptr;
    auto* ghost = new HoEffectGhost(element, mode, time, countsActivity);
    ghost->start();
    return ghost;
}

HoEffectGhost::HoEffectGhost(ESceneElement* target, int ghostMode, float seconds, bool counting)
    : HoEffect(target, kEffectGhost), mode(ghostMode),
      // A shorter (or negative) time would make no steps to divide by.
      time(seconds >= 0.01f ? seconds : 0.01f) {
    // NaN fails the comparison above as well and so becomes 0.01.
    countsActivity = counting;
    duration = effectSteps(time);
}

void HoEffectGhost::start() {
    ESceneElement& e = *element;
    // Saved before the scale is forced, because giveScaleBack() writes these values back.
    savedSx = rawNumber(e.sx);
    savedSy = rawNumber(e.sy);
    forceScale(e, savedSx, savedSy);
    scaleForced_ = true;

    ESceneElement& a = *first_.makeCompanionElement(e);
    forceScale(a, rawNumber(a.sx), rawNumber(a.sy));
    a.mesh.rows = 10;
    a.mesh.rowSpeed = 10;
    a.mesh.rowAmplitude = 1;
    a.mesh.columns = 10;
    a.mesh.columnSpeed = 10;
    a.mesh.columnAmplitude = 1;
    a.mesh.shading = 0;
    a.mesh.shadeColor = 0;
    // Made from the first copy rather than from the element, after the first copy's mesh values
    // are set.
    ESceneElement& b = *second_.makeCompanionElement(a);
    forceScale(b, rawNumber(b.sx), rawNumber(b.sy));

    for (ESceneElement* copy : {&a, &b}) {
        if (copy->renderable)
            copy->renderable->blendMode = 2;
        // Both copies start invisible; step() fades them in and out again.
        copy->a.setNumber(0);
    }
    halfScaleX = e.forcedScaleX * 0.5f;
    halfScaleY = e.forcedScaleY * 0.5f;
    // The share of a whole change that falls to one step. With 100 steps and a scale of 1, a
    // vanishing element loses 0.005 per step on its way to 0.5.
    const float u = 1.0f / float(duration);
    const float s1x = a.forcedScaleX, s1y = a.forcedScaleY, s2x = b.forcedScaleX, s2y = b.forcedScaleY;
    if (mode == kVanish) {
        // The growth is the total added over the run: the first copy heads for twice its scale,
        // the second for 1.1 times.
        firstGrowthX = s1x, firstGrowthY = s1y;
        secondGrowthX = 0.1f * s2x, secondGrowthY = 0.1f * s2y;
        e.setVisible(false, int32_t(duration), true, nullptr);
        elementStepX = -halfScaleX * u, elementStepY = -halfScaleY * u;
        secondStepX = secondGrowthX * u, secondStepY = secondGrowthY * u;
        firstStepX = firstGrowthX * u, firstStepY = firstGrowthY * u;
        a.angle.setNumber(a.angle.number() - 10);
        angleStep = 10 * u;
        // With a time of 1 and 100 steps, the copies gain 0.05 per step over the first fifth,
        // reaching about 1, hold until halfway, then lose 0.02 per step.
        firstAlphaStep = time * 0.05f;
        secondAlphaStep = -time * 0.02f;
    } else {
        for (ESceneElement* shown : {&e, &a, &b})
            shown->setVisible(true, 0, false, nullptr);
        firstGrowthX = 2 * s1x, firstGrowthY = 2 * s1y;
        secondGrowthX = 1.1f * s2x, secondGrowthY = 1.1f * s2y;
        e.a.setNumber(0);
        elementStepX = halfScaleX * u, elementStepY = halfScaleY * u;
        // Appearing runs the other way: the copies start enlarged, at 2 and 1.1 times their scale,
        // and shrink back to it, while the element grows from half its scale.
        secondStepX = -(1.1f * s2x - s2x) * u, secondStepY = -(1.1f * s2y - s2y) * u;
        firstStepX = -(2 * s1x - s1x) * u, firstStepY = -(2 * s1y - s1y) * u;
        forceScale(e, halfScaleX, halfScaleY);
        forceScale(a, 2 * s1x, 2 * s1y);
        forceScale(b, 1.1f * s2x, 1.1f * s2y);
        a.angle.setNumber(a.angle.number() + 10);
        angleStep = -10 * u;
        elementAlphaStep = u;
        // The fades are swapped too: a slow rise over the first half and a quick fall in the last
        // fifth.
        firstAlphaStep = time * 0.02f;
        secondAlphaStep = -time * 0.05f;
    }
}

HoEffectGhost::~HoEffectGhost() {
    // Does nothing if the finishing step has already given the scale back.
    giveScaleBack();
    second_.remove();
    first_.remove();
}

void HoEffectGhost::giveScaleBack() {
    if (!scaleForced_ || !element)
        return;
    // Cleared so that the scale is written back only once; otherwise the destructor would
    // overwrite a scale set after the effect had finished.
    scaleForced_ = false;
    element->forcedScale = false;
    element->sx.setNumber(savedSx);
    element->sy.setNumber(savedSy);
    element->markDirty();
}

void HoEffectGhost::step() {
    HoEffect::step();
    ESceneElement* a = first_.element;
    ESceneElement* b = second_.element;
    // If the element or a copy is gone, nothing moves any more.
    if (!element || !a || !b)
        return;
    // The finishing step restores the scale instead of adding another increment.
    if (finished) {
        giveScaleBack();
        return;
    }
    ESceneElement& e = *element;
    if (countsActivity && e.scene)
        if (HoSceneHost* host = e.scene->host())
            host->countActivity();
    a->x = e.x, a->y = e.y;
    b->x = e.x, b->y = e.y;
    b->angle = e.angle;
    const float progress = float(stepCount) / float(duration);
    // Set afresh from the element's angle, so the copy follows a turning element: it leads by 5 at
    // the halfway point and by 0 at the end.
    a->angle.setNumber(e.angle.number() + 10 - 10 * progress);
    e.forcedScaleX += elementStepX, e.forcedScaleY += elementStepY;
    b->forcedScaleX += secondStepX, b->forcedScaleY += secondStepY;
    a->forcedScaleX += firstStepX, a->forcedScaleY += firstStepY;
    const float p = progress * 100;
    const auto fadeCopies = [&](float amount) {
        addNumber(a->a, amount);
        addNumber(b->a, amount);
    };
    if (mode == kVanish) {
        if (p <= 20)
            fadeCopies(firstAlphaStep);
        if (p > 50)
            fadeCopies(secondAlphaStep);
    } else {
        // The element gains alpha throughout the run, while the copies hold theirs between 50 and
        // 80 percent.
        addNumber(e.a, elementAlphaStep);
        if (p <= 50)
            fadeCopies(firstAlphaStep);
        if (p > 80)
            fadeCopies(secondAlphaStep);
    }
    for (ESceneElement* changed : {&e, a, b})
        changed->markDirty();
}
