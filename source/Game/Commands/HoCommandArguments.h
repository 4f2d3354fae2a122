#pragma once

#include "Core/Base/Values/EValue.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "SceneObjects/Scene/ESceneGroup.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/HoScriptScene.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Runtime/HoBlockingChain.h"
#include "Script/Runtime/HoScriptContext.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>

// Parameter reading shared by the command handlers.
namespace HoCommandArguments {

// What a command with missing or mistyped parameters reports.
inline constexpr const char* kWrongParameters = "ERROR: Make sure you entered the correct parameters";

// The cell parameter position reads; null when it reaches nothing (also past the signature).
inline EValue* read(HoScriptContext& context, const HoScriptCommand& command, int position) {
    return context.resolveValue(command.parameter(position), kResolveRead);
}

// The cell parameter position writes (made when the rules allow); null when none.
inline EValue* write(HoScriptContext& context, const HoScriptCommand& command, int position) {
    return context.resolveValue(command.parameter(position), kResolveWrite);
}

// One function under both namespaces, so files that use both call it unambiguously.
using HoSceneValues::numberOr;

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

// The scene layer's scene behind a script scene; null for none or for a script scene of
// another kind (hosts that run scripts without scenes).
inline HoScene* sceneOf(HoScriptScene* scene) {
    return dynamic_cast<HoScene*>(scene);
}

// The current scene's changed flag, which saving reads.
inline void markChanged(HoScriptContext& context) {
    context.scene()->markScriptChanged();
}

// A text read as a number the C library's way, always in the "C" locale (made once; the
// global locale is never changed).
inline double parseNumber(const char* text) {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return text ? strtod_l(text, nullptr, cLocale) : 0;
}

// The text in value; null when it holds none.
inline const char* textOf(const EValue* value) {
    return value ? value->text() : nullptr;
}

// Seconds in a number parameter as 10 ms ticks, rounded half away from zero.
inline int ticksOf(const EValue* seconds, float fallback = 0) {
    return roundedInt(numberOr(seconds, fallback) * 100);
}

// Pending blocking work of this tick (not raised by the fx forms).
inline void raiseActivity(HoScriptContext& context) {
    ++context.state().activityCounter;
}

// The block at position of a piece of work the command starts for that many ticks (a fade, an
// animation), joined to the chain of the block running (HoBlockingChain::joinWork). On return fx
// says whether the work runs as its "_fx" form: asked so, or let go as a loop.
inline HoScriptClosure* workBlock(HoScriptContext& context, HoScriptCommand& command, int position, int64_t ticks,
                                  bool& fx) {
    HoScriptClosure* block = command.makeClosure(context, position, fx);
    fx = !HoBlockingChain::joinWork(block, ticks, !fx);
    return block;
}

// The element in parameter position without marking it touched; null when none.
inline ESceneElement* elementIn(HoScriptContext& context, const HoScriptCommand& command, int position) {
    const EValue* value = read(context, command, position);
    return value ? value->asElement() : nullptr;
}

// The cell holds the number 1 exactly.
inline bool isOn(const EValue* value) {
    return numberOr(value, 0) == 1;
}

// The element in parameter position, marked touched; null when it holds none.
inline ESceneElement* elementArgument(HoScriptContext& context, const HoScriptCommand& command, int position) {
    const EValue* value = read(context, command, position);
    ESceneElement* element = value ? value->asElement() : nullptr;
    if (element)
        context.scene()->touchElement(element);
    return element;
}

// What parameter 0 names: one element, or a group whose members a command acts on one by one
// (all of them marked touched). Neither when it holds something else.
struct HoElementTargets {
    ESceneElement* element = nullptr;
    ESceneGroup* group = nullptr;

    bool empty() const { return !element && !group; }
    template <class Action>
    void forEach(Action action) const {
        if (element) {
            action(element);
        } else if (group) {
            // By index: an action may run script code that changes the group.
            for (int i = 0; i < group->members.count(); ++i)
                if (ESceneElement* member = group->members[i].get())
                    action(member);
        }
    }
};

inline HoElementTargets targetsArgument(HoScriptContext& context, const HoScriptCommand& command) {
    HoElementTargets targets;
    targets.element = elementArgument(context, command, 0);
    if (!targets.element)
        targets.group = command.groupArgument(context);
    return targets;
}

} // namespace HoCommandArguments
