#pragma once

class HoScriptCommand;
class HoScriptContext;

// Arrays: sorting with a script comparator, filtering with a script function, listing elements
// by name, and the kind of a value. A script function may change the array it is given: every
// step re-reads the array's bounds.
namespace HoArrayCommands {

// Insertion sort, stable; the comparator's formals 1 and 2 get copies of the two values and a
// number above 0 in formal 3 puts the first before the second.
void cmdSortArray(HoScriptContext& context, HoScriptCommand& command);
// A new array of the items (the same cells) whose call leaves a number above 0 in formal 2.
void cmdMapArray(HoScriptContext& context, HoScriptCommand& command);
void cmdGetType(HoScriptContext& context, HoScriptCommand& command);
// Elements named prefix or prefix_NN, or sharing the first n characters of the prefix.
void cmdElementsByName(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoArrayCommands
