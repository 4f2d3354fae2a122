/*
 * Creates the shared table on first use; C++ makes that initialisation thread-safe.
 */
#include "Core/HoNames.h"

ENameTable& gameNames() {
    static ENameTable table;
    return table;
}
