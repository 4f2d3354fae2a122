/*
 * Looks up a scene's variables and functions by name and turns whatever is missing into null,
 * false or a fallback, so callers need no checks of their own. The readers of values take a cell
 * that cell() or keptCell() found, and accept null.
 */
#include "Game/Content/Scenes/HoSceneValues.h"

#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Names/HoNames.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>

namespace HoSceneValues {

EValue* cell(HoScene* scene, const char* variableName) {
    HoSceneVariable* variable = scene ? scene->findVariable(variableName) : nullptr;
    return variable ? variable->value : nullptr;
}

EValue* keptCell(HoScene* scene, EValue*& kept, const char* variableName) {
    // Once kept is set, neither scene nor name is looked at again, so one kept pointer serves one
    // variable of one scene.
    if (!kept)
        kept = cell(scene, variableName);
    return kept;
}

bool isNonZero(const EValue* value) {
    return value && value->kind() == vtNumber && value->number() != 0;
}

bool holds(const EValue* value, float number) {
    return value && value->kind() == vtNumber && value->number() == number;
}

float numberOr(const EValue* value, float fallback) { return EValue::numberOr(value, fallback); }

int32_t fadeTicks(HoScene* scene, const char* variableName) {
    constexpr int32_t kDefaultTicks = 50;
    const EValue* time = cell(scene, variableName);
    if (!time)
        return kDefaultTicks;
    // 0.25 gives 25 ticks; zero and negative times give 1.
    return std::max<int32_t>(1, roundToInt(numberOr(time, 0) * 100));
}

HoScriptFunction* definedFunction(HoScene* scene, const char* functionName) {
    HoScriptContext* context = scene ? scene->scriptContext() : nullptr;
    const char* interned = context ? gameNames().findName(functionName) : nullptr;
    HoScriptFunction* function = interned ? context->functions().find(interned) : nullptr;
    // A function entry can exist without a body; it counts as undefined here.
    return function && function->funStatement ? function : nullptr;
}

} // namespace HoSceneValues
