#include "MiniGames/Match3Engine/Level/EInfoTable.h"

#include <memory>
#include <mutex>

namespace NSMatch3 {

namespace {

std::unique_ptr<EInfoTable> buildDefaultTable() {
    auto table = std::make_unique<EInfoTable>();
    const int last = table->columns - 1;
    // Each edge spawns for the drop side that makes it upstream; corners serve both of theirs.
    auto addSpawner = [&](int row, int column, int side) {
        ECellInfo& cell = table->cell(row, column);
        cell.hasSpawner = true;
        cell.spawnerEnabled[size_t(side)] = true;
        for (int slot = 0; slot < 5; ++slot)
            cell.chances[size_t(slot)] = 100;
    };
    for (int i = 0; i <= last; ++i) {
        addSpawner(0, i, 2);
        addSpawner(last, i, 0);
        addSpawner(i, 0, 1);
        addSpawner(i, last, 3);
    }
    static constexpr uint32_t kTints[4] = {0xFF00FFFF, 0x00FF00FF, 0x0000FFFF, 0xFFFF00FF};
    for (int slot = 0; slot < layout::kSlots; ++slot) {
        table->figures[size_t(slot)].kind = slot;
        table->figures[size_t(slot)].tint = slot < 4 ? kTints[slot] : 0xFFFFFFFF;
    }
    return table;
}

} // namespace

const EInfoTable& EInfoTable::makeDefault() {
    // Content sets are built on the content-change thread as well as the main thread.
    static std::once_flag once;
    static std::unique_ptr<EInfoTable> table;
    std::call_once(once, [] { table = buildDefaultTable(); });
    return *table;
}

} // namespace NSMatch3
