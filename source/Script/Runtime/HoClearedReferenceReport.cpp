#include "Script/Runtime/HoClearedReferenceReport.h"

#include "Platform/System/KLog.h"
#include "Script/Language/HoEngineNames.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptVariable.h"


HoClearedReferenceReport::HoClearedReferenceReport(uint32_t ended, const char* sceneName)
    : ended_(ended), sceneName_(sceneName ? sceneName : "") {}

void HoClearedReferenceReport::report(const std::string& name) {
    KLog::print("Script: %s named something of scene %s, which was cleared: it is empty now", name.c_str(),
                sceneName_);
    ++reported_;
}

void HoClearedReferenceReport::reportCell(const EValue* cell, const std::string& prefix, const char* name) {
    // The name is put together only for a line or a list's items: most cells need neither.
    if (!cell || ended_ == ELifetimes::kForever)
        return;
    if (heldEnded(*cell)) {
        report(prefix + (name ? name : ""));
        return;
    }
    if (const EValueArray* array = cell->asArray())
        reportItems(*array, prefix + (name ? name : ""));
}

bool HoClearedReferenceReport::authorNamed(const char* name) {
    // "#name" cells are the scene's own (settings, the engine's "#@", the game script's
    // bookkeeping such as "#last_picked"); "##name" and "#&name" are game and profile variables.
    if (!name || (name[0] == '#' && name[1] != '#' && name[1] != '&'))
        return false;
    return !HoEngineNames::setsVariable(name);
}

void HoClearedReferenceReport::reportItems(const EValueArray& array, const std::string& name) {
    if (!walked_.insert(&array).second)
        return;
    for (int i = 0; i < array.count(); ++i) {
        const EWeak<EValue>& position = array[i];
        if (!position.held())
            continue;
        const std::string itemName = name + "[" + std::to_string(i) + "]";
        if (position.stamp() == ended_) {
            report(itemName); // the position's cell itself went with the scene
            continue;
        }
        if (const EValue* item = position.get()) {
            if (heldEnded(*item))
                report(itemName);
            else if (const EValueArray* inner = item->asArray())
                reportItems(*inner, itemName);
        }
    }
}

void HoClearedReferenceReport::reportVariables(const ENamedArray<HoScriptVariable*>& variables,
                                               const std::string& prefix) {
    for (HoScriptVariable* variable : variables)
        if (variable && variable->name && authorNamed(variable->name))
            reportCell(variable->value, prefix, variable->name);
}

void HoClearedReferenceReport::reportProperties(const EPropertiesArray& properties, const std::string& owner) {
    if (properties.count() == 0)
        return;
    const std::string prefix = owner + ".";
    for (ENamedValue* property : properties.values())
        if (property)
            reportCell(&property->value, prefix, property->name);
}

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
