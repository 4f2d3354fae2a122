// A scene's part of a save game: touched elements, saved variables, tasks, live signals and
// changed groups, as tagged binary records or as nodes below the scene's XML node.
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Core/Saves/HoXmlCurrentNode.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "Script/Runtime/HoScriptContext.h"

namespace {

// Script access through elementMember, touchElement or touchGroup sets touched, also when it only
// reads a member. noSerialize must be a number and exactly 0: an element holding 1 there, or a
// value of another kind, is left out.
bool savesElement(const ESceneElement& element) {
    return element.touched && element.noSerialize.kind() == vtNumber && element.noSerialize.number() == 0;
}

// The binary and the XML writer share this test, so both formats hold the same variables. The
// check for a value cell is also what lets writeXml dereference variable->value.
bool savesVariable(const HoScriptVariable& variable) {
    return variable.saved && variable.value && !variable.holdsHashFunction();
}

// A signal still to fire: delayed, or pending for the next signal step.
bool savesSignal(const HoScriptSignal& signal) { return signal.delay > 0 || signal.pending; }

// The attribute's text; null when missing or empty.
const char* named(const pugi::xml_node& node, const char* attribute) {
    // pugixml gives an empty string, not null, for an attribute that is missing, so the first
    // character can be read at once.
    const char* text = node.attribute(attribute).value();
    return *text ? text : nullptr;
}

// transferBytes works in both directions through a pointer, so the tag goes through a local byte.
// Only the writing side comes here; readBinary fetches its tag itself.
bool transferTag(HoBinaryArchive& archive, char tag) {
    uint8_t byte = static_cast<uint8_t>(tag);
    return archive.transferBytes(&byte, 1);
}

// A named value record ("R" or "P") in either direction; reading without an owner drops it.
bool transferProperty(HoBinaryArchive& archive, const char* name, EPropertiesArray* owner, ENamedValue* property) {
    // When writing, name is the property's own; when reading, it comes in as null and the archive
    // fills it in.
    if (!archive.transferString(name))
        return false;
    // Only reading gets here without a property, since the writer always passes the one it saves.
    if (!property && owner && name)
        property = owner->findOrCreate(name, true);
    // The value has to be consumed even when nothing takes it. Otherwise the next tag would be
    // read from the middle of this value.
    EValue dropped;
    return archive.transferValue(property ? property->value : dropped);
}

// Each property becomes a record of its own and no count is written. An element with three
// properties gives three "R" records, which readBinary assigns to the last "E" it read.
bool transferProperties(HoBinaryArchive& archive, char tag, EPropertiesArray& properties) {
    for (ENamedValue* property : properties.values())
        if (!transferTag(archive, tag) || !transferProperty(archive, property->name, nullptr, property))
            return false;
    return true;
}

// The time-out and the pending flag of a signal record, both directions.
bool transferSignal(HoBinaryArchive& archive, HoScriptSignal& signal) {
    // The flag travels as one byte, and any value but 0 reads back as true. If the read breaks off
    // at the flag, the signal keeps its old pending state though its delay may already be
    // replaced.
    uint8_t pending = signal.pending ? 1 : 0;
    if (!archive.transferInt(signal.delay) || !archive.transferBytes(&pending, 1))
        return false;
    signal.pending = pending != 0;
    return true;
}

} // namespace

// One entry point for both directions. A read that returns false is not rolled back: the records
// before the break have already changed the scene.
bool HoScene::serializeBinary(HoBinaryArchive& archive) {
    return archive.isWriting() ? writeBinary(archive) : readBinary(archive);
}

// The scene opens with 'S' and its name, but readBinary knows no 'S' tag and would fail on it, so
// both must be taken off the archive before the read starts. Within the scene, the "R" records
// must follow their "E" and the "P" records their "T", because they do not name their owner.
bool HoScene::writeBinary(HoBinaryArchive& archive) {
    const char* name = fullName;
    if (!transferTag(archive, 'S') || !archive.transferString(name))
        return false;
    for (ESceneElement* element : heldPointers(elements())) {
        if (!element || !savesElement(*element))
            continue;
        const char* elementName = element->name;
        if (!transferTag(archive, 'E') || !archive.transferString(elementName) || !element->serializeBinary(archive))
            return false;
        if (!transferProperties(archive, 'R', element->properties()))
            return false;
    }
    HoScriptContext& context = *scriptContext();
    for (HoScriptVariable* variable : context.variables()) {
        if (!savesVariable(*variable))
            continue;
        const char* variableName = variable->name;
        if (!transferTag(archive, 'V') || !archive.transferString(variableName) || !variable->serializeBinary(archive))
            return false;
    }
    // Tasks have no filter: each one of the context is written, followed by its properties.
    for (HoScriptTask* task : context.tasks()) {
        const char* taskName = task->name;
        if (!transferTag(archive, 'T') || !archive.transferString(taskName) || !task->serializeBinary(archive) ||
            !transferProperties(archive, 'P', task->properties))
            return false;
    }
    for (HoScriptSignal* signal : context.signals()) {
        const char* signalName = signal->name;
        // An idle signal leaves no record, and readBinary changes just the signals it finds
        // records for.
        if (savesSignal(*signal) &&
            (!transferTag(archive, 'A') || !archive.transferString(signalName) || !transferSignal(archive, *signal)))
            return false;
    }
    for (ESceneGroup* group : groups()) {
        if (!group->changed)
            continue;
        const char* groupName = group->name;
        // The reader takes exactly this many names, so a null member still writes a null name
        // below and keeps its place in the count.
        int32_t count = group->members.count();
        if (!transferTag(archive, 'G') || !archive.transferString(groupName) || !archive.transferInt(count))
            return false;
        for (ESceneElement* member : heldPointers(group->members)) {
            const char* memberName = member ? member->name : nullptr;
            if (!archive.transferString(memberName))
                return false;
        }
    }
    // The end mark is the only way for readBinary to succeed; data that runs out before it counts
    // as a failed read.
    return transferTag(archive, 'X');
}

// Reads record by record and applies each at once. The tag decides what follows, while element and
// task remember the latest owner so that property records can be attached to it.
bool HoScene::readBinary(HoBinaryArchive& archive) {
    HoScriptContext& context = *scriptContext();
    ESceneElement* element = nullptr; // the element of the last "E"; null before one
    HoScriptTask* task = nullptr;     // the task of the last "T"; null before one
    for (;;) {
        uint8_t tag = 0;
        const char* name = nullptr;
        if (!archive.transferBytes(&tag, 1))
            return false;
        if (tag == 'X')
            return true;
        // A property record that comes before its first owner is still read in full, with a null
        // owner, and its value dropped.
        if (tag == 'R' || tag == 'P') {
            EPropertiesArray* owner = tag == 'R' ? (element ? &element->properties() : nullptr)
                                                 : (task ? &task->properties : nullptr);
            if (!transferProperty(archive, nullptr, owner, nullptr))
                return false;
            continue;
        }
        if (tag != 'E' && tag != 'V' && tag != 'T' && tag != 'A' && tag != 'G') {
            // Records carry no length: past an unknown one the rest cannot be read in step.
            KLog::print("Unknown serialization type");
            return false;
        }
        if (!archive.transferString(name))
            return false;
        if (!name) {
            KLog::print("A save record of scene %s has no name", fullName ? fullName : "");
            return false;
        }
        switch (tag) {
        case 'E':
            // A missing element ends the load, whereas a group the scene lacks is read past
            // further down, its names consumed and ignored.
            element = findElement(name);
            if (!element) {
                KLog::print("Saved element %s is not in scene %s", name, fullName ? fullName : "");
                return false;
            }
            if (!element->serializeBinary(archive))
                return false;
            break;
        case 'V': {
            HoScriptVariable* variable = context.findOrCreateVariable(name);
            // When the context gives no variable, this local one consumes the record, so the next
            // tag is still read in step.
            HoScriptVariable dropped;
            if (!(variable ? variable : &dropped)->serializeBinary(archive))
                return false;
            // Gathers the names that came from the save; beginLoad empties the list before a new
            // load.
            if (variable)
                loadedVariables_.note(variable->name);
            break;
        }
        case 'T':
            task = context.findOrCreateTask(name);
            if (!task->serializeBinary(archive))
                return false;
            break;
        case 'A':
            if (!transferSignal(archive, *context.findOrCreateSignal(name)))
                return false;
            break;
        default: { // 'G'
            ESceneGroup* group = findGroup(name);
            int32_t count = 0;
            if (!archive.transferInt(count))
                return false;
            // beginRestore comes once before the members, also when the count is 0 and no name
            // follows.
            if (group)
                group->beginRestore();
            for (int32_t i = 0; i < count; ++i) {
                const char* memberName = nullptr;
                if (!archive.transferString(memberName))
                    return false;
                if (group)
                    group->restoreMember(findElement(memberName));
            }
            break;
        }
        }
    }
}

// Having no current node counts as success with nothing to do. The result is true in each case, as
// readXml passes over entries it cannot place instead of failing.
bool HoScene::serializeXml(HoXmlArchive& archive) {
    if (!archive.currentNode())
        return true;
    if (archive.isWriting())
        writeXml(archive);
    else
        readXml(archive);
    return true;
}

// Takes the scene's node once at the start, because the lists and entries below become the
// archive's current node in turn. The braces bound each HoXmlCurrentNode to the list it belongs
// to.
void HoScene::writeXml(HoXmlArchive& archive) {
    pugi::xml_node node = archive.currentNode();
    {
        HoXmlCurrentNode list(archive, node.append_child("ELEMENTS"));
        for (ESceneElement* element : heldPointers(elements()))
            if (element && savesElement(*element))
                archive.serializeElement(*element, element->name);
    }
    HoScriptContext& context = *scriptContext();
    {
        HoXmlCurrentNode list(archive, node.append_child("VARS"));
        for (HoScriptVariable* variable : context.variables())
            if (savesVariable(*variable))
                archive.serializeVariable(variable->name, *variable->value);
    }
    {
        HoXmlCurrentNode list(archive, node.append_child("TASKS"));
        for (HoScriptTask* task : context.tasks())
            archive.serializeTask(*task, task->name);
    }
    // Signals and groups build their entries here and spell the attribute "Name", while readXml
    // looks for "name" on elements, variables and tasks. XML names are case-sensitive, so writer
    // and reader must change together.
    pugi::xml_node signals = node.append_child("SIGNALS");
    for (HoScriptSignal* signal : context.signals()) {
        if (!savesSignal(*signal))
            continue;
        pugi::xml_node entry = signals.append_child("Signal");
        // A signal without a name is written with an empty one, which readXml then skips.
        entry.append_attribute("Name") = signal->name ? signal->name : "";
        HoXmlCurrentNode current(archive, entry);
        bool pending = signal->pending;
        archive.transferInt(signal->delay, "FireTimeout");
        archive.transferBool(pending, "NextIsFired");
    }
    // No member count is stored, unlike in the binary form: the entry's child nodes are the list.
    pugi::xml_node groupList = node.append_child("GROUPS");
    for (ESceneGroup* group : groups()) {
        if (!group->changed)
            continue;
        pugi::xml_node entry = groupList.append_child("Group");
        entry.append_attribute("Name") = group->name ? group->name : "";
        HoXmlCurrentNode current(archive, entry);
        for (ESceneElement* member : heldPointers(group->members))
            archive.transferElementRef(member);
    }
}

// A list that is missing gives a null pugixml node with no children, so its loop does nothing.
// Since each record has a node of its own, an entry that fits nothing is skipped and the rest
// still read.
void HoScene::readXml(HoXmlArchive& archive) {
    pugi::xml_node node = archive.currentNode();
    for (pugi::xml_node child : node.child("ELEMENTS").children()) {
        ESceneElement* element = findElement(child.attribute("name").value());
        if (!element)
            continue;
        HoXmlCurrentNode current(archive, child);
        archive.serializeElement(*element, element->name);
    }
    HoScriptContext& context = *scriptContext();
    // Records without a name (or stray text) make nothing.
    for (pugi::xml_node child : node.child("VARS").children()) {
        HoScriptVariable* variable = named(child, "name") ? context.findOrCreateVariable(named(child, "name")) : nullptr;
        if (!variable || !variable->value)
            continue;
        HoXmlCurrentNode current(archive, child);
        archive.serializeVariable(variable->name, *variable->value);
        loadedVariables_.note(variable->name);
    }
    for (pugi::xml_node child : node.child("TASKS").children()) {
        if (!named(child, "name"))
            continue;
        HoScriptTask* task = context.findOrCreateTask(named(child, "name"));
        HoXmlCurrentNode current(archive, child);
        archive.serializeTask(*task, task->name);
    }
    for (pugi::xml_node child : node.child("SIGNALS").children()) {
        if (!named(child, "Name"))
            continue;
        HoScriptSignal* signal = context.findOrCreateSignal(named(child, "Name"));
        HoXmlCurrentNode current(archive, child);
        // Read into locals that start at 0 and false, so the signal takes both fields from here
        // and keeps neither of its earlier values.
        int32_t delay = 0;
        bool pending = false;
        archive.transferInt(delay, "FireTimeout");
        archive.transferBool(pending, "NextIsFired");
        signal->delay = delay;
        signal->pending = pending;
    }
    for (pugi::xml_node child : node.child("GROUPS").children()) {
        ESceneGroup* group = findGroup(child.attribute("Name").value());
        if (!group)
            continue;
        // As in the binary read, beginRestore must come before the first restoreMember.
        group->beginRestore();
        for (pugi::xml_node member : child.children())
            group->restoreMember(archive.readElementRef(member));
    }
}

// Restores from the XML archive alone, under the scene's full name. A scene without a host or a
// name keeps the state it has.
void HoScene::restoreSavedState() {
    HoXmlArchive* archive = host_ ? host_->xmlSaveArchive() : nullptr;
    // Nothing to restore before a profile folder was loaded or saved.
    if (!archive || !fullName || archive->folder().empty())
        return;
    archive->restoreScene(*this, fullName);
}

// Must run before a save is read, or variables noted by an earlier load would still count as
// loaded. setUpAfterLoad becomes true just for a lazy scene that is not set up yet; a lazy one
// already set up gives false.
void HoScene::beginLoad() {
    loadedVariables_.clear();
    setUpAfterLoad = lazy && !setUp;
}
