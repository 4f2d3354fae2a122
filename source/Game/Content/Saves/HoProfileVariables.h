#pragma once

#include "Core/Base/Containers/ENamedArray.h"
#include "Core/Base/Containers/EProducer.h"
#include "Core/Base/Values/EValue.h"
#include "Script/Runtime/HoScriptVariable.h"

#include <utility>

class HoBinaryArchive;
class HoClearedReferenceReport;
class HoXmlArchive;

// One player profile's store of script variables that outlive a game: settings and progress
// of the player rather than of one save game. The content set keeps one per profile slot and
// binds scripts' profile-variable references ("#&name") to the current slot's store.
//
// Ownership: the store owns its variables, their value cells and arrays (its own pools, freed
// with it); pointers it hands out stay valid while it lives. A store is used by one thread at
// a time, so a set being built on the content thread has its stores to itself.
class HoProfileVariables {
public:
    HoProfileVariables();
    HoProfileVariables(const HoProfileVariables&) = delete;
    HoProfileVariables& operator=(const HoProfileVariables&) = delete;

    // The variable of that name, made (saved, empty) when missing; null for a null name. A name
    // ending in "_" and two digits is also that item of the array variable named without them
    // ("level_07" is item 7 of "level"), which is made and given an array when needed.
    HoScriptVariable* findOrCreate(const char* name);
    // Empties the profile name and every variable's value; the variables stay.
    void reset();
    // Exchanges the variable lists (not the names) with another store of the same content set:
    // each store then lists variables the other's pools hold, which is safe as all the set's
    // stores live and go together.
    void swapVariables(HoProfileVariables& other) { std::swap(variables_, other.variables_); }

    // XML: "Name" (only a text name) and "PROFILES_VARS" below the current node, one "var" per
    // saved variable except those holding a "__hash__" function. Always true.
    bool serializeXml(HoXmlArchive& archive);
    // Binary: the name, then (from version 30) a 'V' record per saved variable and 'X'. Reading
    // skips unknown tags a byte at a time and stops at 'X' or the end of the data; false when a
    // variable's record fails.
    bool serializeBinary(HoBinaryArchive& archive);

    const ENamedArray<HoScriptVariable*>& variables() const { return variables_; }
    // Empties the store's cells that name what a clearing scene loses.
    void reportClearedReferences(HoClearedReferenceReport& report) const;

    // The game variable "##profile_name_NN" of the slot; null until the content set binds it
    // (the name then lives in the store's own cell).
    EValue* profileName = nullptr;

private:
    EValue* newCell() { return values_.allocate(); }
    // Reading: the name (null for none) into the profile-name cell.
    void setProfileName(const char* name);

    EProducer<EValue> values_;
    EProducer<HoScriptVariable> variablePool_;
    EProducer<EValueArray> arrays_;
    ENamedArray<HoScriptVariable*> variables_;
    EValue ownName_;
};
