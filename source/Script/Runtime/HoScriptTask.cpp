/*
 * Keeps a task's state in step with the cells scripts read and with its digit in the task-info
 * record. State changes made through setState reach all three; finishInteraction uses it to close
 * an event block's run. A task serves one element directly and is split into sub-tasks once
 * another element is asked for. Sub-tasks write their digits into the parent's record, at places
 * that follow their order in subTasks.
 */
#include "Script/Runtime/HoScriptTask.h"

#include "Core/Base/Names/EWellKnownNames.h"
#include "Script/HoScriptScene.h"
#include "Script/Runtime/ETaskInfo.h"
#include "Script/Runtime/HoScriptContext.h"

#include <string>

void HoScriptTask::init(HoScriptContext* context, const char* internedName) {
    owner = context;
    name = internedName;
    nameValue.setText(internedName);
    selfValue.setTask(this);
    parent = nullptr;
    bindElement(nullptr);
    isTask = 0;
    state = kTaskFresh;
    isEnabled.setNumber(0);
    isCompleted.setNumber(0);
    declaration = nullptr;
    taskInfo = nullptr;
}

bool HoScriptTask::sceneBuilt() const {
    return owner && owner->scene() && owner->scene()->scriptBuilt();
}

void HoScriptTask::bindElement(ESceneElement* bound) {
    element = bound;
    elementValue.setElement(bound);
}

void HoScriptTask::setState(int32_t newState) {
    state = newState;
    // Completion is only ever raised here: going from state 4 back to 2 leaves "is_completed" at 1
    // while "is_enabled" becomes 1 again.
    if (newState == kTaskCompleted)
        isCompleted.setNumber(1);
    isEnabled.setNumber(newState == kTaskEnabled ? 1.0f : 0.0f);
    ETaskInfo* record = parent ? parent->taskInfo : taskInfo;
    if (!record)
        return;
    // Digit 0 belongs to the declared task and digit 1 + i to sub-task i: completing the second
    // sub-task (index 1) writes '4' at position 2.
    size_t position = 0;
    if (parent) {
        int index = parent->subTasks.indexOf(this);
        if (index < 0)
            return;
        position = 1 + static_cast<size_t>(index);
    }
    // A record shorter than its task list is left alone rather than grown.
    if (position < record->states.size())
        record->states[position] = static_cast<char>('0' + newState);
}

void HoScriptTask::finishInteraction() {
    HoScriptState& shared = owner->state();
    if (owner->scene()->scriptKinds() & kSceneGameplay)
        shared.taskChangeFlag = true;
    if (state != kTaskInteracting)
        return;
    // The state is still interacting, so the body did not change it. An action simply becomes
    // enabled again; a task is reported as invalid and forced to completed.
    if (!isTask) {
        setState(kTaskEnabled);
        return;
    }
    // Sub-tasks are named "", so the message takes the declared task's name.
    HoScriptTask* named = declared();
    std::string message = std::string("State of task ") + (named->name ? named->name : "") + " in script " +
                          owner->scene()->scriptName() + " is invalid!";
    owner->reportError(message.c_str(), nullptr, 0);
    setState(kTaskCompleted);
}

HoScriptTask* HoScriptTask::findOrCreateSubTask(ESceneElement* wanted) {
    if (wanted == element)
        return this;
    for (HoScriptTask* sub : subTasks)
        if (sub->element && sub->element == wanted)
            return sub;
    auto make = [this](ESceneElement* bound) {
        HoScriptTask* sub = owner->newTask();
        // init resets the kind, state, element and parent, so they are set after it.
        sub->init(owner, "");
        sub->isTask = isTask;
        sub->state = state;
        sub->bindElement(bound);
        sub->parent = this;
        subTasks.append(sub);
        return sub;
    };
    // A second element splits the task: bound to A and asked for B, it lets go of A and ends with
    // sub-tasks for A and B. The former element is read before the link is emptied.
    if (element) {
        ESceneElement* former = element.get();
        bindElement(nullptr);
        bool carried = false;
        for (HoScriptTask* sub : subTasks)
            carried = carried || sub->element == former;
        if (!carried)
            make(former);
    }
    return make(wanted);
}

EValue* HoScriptTask::getMember(const char* internedName) {
    // Names are compared by address, so an uninterned copy of "element" would match nothing.
    if (internedName == EName::element)
        return &elementValue;
    if (internedName == EName::name)
        return &nameValue;
    if (internedName == EName::is_enabled)
        return &isEnabled;
    if (internedName == EName::is_completed)
        return &isCompleted;
    if (internedName == EName::scene)
        return linkedScene.isNone() ? &owner->sceneValue : &linkedScene;
    return nullptr;
}
