#include "Game/Commands/Values/HoArrayCommands.h"

#include "Game/Commands/HoCommandArguments.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"

#include <cctype>
#include <cstring>

using namespace HoCommandArguments;

namespace {

// The cells of a function's formals 1..count, or false when it has no body or fewer formals.
bool formalCells(HoScriptFunction* function, int count, EValue** cells) {
    if (!function || !function->funStatement)
        return false;
    for (int i = 0; i < count; ++i) {
        const HoScriptParameter* formal = function->funStatement->parameter(i + 1);
        cells[i] = formal && formal->kind() == vtVariable ? function->owner->resolveValue(formal, kResolveWrite)
                                                          : nullptr;
        if (!cells[i])
            return false;
    }
    return true;
}

// Calls function with copies of the arguments in its first formals and answers whether formal
// `answer` then holds a number above 0 (read before the formals get their old values back).
bool askFunction(HoScriptFunction* function, const EValue* first, const EValue* second, int answer) {
    EValue* formals[3] = {};
    if (!formalCells(function, answer, formals))
        return false;
    EValue saved[3];
    for (int i = 0; i < answer; ++i)
        saved[i] = *formals[i];
    formals[0]->assign(first);
    if (answer == 3)
        formals[1]->assign(second);
    function->call(false, nullptr);
    const bool yes = formals[answer - 1]->kind() == vtNumber && formals[answer - 1]->number() > 0;
    for (int i = 0; i < answer; ++i)
        *formals[i] = saved[i];
    return yes;
}

HoScriptFunction* functionArgument(HoScriptContext& context, const HoScriptCommand& command, int position) {
    const EValue* value = read(context, command, position);
    return value ? value->asFunction() : nullptr;
}

// name is prefix, or prefix followed by "_" and exactly two digits.
bool isNumberedName(const char* name, const char* prefix) {
    const size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0)
        return false;
    const char* rest = name + length;
    return *rest == 0 || (rest[0] == '_' && std::isdigit(static_cast<unsigned char>(rest[1])) &&
                          std::isdigit(static_cast<unsigned char>(rest[2])) && rest[3] == 0);
}

} // namespace

namespace HoArrayCommands {

void cmdSortArray(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* value = read(context, command, 0);
    EValueArray* array = value ? value->asArray() : nullptr;
    HoScriptFunction* comparator = functionArgument(context, command, 1);
    if (!array || !comparator) {
        context.reportError(kWrongParameters);
        return;
    }
    for (int i = 1; i < array->count(); ++i) {
        const EValuePosition taken = (*array)[i];
        int j = i - 1;
        while (j >= 0 && j < array->count() && askFunction(comparator, taken.get(), (*array)[j].get(), 3) &&
               j + 1 < array->count()) {
            (*array)[j + 1] = (*array)[j];
            --j;
        }
        if (j + 1 < array->count())
            (*array)[j + 1] = taken;
    }
}

void cmdMapArray(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    const EValue* value = read(context, command, 1);
    EValueArray* source = value ? value->asArray() : nullptr;
    HoScriptFunction* filter = functionArgument(context, command, 2);
    if (!target || !source || !filter) {
        context.reportError(kWrongParameters);
        return;
    }
    // Where the source lives, as its items do: a list of a game array kept in a "##" variable
    // outlives this scene.
    EValueArray* kept = (context.ownsArray(source) ? &context : context.game())->newArray();
    for (int i = 0; i < source->count(); ++i) {
        const EValuePosition item = (*source)[i];
        if (askFunction(filter, item.get(), nullptr, 2))
            kept->append(item);
    }
    target->setArray(kept);
}

void cmdGetType(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    const EValue* value = read(context, command, 1);
    if (target && value)
        target->setNumber(static_cast<float>(value->kind()));
}

void cmdElementsByName(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    const char* prefix = textOf(read(context, command, 1));
    if (!target || !prefix)
        return;
    EValueArray* found = target->asArray();
    if (!found) {
        found = context.game()->newArray();
        target->setArray(found);
    }
    const int length = roundedInt(numberOr(read(context, command, 2), 0));
    for (ESceneElement* element : heldPointers(context.scene()->scriptScene()->elements())) {
        const char* name = element->name ? element->name : "";
        const bool matches =
            length > 0 ? std::strncmp(name, prefix, size_t(length)) == 0 : isNumberedName(name, prefix);
        if (!matches)
            continue;
        // Game cells, like the arrays made here: a list kept in a "##" variable outlives this scene.
        context.game()->newItemCell(*found, found->count())->setElement(element);
    }
}

} // namespace HoArrayCommands
