#pragma once

#include "Core/Base/Containers/EAddressRanges.h"
#include "Core/Base/Containers/ENamedArray.h"
#include "Core/Base/Containers/EPropertiesArray.h"
#include "Core/Base/Containers/EProducer.h"
#include "Core/Base/Values/EValue.h"

#include <string>
#include <unordered_set>

class HoScriptVariable;

// What a scene's clear does to the cells that outlive it: every cell that names something in
// the scene's memory (an element, group, task, signal, function, block, variable, array or
// object) becomes empty, and every array position held by such a cell goes empty, before that
// memory goes. A cell an author named (a variable, a property) gets one log line naming it and
// the scene; the engine's own cells and the unnamed ones (caught by walking whole pools) are
// emptied without one. The clear owns the sweep; the holders of cells walk their own. Cells read
// as empty from the moment of the clear anyway (EValue's lifetime stamp): the sweep makes it
// final where a stamp cannot reach (array positions, kinds no scene stamps) and tells the author.
class HoStaleReferenceSweep {
public:
    // gone: the memory of the scene (borrowed; sealed here). sceneName: null for none.
    HoStaleReferenceSweep(EAddressRanges& gone, const char* sceneName);

    bool isGone(const void* pointer) const { return gone_.contains(pointer); }

    // A cell named prefix + name and the items, at any depth, of the arrays it holds
    // ("name[3]"); a line for each one emptied when tell.
    void sweepCell(EValue* cell, const std::string& prefix, const char* name, bool tell = true);
    // Whether a variable of that name is the author's: not a "#" cell of the scene's own, not
    // one the engine sets.
    static bool authorNamed(const char* name);
    // Each variable's cell, named prefix + its name.
    void sweepVariables(const ENamedArray<HoScriptVariable*>& variables, const std::string& prefix);
    // Each property's cell, named owner + "." + its name.
    void sweepProperties(const EPropertiesArray& properties, const std::string& owner);
    // Cells and arrays no name reaches (array items, locals, copies): cleared without a line.
    void sweepCells(EProducer<EValue>& cells);
    void sweepArrays(EProducer<EValueArray>& arrays);

    // How many cells and positions were emptied.
    int cleared() const { return cleared_; }

private:
    // True when the cell named something gone (it is empty now).
    bool clearIfGone(EValue& cell);
    void sweepItems(EValueArray& array, const std::string* name);
    void report(const std::string& name) const;

    const EAddressRanges& gone_;
    const char* sceneName_;
    std::unordered_set<const EValueArray*> walked_; // arrays already swept (arrays may hold themselves)
    int cleared_ = 0;
};
