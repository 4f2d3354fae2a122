/*
 * Runs an effect's start and end: construction finishes older effects of its key, and finish tells
 * the listener before the follow-up is queued.
 */
#include "MiniGames/Match3Engine/Effects/EEffect.h"

namespace NSMatch3 {

EEffect::EEffect(EElement& effectTarget, int32_t effectKey) : key(effectKey), target(&effectTarget) {
    effectTarget.finishEffects(effectKey);
}

void EEffect::finish() {
    finished = true;
    if (listener)
        listener->effectFinished(*this, 0);
    onFinished();
}

void EEffect::onFinished() {
    if (followUp)
        target->appendEffect(std::move(followUp));
}

} // namespace NSMatch3
