#pragma once

#include "Core/Base/Values/EValue.h"

#include <cstdint>

class HoScene;
class HoScriptFunction;

// Small readings of scene variables the game flow makes over and over.
namespace HoSceneValues {

// The cell of a scene variable; null when the scene or the variable does not exist.
EValue* cell(HoScene* scene, const char* variableName);
// The cell of a variable read every tick: looked up while kept is null, then kept, so that a
// tick costs no name lookup once the variable exists. The caller forgets kept at its reset.
EValue* keptCell(HoScene* scene, EValue*& kept, const char* variableName);
// The cell holds a number other than 0.
bool isNonZero(const EValue* value);
// The cell holds exactly the number.
bool holds(const EValue* value, float number);
// The number of the cell, or fallback when it holds none.
float numberOr(const EValue* value, float fallback);
// A time variable in ticks: seconds x 100 rounded half away from zero (a value that is not a
// number counts as 0), at least 1; 50 when the scene has no such variable.
int32_t fadeTicks(HoScene* scene, const char* variableName);
// The scene's script function of that name when it has a body; null otherwise (nothing is made).
HoScriptFunction* definedFunction(HoScene* scene, const char* functionName);

} // namespace HoSceneValues
