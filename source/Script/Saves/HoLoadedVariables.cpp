#include "Script/Saves/HoLoadedVariables.h"

#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>

namespace {

using Cell = HoLoadedVariables::Cell;

// seen: the lists already taken on this path, so that a list holding itself ends.
Cell takeCell(int position, const EValue& value, std::vector<const EValueArray*>& seen) {
    Cell cell;
    cell.position = position;
    cell.value = value;
    const EValueArray* list = value.asArray();
    if (!list || std::find(seen.begin(), seen.end(), list) != seen.end())
        return cell;
    seen.push_back(list);
    for (int k = 0; k < list->count(); ++k)
        if (const EValue* item = arrayItem(list, k))
            cell.items.push_back(takeCell(k, *item, seen));
    seen.pop_back();
    return cell;
}

// Positions the init emptied get a new cell of the list's memory; items the init added where
// the list had none keep the init's value, as a variable the save did not give does.
void putBackCell(const Cell& cell, EValue& into) {
    into.assign(&cell.value);
    EValueArray* list = cell.value.asArray();
    if (!list)
        return;
    for (const Cell& itemCell : cell.items) {
        EValue* item = arrayItem(list, itemCell.position);
        if (!item)
            item = list->newItemCell(itemCell.position);
        if (item)
            putBackCell(itemCell, *item);
    }
}

} // namespace

HoLoadedVariables::Values HoLoadedVariables::take(const HoScriptContext& context, uint32_t lifetime) const {
    Values values;
    values.lifetime = lifetime;
    std::vector<const EValueArray*> seen;
    for (const char* name : names_)
        if (const HoScriptVariable* variable = context.findVariable(name); variable && variable->value)
            values.cells.emplace_back(name, takeCell(0, *variable->value, seen));
    return values;
}

void HoLoadedVariables::putBack(const Values& values, HoScriptContext& context, uint32_t lifetime) {
    if (values.lifetime != lifetime)
        return;
    for (const auto& [name, cell] : values.cells)
        if (HoScriptVariable* variable = context.findVariable(name); variable && variable->value)
            putBackCell(cell, *variable->value);
}
