// A ".m3bin" match-3 level file: header, then board records.
#include "MiniGames/Match3Engine/Level/EInfoFile.h"
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    auto file = NSMatch3::EInfoFile::parse(data, size, "fuzz.m3bin");
    // Boards read their record the way the scene pairs them, and index cells and slots with it.
    for (size_t board = 0; board < 3; ++board) {
        const NSMatch3::EInfoTable& table = NSMatch3::EInfoFile::recordForBoard(file.get(), board);
        // Kinds are any 32-bit numbers: their sum is kept in 64 bits, where cells times slots
        // of an input cannot make it overflow.
        volatile int64_t used = table.dropSide;
        for (int row = 0; row < table.rows; ++row)
            for (int column = 0; column < table.columns; ++column) {
                const NSMatch3::ECellInfo& cell = table.cell(row, column);
                if (cell.initialSlot >= 0)
                    used = used + table.figures[size_t(cell.initialSlot)].kind;
                for (int32_t slot : cell.sequence)
                    if (slot >= 0)
                        used = used + table.figures[size_t(slot)].kind;
            }
    }
    return 0;
}
