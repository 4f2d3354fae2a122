#pragma once

#include "MiniGames/Match3Engine/Effects/EEffect.h"

namespace NSMatch3 {

// A node traces a figure-eight of the given amplitude around where it stood, back at the start
// after the last step; a random half of the whirls turn the other way. The node stays where the
// last step put it.
class EEffectWhirl : public EEffect {
public:
    // A duration (seconds) that is negative or not finite counts as 0: the whirl ends at the next
    // list update.
    EEffectWhirl(EElement& node, float amplitude, float duration);

    void step() override;

    float amplitude;
    float startX;
    float startY;
};

} // namespace NSMatch3
