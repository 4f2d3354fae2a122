#pragma once

#include "Core/Base/Values/EValue.h"

#include <memory>
#include <vector>

class HoSaveJob;

// What the save archives need of the content set, declared here so the core never includes the
// layers above it: the content set implements it (tests use a fake). Every call is made on the
// main thread while an archive reads or saves. Objects handed out stay owned by the content set
// (scenes, elements, pools); a look-up that finds nothing gives null.
class HoSaveResolver {
public:
    virtual ~HoSaveResolver() = default;

    // The registered scene of that full name; null for a null or unknown name.
    virtual HoScene* findScene(const char* fullName) = 0;
    // The full names of the registered scenes, in registration order.
    virtual std::vector<const char*> sceneNames() = 0;
    // Whether a scene's saved document may be written: it is not lazy, or it is already set up.
    virtual bool maySaveScene(HoScene* scene) = 0;

    // A scene's element or group of that name; null when it has none.
    virtual ESceneElement* findElement(HoScene* scene, const char* name) = 0;
    virtual ESceneGroup* findGroup(HoScene* scene, const char* name) = 0;
    // The function, task or signal of that name in the scene's script context, made when missing.
    virtual HoScriptFunction* findOrCreateFunction(HoScene* scene, const char* name) = 0;
    virtual HoScriptTask* findOrCreateTask(HoScene* scene, const char* name) = 0;
    virtual HoScriptSignal* findOrCreateSignal(HoScene* scene, const char* name) = 0;
    virtual HoInventoryItem* findInventoryItem(const char* name) = 0;
    // The sound resource of that name, loaded at once. By default the running engine's resource
    // manager; null without an engine.
    virtual HoSound* findSound(const char* name);

    // A fresh cell from the content set's value pool and a fresh array from the engine's array
    // pool: the pools own them and free them with the content set.
    virtual EValue* newValue() = 0;
    virtual EValueArray* newArray() = 0;

    // Hands a finished save document to the save writer (the queue takes the job over).
    virtual void queueSave(std::unique_ptr<HoSaveJob> job) = 0;
};
