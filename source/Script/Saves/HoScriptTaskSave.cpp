/*
 * Saves and loads one script task and its sub-tasks, in a binary and an XML form that share
 * savedState for writing and findOrCreateSubTask for loading. The binary form is positional: the
 * archive's version decides which fields are present, and both directions must move them in the
 * same order. The XML form finds values by name and also carries the task's properties, which the
 * binary form leaves out.
 */
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Core/Saves/HoXmlCurrentNode.h"
#include "Script/Runtime/HoScriptTask.h"

// Neither form writes temporarilyDisabled, so such a task is stored as enabled; stored as
// disabled, it would load with nothing to say that this was temporary.
int32_t HoScriptTask::savedState() const {
    return temporarilyDisabled && state == kTaskDisabled ? kTaskEnabled : state;
}

bool HoScriptTask::serializeBinary(HoBinaryArchive& archive) {
    int32_t version = archive.version();
    // Nothing is moved for these versions, and the task keeps the state it has.
    if (version < 10)
        return true;
    int32_t saved = savedState();
    if (!archive.transferInt(saved))
        return false;
    if (!archive.isWriting())
        state = saved;
    // Version 17 has no flags, version 18 adds isCompleted and version 37 adds isEnabled as well.
    // A version 20 archive therefore goes from isCompleted straight to the sub-task count.
    if (version > 17 && !archive.transferValue(isCompleted))
        return false;
    if (version > 36 && !archive.transferValue(isEnabled))
        return false;

    int32_t count = subTasks.count();
    if (!archive.transferInt(count))
        return false;
    if (archive.isWriting()) {
        for (HoScriptTask* sub : subTasks) {
            ESceneElement* bound = sub->element.get();
            int32_t subState = sub->savedState();
            if (!archive.transferElementRef(bound) || !archive.transferInt(subState))
                return false;
        }
        return true;
    }
    for (int32_t i = 0; i < count; ++i) {
        ESceneElement* bound = nullptr;
        int32_t subState = 0;
        // Both fields are read before bound is tested, since skipping the state of a lost element
        // would put every later read out of step.
        if (!archive.transferElementRef(bound) || !archive.transferInt(subState))
            return false;
        // A sub-task whose element is gone has nothing to hold its state; the task itself,
        // which a null element would match, must not take it.
        if (bound)
            findOrCreateSubTask(bound)->state = subState;
    }
    return true;
}

bool HoScriptTask::serializeXml(HoXmlArchive& archive) {
    pugi::xml_node node = archive.currentNode();
    if (!node)
        return false;
    bool writing = archive.isWriting();
    // Reading leaves the state as it is when the node is missing.
    int32_t saved = savedState();
    // Writing passes the adjusted copy, while reading fills the member itself.
    archive.transferInt(writing ? saved : state, "StateValue");
    archive.transferValue(isCompleted, "_IsCompletedValue");
    archive.transferValue(isEnabled, "_IsEnabledValue");

    if (writing) {
        pugi::xml_node list = node.append_child("SUB_TASKS");
        for (HoScriptTask* sub : subTasks) {
            HoXmlCurrentNode entry(archive, list.append_child("SubTask"));
            ESceneElement* bound = sub->element.get();
            int32_t subState = sub->savedState();
            archive.transferElementRef(bound, "Element");
            archive.transferInt(subState, "State");
        }
        list = node.append_child("PROPERTIES");
        for (ENamedValue* property : properties.values()) {
            if (!property)
                continue;
            HoXmlCurrentNode entry(archive, list.append_child("PROPERTY"));
            archive.transferString(property->name, "PropertyName");
            archive.transferValue(property->value, "PropertyValue");
        }
        return true;
    }

    // Sub-tasks of elements that are gone are skipped, as in the binary form.
    for (pugi::xml_node child : node.child("SUB_TASKS").children()) {
        HoXmlCurrentNode entry(archive, child);
        ESceneElement* bound = nullptr;
        archive.transferElementRef(bound, "Element");
        if (bound)
            archive.transferInt(findOrCreateSubTask(bound)->state, "State");
    }
    for (pugi::xml_node child : node.child("PROPERTIES").children()) {
        HoXmlCurrentNode entry(archive, child);
        const char* propertyName = nullptr;
        archive.transferString(propertyName, "PropertyName");
        // Stored properties are laid over those the task has: one not in the save stays, and an
        // entry without a name is skipped.
        if (ENamedValue* property = propertyName ? properties.findOrCreate(propertyName, true) : nullptr)
            archive.transferValue(property->value, "PropertyValue");
    }
    return true;
}
