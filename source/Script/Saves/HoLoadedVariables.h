#pragma once

#include "Core/Base/Values/EValue.h"

#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

class HoScriptContext;

// The variables of one script context that the last loaded save gave values. Continuing runs
// every init first and reads the save over it; a lazy scene set up after the load runs its init
// later, so its set-up takes these values as they stand before that init and puts them back
// after it, and the save still wins (in any scene the init writes into).
class HoLoadedVariables {
public:
    // A value and, when it is a list, what its items held: an init writes into the items of
    // the very list the save gave back, so the list alone would come back changed.
    struct Cell {
        int position = 0; // its place in the list that holds it (0 for a variable's own)
        EValue value;
        std::vector<Cell> items; // the positions that held a cell
    };
    // The values as they stand at one moment, with the lifetime of the memory they were taken
    // from: a context cleared since gets nothing back.
    struct Values {
        uint32_t lifetime = 0;
        std::vector<std::pair<const char*, Cell>> cells;
    };

    // name: interned.
    void note(const char* name) { names_.insert(name); }
    void clear() { names_.clear(); }

    Values take(const HoScriptContext& context, uint32_t lifetime) const;
    static void putBack(const Values& values, HoScriptContext& context, uint32_t lifetime);

private:
    std::unordered_set<const char*> names_;
};
