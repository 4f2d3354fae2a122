#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Containers/EPropertiesArray.h"
#include "Core/Base/Values/EValue.h"
#include "Core/Saves/HoSaveObject.h"
#include "Script/Runtime/ESlideState.h"
#include "Script/Runtime/HoScriptLinks.h"

#include <cstdint>
#include <memory>

class ESceneElement;
class HoScriptClosure;
class HoScriptCommand;
class HoScriptContext;
struct ETaskInfo;

// Task states.
enum HoTaskState : int32_t {
    kTaskFresh = 0,       // made, not yet declared
    kTaskDisabled = 1,
    kTaskEnabled = 2,     // its event blocks react
    kTaskInteracting = 3, // one of its event blocks runs its body
    kTaskCompleted = 4,   // waiting for its pending closures
    kTaskSettled = 5,
};

// A task or action of a scene's scripts, or a sub-task of one (one per element of a task
// declared over several elements). Pooled by its context and alive as long as it; sub-tasks
// come from the same pool and are never removed.
//
// Saves carry the state, the two mirrored values and each sub-task's state by its element
// (XML also the named properties). A temporarily disabled task or sub-task is written as
// enabled, since the mark itself is not saved. Loading sets the state as read, without
// mirroring it into the task-info text (the game flow saves that itself).
class HoScriptTask : public HoSaveObject {
public:
    virtual ~HoScriptTask() = default;

    void init(HoScriptContext* context, const char* internedName);
    // Sets the state, the mirrored "is_enabled"/"is_completed" values and the task-info digit.
    void setState(int32_t newState);
    // After an event block's body ran for this task.
    void finishInteraction();
    // The task or sub-task bound to element, made when missing.
    HoScriptTask* findOrCreateSubTask(ESceneElement* element);
    // The cell of "element", "name", "is_enabled", "is_completed" or "scene"; null otherwise.
    virtual EValue* getMember(const char* internedName);
    // The declared task: the parent of a sub-task, else itself.
    HoScriptTask* declared() { return parent ? parent : this; }
    // Whether a task statement of its scene's scripts is bound to it (a sub-task: to its parent),
    // so that the statement's walk settles it. A lazy scene binds its scripts when it is built:
    // until then none of its tasks has one, declared or not (sceneBuilt tells the two apart).
    bool statementBound() { return declared()->declaration != nullptr; }
    // Whether its scene's scripts are built and bound: only then does a task without a bound
    // statement lack a declaration.
    bool sceneBuilt() const;
    // Calls run for each sub-task there now, or for the task itself when it has none. By index:
    // a block that run runs may add sub-tasks (they wait for the next walk).
    template <class Run>
    void forEachPart(Run run) {
        const int count = subTasks.count();
        for (int i = 0; i < (count ? count : 1); ++i)
            run(count ? subTasks[i] : this);
    }

    // Files of version 10 and later carry a task; "is_completed" from 18, "is_enabled" from 37.
    bool serializeBinary(HoBinaryArchive& archive) override;
    // Under the task's node, which the scene's save code makes current.
    bool serializeXml(HoXmlArchive& archive) override;

    HoScriptContext* owner = nullptr;
    HoScriptTask* parent = nullptr; // null unless a sub-task
    const char* name = nullptr;     // interned; "" for sub-tasks
    EValue nameValue;
    EValue selfValue;
    // Null when not bound to an element, and once the element's scene is cleared (an element
    // of another scene: task_add, a task written over a cell).
    HoScriptElementLink element;
    EValue elementValue;
    uint8_t isTask = 0; // "task" rather than "action"
    int32_t state = kTaskFresh;
    // The scene the task leads to (a door's, a zoom zone's), read as its "scene" member; kind 0:
    // the owner's scene.
    EValue linkedScene;
    EValue isEnabled;
    EValue isCompleted;
    uint8_t temporarilyDisabled = 0;
    EArray<HoScriptTask*, 0> subTasks;
    HoScriptCommand* declaration = nullptr; // the first task/action statement; null until bound
    // Where a statement first named the task at bind time (interned file, line), to tell the
    // author where a task no script declares is used; told once.
    const char* firstUseSource = nullptr;
    int32_t firstUseLine = 0;
    uint8_t toldUndeclared = 0;
    EArray<HoScriptClosure*, 0> pendingClosures;
    EPropertiesArray properties;
    ETaskInfo* taskInfo = nullptr; // null when the scene keeps no record of this name
    std::unique_ptr<ESlideState> slide; // null until an "on_slide" block first runs for it
    // Binds the task to the element (null: none), its "element" cell too.
    void bindElement(ESceneElement* bound);

private:
    // The state a save holds: enabled for one disabled only for a while.
    int32_t savedState() const;
};
