/*
 * Walks the cells of script contexts and logs those that pointed into memory whose lifetime has
 * ended. HoScriptContext's method feeds in its variables, objects and the properties of its
 * records; each cell is first tested cheaply, then its value and the items of its arrays are
 * followed. Names travel as linked pieces on the stack and become a string only when a line is
 * written. One report object carries the line count and the set of walked arrays through all the
 * calls made on it.
 */
#include "Script/Runtime/HoClearedReferenceReport.h"

#include "Platform/System/KLog.h"
#include "Script/Language/HoEngineNames.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptVariable.h"


// Only the pointer to the scene's name is kept, so the name must outlive the report.
HoClearedReferenceReport::HoClearedReferenceReport(uint32_t ended, const char* sceneName)
    : ended_(ended), sceneName_(sceneName ? sceneName : "") {}

// Recurses outwards through the arrays: item 1 of the array at position 3 of "list" gives
// "list[3][1]", with the prefix added once, at the outermost name.
std::string HoClearedReferenceReport::CellName::text() const {
    if (array)
        return array->text() + "[" + std::to_string(index) + "]";
    return prefix + (name ? name : "");
}

void HoClearedReferenceReport::report(const CellName& name) {
    KLog::print("Script: %s named something of scene %s, which was cleared: it is empty now", name.text().c_str(),
                sceneName_);
    ++reported_;
}

bool HoClearedReferenceReport::mayTell(const EValue* cell) const {
    if (!cell || ended_ == ELifetimes::kForever)
        return false;
    const EValueArray* array = cell->asArray();
    return heldEnded(*cell) || (array && itemsMayTell(*array));
}

// Looks one level deep and answers yes for any nested array without entering it, so an array that
// holds itself cannot trap this test. A yes may therefore come to nothing; reportItems finds out.
bool HoClearedReferenceReport::itemsMayTell(const EValueArray& array) const {
    for (int i = 0; i < array.count(); ++i) {
        const EWeak<EValue>& position = array[i];
        if (!position.held())
            continue;
        if (position.stamp() == ended_)
            return true;
        if (const EValue* item = position.get(); item && (heldEnded(*item) || item->asArray()))
            return true;
    }
    return false;
}

void HoClearedReferenceReport::reportCell(const EValue* cell, const std::string& prefix, const char* name) {
    if (mayTell(cell))
        reportCell(*cell, CellName{prefix, name});
}

void HoClearedReferenceReport::reportCell(const EValue& cell, const CellName& name) {
    if (heldEnded(cell))
        report(name);
    else if (const EValueArray* array = cell.asArray())
        reportItems(*array, name);
}

// Here "#last_picked" is refused, while "##score" and "#&score" go on to the engine's own list.
bool HoClearedReferenceReport::authorNamed(const char* name) {
    // "#name" cells are the scene's own (settings, the engine's "#@", the game script's
    // bookkeeping such as "#last_picked"); "##name" and "#&name" are game and profile variables.
    if (!name || (name[0] == '#' && name[1] != '#' && name[1] != '&'))
        return false;
    return !HoEngineNames::setsVariable(name);
}

// The walked set lasts as long as the report, so an array reached through two cells has its items
// told once, under the name that came first.
void HoClearedReferenceReport::reportItems(const EValueArray& array, const CellName& name) {
    // An array of plain values is neither told nor remembered: walking it again tells nothing,
    // and only an array that holds arrays can hold itself.
    if (!itemsMayTell(array) || !walked_.insert(&array).second)
        return;
    for (int i = 0; i < array.count(); ++i) {
        const EWeak<EValue>& position = array[i];
        if (!position.held())
            continue;
        // Points to the array's name in the calling frame, which is enough because the text is put
        // together before these calls return.
        const CellName itemName{name.prefix, nullptr, &name, i};
        if (position.stamp() == ended_) {
            report(itemName); // the position's cell itself went with the scene
            continue;
        }
        if (const EValue* item = position.get())
            reportCell(*item, itemName);
    }
}

void HoClearedReferenceReport::reportVariables(const ENamedArray<HoScriptVariable*>& variables,
                                               const std::string& prefix) {
    // The cheap test first: the name's is a look-up, and most cells hold nothing to tell.
    for (HoScriptVariable* variable : variables)
        if (variable && variable->name && mayTell(variable->value) && authorNamed(variable->name))
            reportCell(*variable->value, CellName{prefix, variable->name});
}

void HoClearedReferenceReport::reportProperties(const EPropertiesArray& properties, const std::string& owner) {
    if (properties.count() == 0)
        return;
    // A named local, since CellName keeps a reference to its prefix.
    const std::string prefix = owner + ".";
    for (ENamedValue* property : properties.values())
        if (property)
            reportCell(&property->value, prefix, property->name);
}

// Objects are named bare, functions, tasks and signals with "&", "@" and "!": property "done" of
// task "door" is told as "@door.done" after the prefix. Object and property names do not pass
// through authorNamed, which is asked for variables only.
void HoScriptContext::reportClearedReferences(HoClearedReferenceReport& report, const std::string& prefix) const {
    report.reportVariables(variables_, prefix);
    for (HoScriptObject* object : objects_)
        if (object) {
            report.reportCell(&object->ownValue, prefix, object->name);
            if (object->properties.count() > 0)
                report.reportProperties(object->properties, prefix + (object->name ? object->name : ""));
        }
    // Most records have no properties: their names are put together only for those that do.
    for (HoScriptFunction* function : functions_)
        if (function && function->name && function->properties.count() > 0)
            report.reportProperties(function->properties, prefix + "&" + function->name);
    for (HoScriptTask* task : tasks_)
        if (task && task->name && task->properties.count() > 0)
            report.reportProperties(task->properties, prefix + "@" + task->name);
    for (HoScriptSignal* signal : signals_)
        if (signal && signal->name && signal->properties.count() > 0)
            report.reportProperties(signal->properties, prefix + "!" + signal->name);
}
