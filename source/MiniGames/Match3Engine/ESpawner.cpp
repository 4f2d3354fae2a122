#include "MiniGames/Match3Engine/ESpawner.h"

#include <cmath>

namespace NSMatch3 {

void ESpawner::load(const ECellInfo& record) {
    enabled = record.spawnerEnabled;
    useSequence = record.useSequence;
    loopSequence = record.loopSequence;
    position = 0;
    sequence.clear();
    if (useSequence)
        sequence.assign(record.sequence.begin(), record.sequence.end());
    float sum = 0;
    for (size_t i = 0; i < chances.size(); ++i) {
        const float chance = record.chances[i];
        chances[i] = {record.sequence[i], std::isfinite(chance) && chance > 0 ? chance : 0.0f};
        sum += chances[i].chance;
    }
    if (!std::isfinite(sum)) // weights near the float limit: keep their proportions
        for (CFigureChanse& entry : chances)
            entry.chance = entry.chance * 0x1p-64f;
    sum = 0;
    for (const CFigureChanse& entry : chances)
        sum += entry.chance;
    if (sum * 0.01f > 0)
        for (CFigureChanse& entry : chances)
            entry.chance *= 1 / (sum * 0.01f);
}

int32_t ESpawner::nextSequenceSlot() {
    if (!useSequence)
        return -2;
    if (loopSequence && position >= int32_t(sequence.size()))
        position = 0;
    if (position >= int32_t(sequence.size()))
        return -2;
    return sequence[size_t(position++)];
}

int32_t ESpawner::chooseSlot(float r) const {
    float sum = 0;
    for (size_t slot = 0; slot < chances.size(); ++slot) {
        sum += chances[slot].chance;
        if (sum >= r)
            return int32_t(slot);
    }
    int32_t best = -1;
    for (size_t slot = 0; slot < chances.size(); ++slot)
        if (chances[slot].chance > 0 && (best < 0 || chances[slot].chance > chances[size_t(best)].chance))
            best = int32_t(slot);
    return best;
}

} // namespace NSMatch3
