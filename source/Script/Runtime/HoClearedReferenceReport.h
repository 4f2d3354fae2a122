#pragma once

#include "Core/Base/Containers/ENamedArray.h"
#include "Core/Base/Containers/EPropertiesArray.h"
#include "Core/Base/Values/EValue.h"

#include <cstdint>
#include <string>
#include <unordered_set>

class HoScriptVariable;

// What a scene's clear tells the author: a variable or property outside the scene (another
// scene's, the game's, a profile's, an item's) that named something of it gets one log line
// naming the cell and the scene, as does each array position that held such a value or one of
// the scene's cells. Nothing is changed here: all of those read as empty from the moment of the
// clear anyway (EValue's stamp, the array's weak positions). The engine's own cells ("#" cells,
// the names the engine sets) get no line.
class HoClearedReferenceReport {
public:
    // ended: the lifetime the clear ended (ELifetimes). sceneName: null for none.
    HoClearedReferenceReport(uint32_t ended, const char* sceneName);

    // A cell named prefix + name and the items, at any depth, of the arrays it holds ("name[3]").
    void reportCell(const EValue* cell, const std::string& prefix, const char* name);
    // Whether a variable of that name is the author's: not a "#" cell of the scene's own, not
    // one the engine sets.
    static bool authorNamed(const char* name);
    // Each author-named variable's cell, named prefix + its name.
    void reportVariables(const ENamedArray<HoScriptVariable*>& variables, const std::string& prefix);
    // Each property's cell, named owner + "." + its name.
    void reportProperties(const EPropertiesArray& properties, const std::string& owner);

    // How many lines were written.
    int reported() const { return reported_; }

private:
    // A cell's name, put together only for a line: most cells a clear sweeps get none. An
    // item's name is its array's name and "[index]".
    struct CellName {
        const std::string& prefix;
        const char* name;
        const CellName* array = nullptr;
        int index = 0;
        std::string text() const;
    };

    // The cell held a pointer into the memory whose lifetime ended.
    bool heldEnded(const EValue& cell) const { return cell.storedPointer() && cell.lifetime() == ended_; }
    // Whether a clear can have anything to tell of the cell: it held the ended memory or holds
    // an array with an item that went with it or may hold more.
    bool mayTell(const EValue* cell) const;
    bool itemsMayTell(const EValueArray& array) const;
    void reportCell(const EValue& cell, const CellName& name);
    void reportItems(const EValueArray& array, const CellName& name);
    void report(const CellName& name);

    uint32_t ended_;
    const char* sceneName_;
    std::unordered_set<const EValueArray*> walked_; // arrays already walked (arrays may hold themselves)
    int reported_ = 0;
};
