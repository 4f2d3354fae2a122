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
    // It holds a function named "__hash__...": its script makes it again, so XML saves skip it.
    bool holdsHashFunction() const;
    // "name_07": the item number 7 of the array "name"; -1 when the name (null never) has no
    // "_" and two digits after at least one other character.
    static int arrayItemSuffix(const char* name);

    const char* name = nullptr; // interned
    EValue* value = nullptr;    // null only for a record not yet made by findOrCreateVariable
    uint8_t saved = 0;          // 1 from creation: the scene writes the variable into saves
    // 1 once a statement names it other than where an element is expected: it may get a value.
    uint8_t valueNamed = 0;
    HoScriptContext* owner = nullptr;
};
