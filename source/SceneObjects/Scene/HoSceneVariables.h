#pragma once

#include "Core/Base/EArray.h"
#include "Core/Base/EProducer.h"
#include "Core/Base/EValue.h"

#include <cstdint>

// A named script variable of a scene: its cell comes from the scene's value pool.
struct HoSceneVariable {
    const char* name = nullptr; // interned
    EValue* value = nullptr;
    uint8_t saved = 1; // 0: never written into saves ("$" element variables)
};

// The scene's variable table, kept here until the scene's script context carries it: find
// by interned name, find-or-create (the name interned, the cell taken from the pool given at
// construction). Variables and cells live until the table and the pool die.
class HoSceneVariables {
public:
    explicit HoSceneVariables(EProducer<EValue>& valuePool) : valuePool_(valuePool) { variables_.setGrowStep(50); }
    HoSceneVariables(const HoSceneVariables&) = delete;
    HoSceneVariables& operator=(const HoSceneVariables&) = delete;

    // Looks the name up without interning it: a name never interned gives null.
    HoSceneVariable* find(const char* name) const;
    HoSceneVariable* findOrCreate(const char* name);
    int count() const { return variables_.count(); }

private:
    HoSceneVariable* findInterned(const char* name) const;

    EProducer<EValue>& valuePool_;
    EProducer<HoSceneVariable> pool_;
    EArray<HoSceneVariable*, 0> variables_;
};
