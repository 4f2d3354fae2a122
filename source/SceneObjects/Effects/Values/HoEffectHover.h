#pragma once

#include "SceneObjects/Effects/Values/HoEffectValueRamp.h"

// Fades the element's "highlight" in (to value when -1 <= value < 1, else to 1) or out (to 0).
// With countsActivity every step keeps the content set busy. Already at the target, it is
// finished at once.
class HoEffectHover : public HoEffectValueRamp {
public:
    HoEffectHover(ESceneElement* element, bool hoverIn, bool countsActivity, float value, float time);

protected:
    void beforeCount() override;
};
