#pragma once

#include "MiniGames/Match3Engine/Level/EInfoTable.h"

#include <array>
#include <cstdint>
#include <vector>

namespace NSMatch3 {

class EField;

// A cell's source of new figures: a fixed sequence of figure slots, used once or looping, and
// weighted chances by slot for when there is no sequence or it is used up. Owned by its cell.
class ESpawner {
public:
    struct CFigureChanse {
        int32_t value = -1; // the record's sequence entry of the same index
        float chance = 0;   // percent: the chances sum to 100, or are all 0
    };

    explicit ESpawner(EField& cell) : cell(cell) {}

    // Takes the spawner settings of a cell record. Chances are scaled to a sum of 100; negative
    // or non-finite ones count as 0, so one bad weight cannot spoil the others.
    void load(const ECellInfo& record);

    bool isEnabled(int32_t dropSide) const { return dropSide >= 0 && dropSide < 4 && enabled[size_t(dropSide)]; }

    // The next slot of the sequence, or -2 when the spawner has no sequence turn left (it then
    // spawns by chance). A looping sequence starts again after its last entry.
    int32_t nextSequenceSlot();

    // The slot that a draw r (0 to 99.99) picks: the first with a chance whose running sum of
    // chances reaches r, else the one with the largest chance (the first of equal ones); -1 when
    // every chance is 0.
    int32_t chooseSlot(float r) const;

    // Places a figure in the empty cell when the spawner is enabled for the board's drop side
    // and the cell downstream is still: from the sequence while it has turns, else by chance.
    // "e_m3_on_spawn" may refuse the figure or name a replacement.
    bool spawn();
    // A figure of a chance-drawn slot, starting at offset from the cell centre.
    bool spawnRandom(float offsetX, float offsetY);
    // Replaces the cell's figure with one of slot (below 0: drawn by chance, which asks the
    // script again). After 11 replacements in one spawn the figure placed last stays.
    bool respawnAs(int32_t slot, float offsetX, float offsetY);

    EField& cell;
    std::array<bool, 4> enabled{};
    bool useSequence = false;
    bool loopSequence = false;
    std::vector<int32_t> sequence; // 30 slots when the sequence is used, else empty
    int32_t position = 0;
    std::array<CFigureChanse, layout::kSlots> chances{};
    int32_t replacements = 0;

private:
    // The script's word on the figure just placed: kept (it slides in), refused or replaced.
    bool settle(float offsetX, float offsetY);
    void enter(float offsetX, float offsetY);
};

} // namespace NSMatch3
