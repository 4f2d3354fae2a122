#include "Game/Commands/Flow/HoTaskCommands.h"

#include "Game/Commands/Events/HoEventHost.h"
#include "Game/Commands/HoCommandArguments.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"

#include <string>

using namespace HoCommandArguments;

namespace {

HoSceneHost* sceneHostOf(HoScriptContext& context) {
    HoScene* scene = context.scene()->scriptScene();
    return scene ? scene->host() : nullptr;
}

// A scene parameter: a scene, or the name of one of the content set's scenes.
HoScene* sceneArgument(HoScriptContext& context, const HoScriptCommand& command, int position) {
    const EValue* value = read(context, command, position);
    if (!value)
        return nullptr;
    if (HoScene* scene = value->asScene())
        return scene;
    HoSceneHost* host = sceneHostOf(context);
    return value->text() && host ? host->findScene(value->text()) : nullptr;
}

// A task of a lazy scene not built yet: the scene is built first, as a call into it does, so the
// state is set as in a scene built before (the bind would set a placeholder's state back, and
// its init runs before, not over, what is asked). False when the scene cannot be built here.
bool buildSceneOf(HoScriptContext& context, HoScriptTask& task) {
    HoScene* scene = sceneOf(task.owner->scene());
    const char* name = task.declared()->name;
    if (!scene || context.refusesTornDown(*scene, "task", name, true))
        return false;
    // The build fills the scene's context in place: the task stays where it is.
    scene->findRootScene()->setupTree();
    if (task.sceneBuilt())
        return true;
    const std::string sceneName = scene->scriptName() ? scene->scriptName() : "";
    context.reportUnresolved(std::string("task ") + (name ? name : "") + " of scene " + sceneName +
                             " gives nothing here: " + sceneName + " is not built before the set has started");
    return false;
}

void setTaskState(HoScriptContext& context, HoScriptCommand& command, int32_t newState) {
    const EValue* named = read(context, command, 0);
    HoScriptTask* task = named ? named->asTask() : nullptr;
    if (!task)
        task = context.state().currentTask;
    if (!task || (!task->sceneBuilt() && !buildSceneOf(context, *task)))
        return;
    // A task no script of its built scene declares is walked by no task statement: completed, it
    // would never settle and hold every tick for good. Its name was told at bind time.
    if (!task->statementBound())
        return;
    const EValue* bound = read(context, command, 1);
    if (ESceneElement* element = bound ? bound->asElement() : nullptr)
        for (HoScriptTask* sub : task->subTasks)
            if (sub->element == element) {
                task = sub;
                break;
            }
    task->setState(newState);
    markChanged(context);
    HoSceneHost* host = sceneHostOf(context);
    if (newState == kTaskCompleted && host && host->lazyLoading())
        if (auto* events = dynamic_cast<HoEventHost*>(host))
            events->saveChangedScenesLater();
}

// Every task (or action) of the scene, with its sub-tasks.
template <class Action>
void forEachTask(HoScriptContext& context, const HoScriptCommand& command, bool tasks, Action action) {
    HoScene* scene = sceneArgument(context, command, 0);
    HoScriptContext* scripts = scene ? scene->scriptContext() : nullptr;
    if (!scripts)
        return;
    for (HoScriptTask* task : scripts->tasks()) {
        if (!task || bool(task->isTask) != tasks)
            continue;
        action(*task);
        for (HoScriptTask* sub : task->subTasks)
            action(*sub);
    }
}

void tmpDisableAll(HoScriptContext& context, const HoScriptCommand& command, bool tasks) {
    forEachTask(context, command, tasks, [](HoScriptTask& task) {
        if (task.state != kTaskEnabled)
            return;
        task.state = kTaskDisabled;
        task.temporarilyDisabled = 1;
    });
}

void enableTmpDisabled(HoScriptContext& context, const HoScriptCommand& command, bool tasks) {
    forEachTask(context, command, tasks, [](HoScriptTask& task) {
        if (!task.temporarilyDisabled)
            return;
        if (task.state == kTaskDisabled)
            task.state = kTaskEnabled;
        task.temporarilyDisabled = 0;
    });
}

} // namespace

namespace HoTaskCommands {

void cmdDisable(HoScriptContext& context, HoScriptCommand& command) {
    setTaskState(context, command, kTaskDisabled);
}

void cmdEnable(HoScriptContext& context, HoScriptCommand& command) {
    setTaskState(context, command, kTaskEnabled);
}

void cmdComplete(HoScriptContext& context, HoScriptCommand& command) {
    setTaskState(context, command, kTaskCompleted);
}

void cmdTmpDisableAllTasks(HoScriptContext& context, HoScriptCommand& command) {
    tmpDisableAll(context, command, true);
}

void cmdEnableTmpDisabledTasks(HoScriptContext& context, HoScriptCommand& command) {
    enableTmpDisabled(context, command, true);
}

void cmdTmpDisableAllActions(HoScriptContext& context, HoScriptCommand& command) {
    tmpDisableAll(context, command, false);
}

void cmdEnableTmpDisabledActions(HoScriptContext& context, HoScriptCommand& command) {
    enableTmpDisabled(context, command, false);
}

void cmdTaskAdd(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* named = read(context, command, 0);
    HoScriptTask* task = named ? named->asTask() : nullptr;
    if (!task)
        return;
    if (ESceneElement* element = elementArgument(context, command, 1)) {
        task->findOrCreateSubTask(element);
        return;
    }
    const EValue* added = read(context, command, 1);
    if (ESceneGroup* group = added ? added->asGroup() : nullptr) {
        context.scene()->touchGroup(group);
        for (ESceneElement* member : heldPointers(group->members))
            if (member)
                task->findOrCreateSubTask(member);
        return;
    }
    const EValue* list = write(context, command, 1);
    if (EValueArray* items = list ? list->asArray() : nullptr)
        for (int i = 0; i < items->count(); ++i)
            if (ESceneElement* element = (*items)[i] ? (*items)[i]->asElement() : nullptr)
                task->findOrCreateSubTask(element);
}

void cmdGetTasksForScene(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    if (!target)
        return;
    HoScene* scene = sceneArgument(context, command, 1);
    if (!scene) {
        const EValue* given = read(context, command, 1);
        HoSceneHost* host = sceneHostOf(context);
        if ((given && !given->isNone()) || !host)
            return;
        scene = host->currentScene();
    }
    HoScriptContext* scripts = scene ? scene->scriptContext() : nullptr;
    if (!scripts)
        return;
    EValueArray* found = target->asArray();
    if (!found) {
        found = context.game()->newArray();
        target->setArray(found);
    }
    for (HoScriptTask* task : scripts->tasks()) {
        if (!task || !task->isTask)
            continue;
        // Game cells, like the arrays made here: a list kept in a "##" variable outlives this scene.
        context.game()->newItemCell(*found, found->count())->setTask(task);
    }
}

void cmdCloneElement(HoScriptContext& context, HoScriptCommand& command) {
    HoScene* scene = context.scene()->scriptScene();
    ESceneElement* element = elementArgument(context, command, 0);
    if (!scene || !element)
        return;
    const char* name = textOf(read(context, command, 1));
    scene->cloneElement(element, name ? name : "");
}

void cmdForceInheritZ(HoScriptContext& context, HoScriptCommand& command) {
    if (ESceneElement* element = elementArgument(context, command, 0)) {
        element->inherit[kInheritZ] = 1;
        element->markDirty();
    }
}

} // namespace HoTaskCommands
