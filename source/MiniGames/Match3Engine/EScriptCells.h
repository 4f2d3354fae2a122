#pragma once

#include "Core/Base/Values/EValue.h"

#include <cstring>

namespace NSMatch3 {

// A value cell of Owner that scripts reach by a member name.
template <class Owner>
struct EScriptCell {
    const char* name;
    EValue Owner::*cell;
};

// The cell named member, or null when the table has no such name.
template <class Owner, size_t N>
EValue* findScriptCell(Owner& owner, const EScriptCell<Owner> (&cells)[N], const char* member) {
    for (const EScriptCell<Owner>& entry : cells)
        if (std::strcmp(member, entry.name) == 0)
            return &(owner.*entry.cell);
    return nullptr;
}

} // namespace NSMatch3
