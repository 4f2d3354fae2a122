/*
 * Fills a table of callbacks for each kind of script value and hands it to EValue, which can then
 * ask about an object it knows only as a void pointer. Functions, tasks and signals share one
 * template that gives name, scene name and lifetime; variables and objects get their own tables,
 * which also reach the value held inside.
 */
#include "Script/Saves/HoScriptValueNames.h"

#include "Core/Base/Values/EValue.h"
#include "Script/HoScriptScene.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptLinks.h"

#include <mutex>

namespace {

template <class T>
const char* nameOf(const void* object) {
    // The cast holds only if the pointer was stored as a T, so each kind must be installed with
    // its own type.
    return static_cast<const T*>(object)->name;
}

template <class T>
const char* sceneNameOf(const void* object) {
    // A record without an owner has no scene name, and null says so.
    const HoScriptContext* owner = static_cast<const T*>(object)->owner;
    return owner ? owner->scene()->scriptName() : nullptr;
}

// Variables and objects live as long as the context that made them.
template <class T>
uint32_t lifetimeOf(const void* object) {
    const HoScriptContext* owner = static_cast<const T*>(object)->owner;
    return owner ? owner->lifetime() : ELifetimes::kForever;
}

// Functions, tasks and signals live as their handles read them (a board's function, as long as
// the board).
template <class T>
uint32_t recordLifetimeOf(const void* object) {
    return scriptLifetimeOf(static_cast<const T*>(object));
}

template <class T>
void install(EValueKind kind) {
    EValueObjectNames names;
    names.name = nameOf<T>;
    names.sceneName = sceneNameOf<T>;
    names.lifetime = recordLifetimeOf<T>;
    EValue::setObjectNames(kind, names);
}

} // namespace

void installScriptValueNames() {
    // The flag is shared by all callers, and one arriving during the first call waits until the
    // tables are set.
    static std::once_flag once;
    std::call_once(once, [] {
        install<HoScriptFunction>(vtFunction);
        install<HoScriptTask>(vtTask);
        install<HoScriptSignal>(vtSignal);
        EValueObjectNames variable;
        variable.lifetime = lifetimeOf<HoScriptVariable>;
        variable.value = [](const void* object) -> const EValue* {
            // This pointer may be null, unlike the object's below, which is the address of a
            // member.
            return static_cast<const HoScriptVariable*>(object)->value;
        };
        EValue::setObjectNames(vtVariable, variable);
        EValueObjectNames scriptObject;
        scriptObject.name = nameOf<HoScriptObject>;
        scriptObject.lifetime = lifetimeOf<HoScriptObject>;
        scriptObject.value = [](const void* object) -> const EValue* {
            return &static_cast<const HoScriptObject*>(object)->ownValue;
        };
        EValue::setObjectNames(vtObject, scriptObject);
    });
}
