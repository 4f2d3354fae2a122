#include "MiniGames/Match3Engine/EField.h"

#include "MiniGames/Match3Engine/EEffectBounce.h"

namespace NSMatch3 {

void EField::startBounce(float angle) { EEffect::start<EEffectBounce>(*this, angle); }

} // namespace NSMatch3
