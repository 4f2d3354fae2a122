/*
 * Empties values that still point into the pools of a cleared scene and logs the named ones. A
 * context first adds its pools' address ranges; building the sweep seals them, and the contexts
 * that stay then hand over their variables, objects, properties and arrays. Each stored pointer is
 * looked up in the ranges, and arrays are followed into their items. One set of walked arrays
 * serves the whole sweep, so the order of the calls decides under which name an array's items are
 * reported.
 */
#include "Script/Runtime/HoStaleReferenceSweep.h"

#include "Platform/System/KLog.h"
#include "Script/Language/HoEngineNames.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptVariable.h"


HoStaleReferenceSweep::HoStaleReferenceSweep(EAddressRanges& gone, const char* sceneName)
    : gone_(gone), sceneName_(sceneName ? sceneName : "") {
    gone.seal();
}

bool HoStaleReferenceSweep::clearIfGone(EValue& cell) {
    // Numbers and times carry no pointer; texts are interned, never in a scene's pools.
    const void* pointer = cell.storedPointer();
    if (!pointer || cell.kind() == vtText || !gone_.contains(pointer))
        return false;
    cell.setNone();
    ++cleared_;
    return true;
}

void HoStaleReferenceSweep::report(const std::string& name) const {
    KLog::print("Script: %s named something of scene %s, which was cleared: it is empty now", name.c_str(),
                sceneName_);
}

// A cell that itself lies in the ranges is left untouched, as it goes with the scene. Without tell
// the cell and the items below it are still emptied, only no line is logged.
void HoStaleReferenceSweep::sweepCell(EValue* cell, const std::string& prefix, const char* name, bool tell) {
    // The name is put together only for a line or a list's items: most cells need neither.
    if (!cell || gone_.contains(cell))
        return;
    // This comes before asArray: an array that is gone must be dropped by its address, not walked.
    if (clearIfGone(*cell)) {
        if (tell)
            report(prefix + (name ? name : ""));
        return;
    }
    if (EValueArray* array = cell->asArray()) {
        const std::string whole = prefix + (name ? name : "");
        sweepItems(*array, tell ? &whole : nullptr);
    }
}

// "#picked" and a lone "#" are refused at once, while "##score" and "#&score" go on to the
// engine-name test. The answer only governs the log line; the cell is swept either way.
bool HoStaleReferenceSweep::authorNamed(const char* name) {
    // "#name" cells are the scene's own (settings, the engine's "#@", the game script's
    // bookkeeping such as "#last_picked"); "##name" and "#&name" are game and profile variables.
    if (!name || (name[0] == '#' && name[1] != '#' && name[1] != '&'))
        return false;
    return !HoEngineNames::setsVariable(name);
}

void HoStaleReferenceSweep::sweepItems(EValueArray& array, const std::string* name) {
    // The array is entered before its items are walked, so one that contains itself ends the
    // recursion at the second visit, and one shared by two variables is reported under the first
    // name only.
    if (!walked_.insert(&array).second)
        return;
    for (int i = 0; i < array.count(); ++i) {
        EValue* item = array[i];
        if (!item)
            continue;
        std::string itemName;
        // The names grow with the nesting: item 0 of the list at item 2 of "rows" is reported as
        // "rows[2][0]".
        if (name)
            itemName = *name + "[" + std::to_string(i) + "]";
        // The item's own address is tested before its content, since clearIfGone would read the
        // cell. The slot becomes null and the count stays, so later items keep their index.
        if (gone_.contains(item)) {
            // The position's cell itself goes with the scene.
            array[i] = nullptr;
            ++cleared_;
            if (name)
                report(itemName);
            continue;
        }
        if (clearIfGone(*item)) {
            if (name)
                report(itemName);
        } else if (EValueArray* inner = item->asArray()) {
            sweepItems(*inner, name ? &itemName : nullptr);
        }
    }
}

void HoStaleReferenceSweep::sweepVariables(const ENamedArray<HoScriptVariable*>& variables, const std::string& prefix) {
    for (HoScriptVariable* variable : variables)
        if (variable && variable->name)
            sweepCell(variable->value, prefix, variable->name, authorNamed(variable->name));
}

void HoStaleReferenceSweep::sweepCells(EProducer<EValue>& cells) {
    // A flat pass: arrays held by these cells are not entered, and nothing is logged.
    cells.forEach([this](EValue& cell) { clearIfGone(cell); });
}

void HoStaleReferenceSweep::sweepArrays(EProducer<EValueArray>& arrays) {
    arrays.forEach([this](EValueArray& array) { sweepItems(array, nullptr); });
}

void HoStaleReferenceSweep::sweepProperties(const EPropertiesArray& properties, const std::string& owner) {
    if (properties.count() == 0)
        return;
    // With the owner "&open", a property "speed" is reported as "&open.speed".
    const std::string prefix = owner + ".";
    for (ENamedValue* property : properties.values())
        if (property)
            sweepCell(&property->value, prefix, property->name);
}

// A pointer into a pool that is not listed here passes as live, so a new pool whose records values
// can point to must be added too.
void HoScriptContext::addRangesTo(EAddressRanges& ranges) const {
    objectPool_.addRangesTo(ranges);
    commandPool_.addRangesTo(ranges);
    parameterPool_.addRangesTo(ranges);
    blockPool_.addRangesTo(ranges);
    localsPool_.addRangesTo(ranges);
    variablePool_.addRangesTo(ranges);
    functionPool_.addRangesTo(ranges);
    taskPool_.addRangesTo(ranges);
    signalPool_.addRangesTo(ranges);
    indexingPool_.addRangesTo(ranges);
    propertyPool_.addRangesTo(ranges);
    sceneObjectPool_.addRangesTo(ranges);
    arrayPool_.addRangesTo(ranges);
}

// The prefix leads each reported name; "&", "@" and "!" then mark functions, tasks and signals,
// while variables and objects follow it directly.
void HoScriptContext::sweepKeptReferences(HoStaleReferenceSweep& sweep, const std::string& prefix) {
    sweep.sweepVariables(variables_, prefix);
    for (HoScriptObject* object : objects_)
        if (object) {
            sweep.sweepCell(&object->ownValue, prefix, object->name);
            if (object->properties.count() > 0)
                sweep.sweepProperties(object->properties, prefix + (object->name ? object->name : ""));
        }
    // Most records have no properties: their names are put together only for those that do.
    for (HoScriptFunction* function : functions_)
        if (function && function->name && function->properties.count() > 0)
            sweep.sweepProperties(function->properties, prefix + "&" + function->name);
    for (HoScriptTask* task : tasks_)
        if (task && task->name && task->properties.count() > 0)
            sweep.sweepProperties(task->properties, prefix + "@" + task->name);
    for (HoScriptSignal* signal : signals_)
        if (signal && signal->name && signal->properties.count() > 0)
            sweep.sweepProperties(signal->properties, prefix + "!" + signal->name);
    // The pool pass comes last. Arrays reached by name above are already marked as walked and had
    // their items reported; this one silently empties items of the arrays no name led to.
    sweep.sweepArrays(arrayPool_);
}
