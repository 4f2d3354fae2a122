#pragma once

#include "MiniGames/Match3Engine/Level/EInfoLayout.h"

#include <array>
#include <cstdint>

namespace NSMatch3 {

// One cell of a board record: its flags, the figure it starts with and its spawner settings.
struct ECellInfo {
    static constexpr uint8_t kExists = 0x01;
    static constexpr uint8_t kLocked = 0x04;  // its figure never moves
    static constexpr uint8_t kClosed = 0x08;  // never receives or spawns a figure
    static constexpr uint8_t kNoMatch = 0x40; // its figure never takes part in a match

    uint8_t flags = kExists;
    int32_t initialSlot = -1; // -1: starts empty
    bool hasSpawner = false;
    std::array<bool, 4> spawnerEnabled{}; // by drop side
    bool useSequence = false;
    bool loopSequence = false;
    std::array<int32_t, layout::kSlots> sequence; // figure slots, -1 for a turn without figure
    std::array<float, layout::kSlots> chances{};  // weights by figure slot, any scale

    ECellInfo() { sequence.fill(-1); }
};

// One entry of the figure table: the kind id that matches compare and the tint, 0xRRGGBBAA.
struct EFigureInfo {
    int32_t kind = 0;
    uint32_t tint = 0xFFFFFFFF;
};

// A board's level record: size, drop side, the 20 x 20 cell table (only rows below `rows` and
// columns below `columns` are used) and the figure table of the 30 figure slots. Records that
// come from a file are checked on reading (EInfoFile), so columns and rows lie in 1..20, the
// drop side in 0..3 and every slot number in -1..29.
struct EInfoTable {
    int32_t columns = 9;
    int32_t rows = 9;
    float reserved = 3.0f; // kept for the tools, never used
    int32_t dropSide = 2;  // figures fall 0 up, 1 right, 2 down, 3 left
    std::array<ECellInfo, layout::kGridSide * layout::kGridSide> cells;
    std::array<EFigureInfo, layout::kSlots> figures;

    ECellInfo& cell(int row, int column) { return cells[size_t(row * layout::kGridSide + column)]; }
    const ECellInfo& cell(int row, int column) const { return cells[size_t(row * layout::kGridSide + column)]; }

    // The built-in 9 x 9 board of a scene without a level file: figures of slots 0 to 4 enter
    // with equal chances from whichever side is upstream. Built once on first use, from any
    // thread, and kept until exit.
    static const EInfoTable& makeDefault();
};

} // namespace NSMatch3
