/*
 * Runs one callback record according to its form. Both script forms hand over the element and the
 * effect's id, a block through named variables and a function through its formal parameters, and
 * both are skipped when the effect's context is gone. Running leaves the record unchanged, so a
 * step callback can fire again and again until destroyClosure clears it.
 */
#include "SceneObjects/Effects/HoEffectCallback.h"

#include "SceneObjects/Effects/HoEffect.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptClosure.h"
#include "Script/Runtime/HoScriptContext.h"

namespace {

// The block form's variables are for the running callback only: never written into saves.
void setUnsaved(HoScriptContext& context, const char* name, const EValue& value) {
    if (HoScriptVariable* variable = context.findOrCreateVariable(name)) {
        if (variable->value)
            *variable->value = value;
        variable->saved = 0;
    }
}

} // namespace

void HoEffectCallback::run(HoEffect& effect) {
    EValue elementValue, idValue;
    elementValue.setElement(effect.element);
    idValue.setNumber(float(effect.id));
    switch (form) {
    case kBlock:
        if (HoScriptContext* context = effect.liveContext()) {
            setUnsaved(*context, "#effect_id", idValue);
            setUnsaved(*context, "#effect_element", elementValue);
            if (closure)
                closure->run();
        }
        break;
    case kFunction: {
        HoScriptFunction* called = function.get();
        // Two lifetimes count here: the function's own link and the context of the effect, which
        // may belong to different scenes.
        if (!called || !effect.liveContext() || !called->owner)
            break;
        if (HoScriptCommand* declaration = called->funStatement) {
            const EValue* formals[2] = {declaration->parameter(1), declaration->parameter(2)};
            const EValue* values[2] = {&elementValue, &idValue};
            for (int i = 0; i < 2; ++i) {
                // Formals fill in order, so a function that declares one gets just the element.
                if (!formals[i] || formals[i]->isNone())
                    break;
                // The names are resolved in the function's owner, not in the effect's context, and
                // the cells must be written before the call.
                if (EValue* cell = called->owner->resolveValue(formals[i], kResolveWrite))
                    *cell = *values[i];
            }
        }
        called->call(false, nullptr);
        break;
    }
    case kNative:
        if (native)
            native(&effect);
        break;
    case kSceneOperation:
        // The scene is reached through the element, so an effect whose element has none reports
        // nothing.
        if (sceneOperation && effect.element && effect.element->scene)
            (effect.element->scene->*sceneOperation)(&effect);
        break;
    case kNone:
        break;
    }
}

void HoEffectCallback::destroyClosure() {
    if (!closure)
        return;
    if (closure->alive())
        closure->forget();
    delete closure;
    // Cleared so that a second call finds nothing to delete.
    closure = nullptr;
}
