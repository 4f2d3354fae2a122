/*
 * Sets up the shared value ramp for an element's highlight and, when asked, reports activity to
 * the scene's host before each step is counted.
 */
#include "SceneObjects/Effects/Values/HoEffectHover.h"

#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"

namespace {

float hoverTarget(bool hoverIn, float value) {
    if (!hoverIn)
        return 0;
    // 0.5 stays 0.5, while 1, 3 and -2 all become 1; so does NaN, since it fails both comparisons.
    return value >= -1 && value < 1 ? value : 1;
}

} // namespace

HoEffectHover::HoEffectHover(ESceneElement* target, bool hoverIn, bool counting, float value, float time)
    // The element owns the effect and its highlight cell: they go together.
    : HoEffectValueRamp(target, kEffectHover,
                        target ? EValuePosition(&target->highlight, ELifetimes::kForever) : EValuePosition(),
                        hoverTarget(hoverIn, value), time) {
    countsActivity = counting;
    // The constructor's parameter hides the ramp's target, so this-> is needed to compare with the
    // goal value.
    if (!cell || EValue::readNumber(cell.get()) == this->target)
        finished = true;
}

void HoEffectHover::beforeCount() {
    if (!countsActivity || !element || !element->scene)
        return;
    if (HoSceneHost* host = element->scene->host())
        host->countActivity();
}
