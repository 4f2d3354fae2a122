#pragma once

#include "Core/Base/EValue.h"
#include "Script/HoScriptCommand.h"
#include "Script/HoScriptContext.h"
#include "Script/HoScriptScene.h"

#include <climits>
#include <cmath>

// Parameter reading shared by the command handlers.
namespace HoCommandArguments {

// The cell parameter position reads; null when it reaches nothing (also past the signature).
inline EValue* read(HoScriptContext& context, const HoScriptCommand& command, int position) {
    return context.resolveValue(command.parameter(position), kResolveRead);
}

// The cell parameter position writes (made when the rules allow); null when none.
inline EValue* write(HoScriptContext& context, const HoScriptCommand& command, int position) {
    return context.resolveValue(command.parameter(position), kResolveWrite);
}

// The number in value, or fallback when value holds no number.
inline float numberOr(const EValue* value, float fallback) {
    return value && value->kind() == vtNumber ? value->number() : fallback;
}

// Half away from zero.
inline float rounded(float x) {
    return std::trunc(x > 0 ? x + 0.5f : x - 0.5f);
}

// Truncated toward zero and held inside int (NaN gives 0), so no conversion overflows.
inline int truncated(double x) {
    if (!(x == x))
        return 0;
    if (x >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (x <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(x);
}

inline int roundedInt(float x) {
    return truncated(rounded(x));
}

// The current scene's changed flag, which saving reads.
inline void markChanged(HoScriptContext& context) {
    context.scene()->markScriptChanged();
}

} // namespace HoCommandArguments
