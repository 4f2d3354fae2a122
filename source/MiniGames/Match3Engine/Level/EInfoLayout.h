#pragma once

#include <cstddef>
#include <cstdint>

// Byte layout of a ".m3bin" level file, shared by the engine's reader and the m3level tool.
// Every number is little-endian; a file is a 48-byte header followed by board records.
namespace NSMatch3::layout {

constexpr uint32_t kMagic = 0x4D334900; // bytes 00 49 33 4D
constexpr uint32_t kVersion = 1;

constexpr size_t kHeaderSize = 48;
constexpr size_t kMagicAt = 0;
constexpr size_t kVersionAt = 4;
constexpr size_t kFileSizeAt = 8;
constexpr size_t kRecordCountAt = 32;

// A board record: columns, rows, a float kept for the tools, the drop side, 20 x 20 cells
// (row-major, 20 per row whatever the board's size), then the figure table.
constexpr size_t kRecordSize = 105856;
constexpr size_t kColumnsAt = 0;
constexpr size_t kRowsAt = 4;
constexpr size_t kReservedAt = 8;
constexpr size_t kDropSideAt = 12;
constexpr size_t kCellsAt = 16;
constexpr size_t kCellSize = 264;
constexpr size_t kFiguresAt = 105616;
constexpr size_t kFigureSize = 8; // kind id, then tint 0xRRGGBBAA

// A cell record.
constexpr size_t kCellFlagsAt = 0;
constexpr size_t kCellInitialAt = 4;
constexpr size_t kCellSpawnerAt = 8;
constexpr size_t kCellEnabledAt = 12; // one byte per drop side
constexpr size_t kCellUseSequenceAt = 16;
constexpr size_t kCellLoopSequenceAt = 17;
constexpr size_t kCellSequenceAt = 24; // 30 i32 slots
constexpr size_t kCellChancesAt = 144; // 30 f32 weights

constexpr int kGridSide = 20;
constexpr int kSlots = 30;

static_assert(kCellsAt + kGridSide * kGridSide * kCellSize == kFiguresAt);
static_assert(kFiguresAt + kSlots * kFigureSize == kRecordSize);
static_assert(kCellSequenceAt + kSlots * 4 == kCellChancesAt);
static_assert(kCellChancesAt + kSlots * 4 == kCellSize);

} // namespace NSMatch3::layout
