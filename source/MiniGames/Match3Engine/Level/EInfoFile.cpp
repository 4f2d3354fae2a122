/*
 * Turns the bytes of a level file into board records and picks the record a board plays. Reading
 * loads the file and passes its bytes to the parser, which checks the header and the record count
 * before it decodes the records cell by cell. A failure gives null, which recordForBoard accepts
 * and answers with the default table.
 */
#include "MiniGames/Match3Engine/Level/EInfoFile.h"

#include "Core/Resources/EFileBuffer.h"
#include "Platform/System/KLog.h"

#include <cstring>

namespace NSMatch3 {

namespace {

// Built byte by byte, so the result depends neither on the host's byte order nor on the alignment
// of the address.
uint32_t readLevelU32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

int32_t readLevelI32(const uint8_t* at) { return int32_t(readLevelU32(at)); }

float readLevelF32(const uint8_t* at) {
    const uint32_t bits = readLevelU32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Slot numbers index the 30-entry figure tables: anything else is an empty turn.
int32_t readLevelSlot(const uint8_t* at) {
    const int32_t slot = readLevelI32(at);
    return slot >= -1 && slot < layout::kSlots ? slot : -1;
}

void decodeLevelCell(const uint8_t* at, ECellInfo& cell) {
    using namespace layout;
    cell.flags = at[kCellFlagsAt];
    cell.initialSlot = readLevelSlot(at + kCellInitialAt);
    cell.hasSpawner = at[kCellSpawnerAt] != 0;
    for (size_t side = 0; side < 4; ++side)
        cell.spawnerEnabled[side] = at[kCellEnabledAt + side] != 0;
    cell.useSequence = at[kCellUseSequenceAt] != 0;
    cell.loopSequence = at[kCellLoopSequenceAt] != 0;
    for (size_t i = 0; i < kSlots; ++i) {
        cell.sequence[i] = readLevelSlot(at + kCellSequenceAt + 4 * i);
        cell.chances[i] = readLevelF32(at + kCellChancesAt + 4 * i);
    }
}

// Decodes one record; false when its size cannot index the cell table.
bool decodeLevelRecord(const uint8_t* at, EInfoTable& table) {
    using namespace layout;
    table.columns = readLevelI32(at + kColumnsAt);
    table.rows = readLevelI32(at + kRowsAt);
    // The size is stored before this check, so the caller can still log the refused values.
    if (table.columns < 1 || table.columns > kGridSide || table.rows < 1 || table.rows > kGridSide)
        return false;
    table.reserved = readLevelF32(at + kReservedAt);
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 3, and 5 gives 1.
    table.dropSide = ((readLevelI32(at + kDropSideAt) % 4) + 4) % 4;
    for (size_t i = 0; i < table.cells.size(); ++i)
        decodeLevelCell(at + kCellsAt + i * kCellSize, table.cells[i]);
    for (size_t i = 0; i < kSlots; ++i) {
        table.figures[i].kind = readLevelI32(at + kFiguresAt + i * kFigureSize);
        table.figures[i].tint = readLevelU32(at + kFiguresAt + i * kFigureSize + 4);
    }
    return true;
}

} // namespace

std::unique_ptr<EInfoFile> EInfoFile::read(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name + ".m3bin";
    EFileBuffer buffer;
    if (!buffer.load(path))
        return nullptr;
    // Parsing copies the values into the records, so the buffer may go when this returns.
    return parse(reinterpret_cast<const uint8_t*>(buffer.data.get()), size_t(buffer.size), path);
}

std::unique_ptr<EInfoFile> EInfoFile::parse(const uint8_t* data, size_t size, const std::string& path) {
    using namespace layout;
    if (!data || size < kHeaderSize)
        return nullptr;
    auto file = std::make_unique<EInfoFile>();
    file->magic = readLevelU32(data + kMagicAt);
    file->version = readLevelU32(data + kVersionAt);
    file->size = readLevelU32(data + kFileSizeAt);
    if (file->magic != kMagic || file->version != kVersion || file->size != size)
        return nullptr;
    const int32_t count = readLevelI32(data + kRecordCountAt);
    // Dividing the bytes after the header avoids overflow from a huge count: a file of 105904
    // bytes holds 48 + 105856, so a count of 2 is refused. A count of zero or less passes and
    // gives a file without records.
    if (count > 0 && (size - kHeaderSize) / kRecordSize < size_t(count)) {
        KLog::print("Match-3 level %s: %d boards need %llu bytes, the file has %zu", path.c_str(), count,
                    static_cast<unsigned long long>(kHeaderSize + uint64_t(count) * kRecordSize), size);
        return nullptr;
    }
    file->records.reserve(size_t(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) {
        EInfoTable& table = file->records.emplace_back();
        if (!decodeLevelRecord(data + kHeaderSize + size_t(i) * kRecordSize, table)) {
            KLog::print("Match-3 level %s: board %d is %d x %d, outside 1..20; it plays the default board",
                        path.c_str(), int(i), table.columns, table.rows);
            // The whole record is replaced, since decoding stopped before its cells and figures.
            table = EInfoTable::makeDefault();
        }
    }
    return file;
}

const EInfoTable& EInfoFile::recordForBoard(const EInfoFile* file, size_t index) {
    if (!file || file->records.empty())
        return EInfoTable::makeDefault();
    return file->records[index < file->records.size() ? index : file->records.size() - 1];
}

} // namespace NSMatch3
