#pragma once

#include <cstdint>

class EValue;
class HoBinaryArchive;
class HoScriptContext;

// A named script variable. The record comes from its context's pool and dies with it; the
// value cell is borrowed (as a rule from the scene's value pool) and may be shared by several
// variables ("score_03" and item 3 of "score").
class HoScriptVariable {
public:
    // The value, in files of version 10 and later; false when its record fails.
    bool serializeBinary(HoBinaryArchive& archive);

    const char* name = nullptr; // interned
    EValue* value = nullptr;    // null only for a record not yet made by findOrCreateVariable
    uint8_t saved = 0;          // 1 from creation: the scene writes the variable into saves
    HoScriptContext* owner = nullptr;
};
