#pragma once

#include "Script/Runtime/HoScriptLinks.h"

class HoEffect;
class HoScene;
class HoScriptClosure;

// How an effect tells its steps and its end. Script commands fill the record through
// HoEffect::attach; native code sets form 3 (a plain function) or form 4 (an operation of the
// element's scene, for scene kinds that watch their own effects).
//
// Ownership: the closure of form 1 belongs to the record that holds it (HoEffect::onFinish);
// the effect destroys it with itself. The function of form 2 may be another scene's (an effect
// of the hud given "&hall:f"): it is held by its handle and does nothing once that scene is cleared.
struct HoEffectCallback {
    enum Form : int {
        kNone = 0,
        kBlock = 1,          // closure: "#effect_id" and "#effect_element" set unsaved, then run
        kFunction = 2,       // function: formals 1 and 2 get the element and the id
        kNative = 3,         // native(effect)
        kSceneOperation = 4, // (element's scene->*sceneOperation)(effect)
    };
    using Native = void (*)(HoEffect* effect);
    using SceneOperation = void (HoScene::*)(HoEffect* effect);

    Form form = kNone;
    HoScriptClosure* closure = nullptr;     // form 1; null runs nothing
    HoScriptFunctionLink function;          // form 2
    Native native = nullptr;                // form 3
    SceneOperation sceneOperation = nullptr; // form 4

    void setNative(Native callback) {
        form = kNative;
        native = callback;
    }
    void setSceneOperation(SceneOperation operation) {
        form = kSceneOperation;
        sceneOperation = operation;
    }

    // Runs the record for effect. Script forms do nothing once the effect's context is gone.
    void run(HoEffect& effect);
    // Deletes the closure (taking it off its task first while its context lives).
    void destroyClosure();
};
