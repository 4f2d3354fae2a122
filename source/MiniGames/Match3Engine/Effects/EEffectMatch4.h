#pragma once

#include "MiniGames/Match3Engine/Effects/EEffect.h"

#include <vector>

namespace NSMatch3 {

class EField;

// A match of four or more: over 30 steps the other figures slide into the first cell's, then
// their cells are cleared and the first figure implodes.
class EEffectMatch4 : public EEffect {
public:
    static constexpr uint32_t kSteps = 30;

    // cells: the match, the swapped cell first (it is the effect's target).
    EEffectMatch4(EField& first, const std::vector<EField*>& cells);

    void step() override;
    void onFinished() override;

    EField& first;
    std::vector<EField*, EKeptAllocator<EField*>> cells;
};

} // namespace NSMatch3
