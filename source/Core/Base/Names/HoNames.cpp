/*
 * Builds the shared table on the first call, which registers its names.
 */
#include "Core/Base/Names/HoNames.h"

namespace {

struct GameNames {
    GameNames() { table.registerWellKnownNames(); }
    ENameTable table;
};

} // namespace

ENameTable& gameNames() {
    static GameNames names;
    return names.table;
}
