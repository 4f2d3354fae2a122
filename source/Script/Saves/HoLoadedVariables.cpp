#include "Script/Saves/HoLoadedVariables.h"

#include "Script/Runtime/HoScriptContext.h"

HoLoadedVariables::Values HoLoadedVariables::take(const HoScriptContext& context, uint32_t lifetime) const {
    Values values;
    values.lifetime = lifetime;
    for (const char* name : names_)
        if (const HoScriptVariable* variable = context.findVariable(name); variable && variable->value)
            values.cells.emplace_back(name, *variable->value);
    return values;
}

void HoLoadedVariables::putBack(const Values& values, HoScriptContext& context, uint32_t lifetime) {
    if (values.lifetime != lifetime)
        return;
    for (const auto& [name, value] : values.cells)
        if (HoScriptVariable* variable = context.findVariable(name); variable && variable->value)
            variable->value->assign(&value);
}
