/*
 * Carries game state between objects and XML trees, one for the global document and one per scene
 * name. The same routine serves both directions: child appends a node when writing and looks one
 * up when reading, while Scope moves current_ into a node and back out. Writing runs from
 * beginSave through the transfers to save, which prints the trees and queues them as jobs; reading
 * starts with load or loadSceneDocument. A plain value or reference whose node is not found keeps
 * what the caller had.
 */
#include "Core/Saves/HoXmlArchive.h"

#include "Core/Base/Names/HoNames.h"
#include "Core/Saves/HoSaveDocument.h"
#include "Core/Saves/HoSaveJob.h"
#include "Core/Saves/HoSaveNesting.h"
#include "Core/Saves/HoSaveObject.h"
#include "Core/Saves/HoSaveReference.h"
#include "Core/Saves/HoSaveResolver.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KSystem.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// How each reference kind is written: node name, type, the attribute of its own name, and
// whether the node name is fixed whatever the key.
struct ReferenceForm {
    const char* node;
    const char* type;
    const char* nameAttribute;
    bool fixedNode;
};

// Both directions take their names from here, so a changed node or attribute name no longer
// matches the nodes in existing files. The type is only written; reading does not check it.
ReferenceForm referenceForm(EValueKind kind) {
    switch (kind) {
    case vtElement: return {"element_ref", "element_ref", "name", false};
    case vtGroup: return {"item", "group", "value", true};
    case vtScene: return {"SceneRef", "scene_ref", "value", false};
    case vtInventoryItem: return {"item", "inventoryItem_ref", "value", true};
    case vtSound: return {"item", "sound", "value", false};
    case vtFunction: return {"item", "function", "value", true};
    case vtTask: return {"item", "task_ref", "value", true};
    case vtSignal: return {"item", "signal", "value", true};
    default: return {"item", "", "value", true};
    }
}

// Takes the raw number because a file may hold one that is no known kind; such a value then gets
// no payload.
bool isReferenceKind(uint32_t kind) {
    return kind == vtElement || kind == vtGroup || kind == vtScene || kind == vtInventoryItem || kind == vtSound ||
           kind == vtFunction || kind == vtTask || kind == vtSignal;
}

// Null tells a missing attribute from an empty one; pugixml's own value() gives an empty string
// for both.
const char* textOf(const pugi::xml_node& node, const char* attribute) {
    pugi::xml_attribute found = node.attribute(attribute);
    return found ? found.value() : nullptr;
}

// Decimal conversions of attribute texts; a missing attribute reads as 0.
long long readInteger(const pugi::xml_node& node, const char* attribute) {
    const char* text = textOf(node, attribute);
    return text ? std::strtoll(text, nullptr, 10) : 0;
}

unsigned long long readUnsigned(const pugi::xml_node& node, const char* attribute) {
    const char* text = textOf(node, attribute);
    return text ? std::strtoull(text, nullptr, 10) : 0;
}

void writeInteger(pugi::xml_node& node, const char* attribute, long long value) {
    // The longest number, -9223372036854775808, needs 20 characters and the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%lld", value);
    node.append_attribute(attribute) = text;
}

std::string joinPath(const std::string& folder, const std::string& name) { return folder + "/" + name; }

} // namespace

// Makes a node current for the lifetime of the scope, then puts the previous one back.
struct HoXmlArchive::Scope {
    // Scopes nest: each keeps the node that was current before it, so an early return from a
    // nested transfer still leads back to the right parent.
    Scope(HoXmlArchive& archive, pugi::xml_node node) : archive(archive), saved(archive.current_) {
        archive.current_ = node;
    }
    ~Scope() { archive.current_ = saved; }
    HoXmlArchive& archive;
    pugi::xml_node saved;
};

// current_ starts at the document itself, so the first transfers add or find its top-level nodes.
HoXmlArchive::HoXmlArchive(HoSaveResolver* resolver) : resolver_(resolver) { current_ = global_; }

HoXmlArchive::~HoXmlArchive() = default;

// Only the global tree is cleared and nothing touches the disk yet; save makes the folder.
void HoXmlArchive::beginSave(const std::string& folder) {
    folder_ = folder;
    writing_ = true;
    global_.reset();
    current_ = global_;
}

// The result speaks for global.sav alone: a scene file that is missing or damaged does not change
// it. The archive is in reading mode afterwards even when the load failed.
bool HoXmlArchive::load(const std::string& folder, bool withScenes, std::string* problem) {
    folder_ = folder;
    current_ = global_; // never a node of the tree the load replaces
    bool loaded = loadZippedXml(global_, joinPath(folder_, "global.sav"), problem);
    if (withScenes && resolver_)
        for (const char* name : resolver_->sceneNames())
            loadSceneDocument(name);
    writing_ = false;
    return loaded;
}

pugi::xml_document* HoXmlArchive::sceneDocument(const char* sceneName) {
    // The name becomes part of a file path, so one that is not a plain file name must not get any
    // further.
    if (!sceneName || !KSystem::isSafeFileName(sceneName)) {
        KLog::print("Refused scene name \"%s\" for a save file", sceneName ? sceneName : "");
        return nullptr;
    }
    // The map holds pointers, so a document stays at its address while more scenes are added.
    std::unique_ptr<pugi::xml_document>& document = scenes_[sceneName];
    if (!document)
        document = std::make_unique<pugi::xml_document>();
    return document.get();
}

pugi::xml_document* HoXmlArchive::loadSceneDocument(const char* sceneName) {
    writing_ = false;
    pugi::xml_document* document = sceneDocument(sceneName);
    // The load result is dropped here: null means a refused name, while a missing or damaged file
    // still gives a document, perhaps an empty one.
    if (document)
        loadZippedXml(*document, joinPath(folder_, std::string(sceneName) + ".sav"));
    return document;
}

// Reads the scene's file afresh and frees the tree when the scene has taken its state from it. If
// the file is missing, a tree already in memory is used instead; if the document has no node, the
// scene is left untouched.
void HoXmlArchive::restoreScene(HoSaveObject& scene, const char* sceneName) {
    Scope scope(*this, current_);
    pugi::xml_document* document = loadSceneDocument(sceneName);
    if (!document)
        return;
    if (pugi::xml_node first = document->first_child()) {
        current_ = first;
        serializeScene(scene, sceneName);
    }
    document->reset();
}

bool HoXmlArchive::save() {
    // True means the global document was queued, not that it is on disk; the jobs are written
    // later.
    bool ok = makeSaveFolder(folder_) && resolver_;
    if (ok)
        resolver_->queueSave(std::make_unique<HoSaveJob>(joinPath(folder_, "global.sav"), printSaveDocument(global_), nullptr));
    // The job holds its own printed text, so the tree can go at once.
    global_.reset();
    for (auto& [name, document] : scenes_) {
        // After a failure the loop still runs, only to empty the documents. Emptied ones stay in
        // the map and are passed over by the first_child test in a later save, unless they have
        // been filled again.
        HoScene* scene = ok && document->first_child() ? resolver_->findScene(name.c_str()) : nullptr;
        if (scene && resolver_->maySaveScene(scene))
            resolver_->queueSave(
                std::make_unique<HoSaveJob>(joinPath(folder_, name + ".sav"), printSaveDocument(*document), scene));
        document->reset();
    }
    // current_ may still point into one of the trees just emptied.
    current_ = global_;
    return ok;
}

// Writing adds a node even if one of that name exists, while reading finds the first of that name.
// Two values under one parent therefore need different keys: two ints both written as "value"
// would both read back the first.
pugi::xml_node HoXmlArchive::child(const char* name) {
    if (!current_)
        return {};
    return writing_ ? current_.append_child(name) : current_.child(name);
}

bool HoXmlArchive::serializeObject(HoSaveObject& object, const char* node, const char* type, const char* name) {
    if (!current_)
        return false;
    // Reading does not search for the object's node: the caller has already made it current, as
    // restoreScene does. The scope only guards against the object leaving current_ elsewhere.
    if (!writing_) {
        Scope scope(*this, current_);
        return object.serializeXml(*this);
    }
    pugi::xml_node written = current_.append_child(node);
    if (type)
        written.append_attribute("type") = type;
    if (name)
        written.append_attribute("name") = name;
    Scope scope(*this, written);
    return object.serializeXml(*this);
}

bool HoXmlArchive::serializeScene(HoSaveObject& scene, const char* fullName) {
    return serializeObject(scene, "Scene", "scene", fullName);
}

bool HoXmlArchive::serializeElement(HoSaveObject& element, const char* name) {
    return serializeObject(element, "Element", "element", name);
}

bool HoXmlArchive::serializeInventoryItem(HoSaveObject& item, const char* name) {
    return serializeObject(item, "item", "inventoryItem", name);
}

bool HoXmlArchive::serializeTask(HoSaveObject& task, const char* name) {
    return serializeObject(task, "Task", "task", name);
}

bool HoXmlArchive::serializeHoItem(HoSaveObject& item, const char* name) {
    return serializeObject(item, "HoItem", nullptr, name);
}

bool HoXmlArchive::serializeHoInfo(HoSaveObject& info, const char* itemName) {
    return serializeObject(info, "HoInfo", nullptr, itemName);
}

void HoXmlArchive::serializeVariable(const char* name, EValue& value, const char* key) {
    if (!current_)
        return;
    // The variable's own node is current already, so this finds the "value" node inside it.
    // Writing "x" gives a var node with name="x" and that value node as its child; key matters
    // only there.
    if (!writing_) {
        transferValue(value);
        return;
    }
    pugi::xml_node written = current_.append_child(key ? key : "var");
    written.append_attribute("type") = "var";
    written.append_attribute("name") = name ? name : "";
    Scope scope(*this, written);
    transferValue(value);
}

void HoXmlArchive::transferChar(uint8_t& value, const char* key) {
    pugi::xml_node node = child(key ? key : "value");
    if (!node)
        return;
    if (writing_) {
        node.append_attribute("type") = "char";
        // Written signed: 200 goes out as -56, and the cast on reading turns -56 back into 200.
        writeInteger(node, "value", static_cast<int8_t>(value));
    } else {
        value = static_cast<uint8_t>(readInteger(node, "value"));
    }
}

void HoXmlArchive::transferFloat(float& value, const char* key) {
    pugi::xml_node node = child(key ? key : "value");
    if (!node)
        return;
    if (writing_) {
        // Nine significant digits give back the very float.
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", double(value));
        node.append_attribute("type") = "float";
        node.append_attribute("value") = text;
    } else {
        const char* text = textOf(node, "value");
        value = text ? std::strtof(text, nullptr) : 0.0f;
    }
}

void HoXmlArchive::transferBool(bool& value, const char* key) {
    pugi::xml_node node = child(key ? key : "value");
    if (!node)
        return;
    if (writing_) {
        node.append_attribute("type") = "bool";
        node.append_attribute("value") = value ? "true" : "false";
    } else {
        // Only the first character counts, so "true", "Yes" and "1" are true. A missing attribute
        // gives an empty string, whose first character is the terminator, and reads as false.
        char first = node.attribute("value").value()[0];
        value = first == '1' || first == 'T' || first == 'Y' || first == 't' || first == 'y';
    }
}

void HoXmlArchive::transferInt(int32_t& value, const char* key) {
    pugi::xml_node node = child(key ? key : "value");
    if (!node)
        return;
    if (writing_) {
        node.append_attribute("type") = "int";
        writeInteger(node, "value", value);
    } else {
        // The cast keeps the low 32 bits, so 4294967295 reads as -1.
        value = static_cast<int32_t>(readInteger(node, "value"));
    }
}

void HoXmlArchive::transferString(const char*& text, const char* key) {
    // Null text is told by the absence of its node, so reading it back keeps the caller's text. An
    // empty text does get a node.
    if (writing_ && !text)
        return;
    pugi::xml_node node = child(key ? key : "value");
    if (!node)
        return;
    if (writing_) {
        node.append_attribute("type") = "string";
        node.append_attribute("value") = text;
    } else if (const char* read = textOf(node, "value")) {
        // The attribute's characters belong to the document and go when it is reset, hence the
        // interned copy.
        text = gameNames().intern(read);
    }
}

void HoXmlArchive::transferTime(int64_t& time, const char* /*key: the node is always "item"*/) {
    pugi::xml_node node = child("item");
    if (!node)
        return;
    if (writing_) {
        node.append_attribute("type") = "time";
        writeInteger(node, "value", time);
    } else {
        // Older files hold the low 32 bits as a signed number: that reads back the same way.
        time = readInteger(node, "value");
    }
}

// A null element writes no node, so reading keeps the object the caller passed in. A null of
// another kind writes a node without a name, which resolves to null and clears the caller's
// object.
void HoXmlArchive::transferReference(EValueKind kind, const void*& object, const char* key) {
    if (writing_ && kind == vtElement && !object)
        return;
    ReferenceForm form = referenceForm(kind);
    pugi::xml_node node = child(key && !form.fixedNode ? key : form.node);
    if (!node)
        return;
    bool withScene = HoSaveReference::hasScene(kind);
    if (writing_) {
        HoSaveReference names = HoSaveReference::of(kind, object);
        node.append_attribute("type") = form.type;
        if (names.name)
            node.append_attribute(form.nameAttribute) = names.name;
        if (withScene && names.scene)
            node.append_attribute("scene") = names.scene;
        return;
    }
    HoSaveReference names;
    names.name = textOf(node, form.nameAttribute);
    names.scene = withScene ? textOf(node, "scene") : nullptr;
    object = names.resolve(resolver_, kind);
}

template <class T>
void HoXmlArchive::transferReference(EValueKind kind, T*& object, const char* key) {
    const void* untyped = object;
    // With a const void pointer the untyped overload is an equally good match, and a plain
    // function wins over a template, so this does not call itself.
    transferReference(kind, untyped, key);
    object = static_cast<T*>(const_cast<void*>(untyped));
}

void HoXmlArchive::transferElementRef(ESceneElement*& element, const char* key) { transferReference(vtElement, element, key); }

// Works on the node it is given, whatever current_ and the mode are; an empty node gives null.
ESceneElement* HoXmlArchive::readElementRef(pugi::xml_node node) {
    HoSaveReference names;
    names.name = textOf(node, "name");
    names.scene = textOf(node, "scene");
    return static_cast<ESceneElement*>(names.resolve(resolver_, vtElement));
}

void HoXmlArchive::transferGroupRef(ESceneGroup*& group, const char* key) { transferReference(vtGroup, group, key); }
void HoXmlArchive::transferSceneRef(HoScene*& scene, const char* key) { transferReference(vtScene, scene, key); }
void HoXmlArchive::transferInventoryItemRef(HoInventoryItem*& item, const char* key) {
    transferReference(vtInventoryItem, item, key);
}
void HoXmlArchive::transferSoundRef(HoSound*& sound, const char* key) { transferReference(vtSound, sound, key); }
void HoXmlArchive::transferFunctionRef(HoScriptFunction*& function, const char* key) {
    transferReference(vtFunction, function, key);
}
void HoXmlArchive::transferTaskRef(HoScriptTask*& task, const char* key) { transferReference(vtTask, task, key); }
void HoXmlArchive::transferSignalRef(HoScriptSignal*& signal, const char* key) {
    transferReference(vtSignal, signal, key);
}

void HoXmlArchive::transferValue(EValue& value, const char* key) {
    if (pugi::xml_node node = child(key ? key : "value"))
        transferValueNode(value, node);
}

// The node carries the kind and its children carry the payload: a number is a node with
// evalue_type2 and, inside it, a "value" node of type float. Making the node current is what puts
// the payload there.
void HoXmlArchive::transferValueNode(EValue& value, pugi::xml_node node) {
    Scope scope(*this, node);
    uint32_t kind = value.kind();
    int length = 0;
    if (writing_) {
        const char* kindName = EValue::kindName(value.kind());
        // Reading goes by this number alone; the kind name written below is not read back.
        writeInteger(node, "evalue_type2", kind);
        node.append_attribute("type") = "evalue";
        // A kind without a name is saved as its bare number, with no payload.
        if (!kindName)
            return;
        node.append_attribute("evalue_type") = kindName;
        // A null array is written with length 0 and so reads back as a fresh, empty array.
        if (kind == vtArray)
            writeInteger(node, "array_lenght", value.asArray() ? value.asArray()->count() : 0);
    } else {
        kind = static_cast<uint32_t>(readUnsigned(node, "evalue_type2"));
        length = static_cast<int>(readInteger(node, "array_lenght"));
        // Drops the old payload first, so a payload node missing from the file cannot leave a
        // stale one behind.
        value.set(static_cast<EValueKind>(kind), nullptr);
    }
    switch (kind) {
    case vtNumber: {
        float number = value.number();
        transferFloat(number);
        value.setNumber(number);
        break;
    }
    case vtText: {
        const char* text = value.text();
        transferString(text);
        value.setText(text);
        break;
    }
    case vtTime: {
        int64_t time = value.time();
        transferTime(time);
        value.setTime(time);
        break;
    }
    case vtArray: {
        // Lives to the end of this case, so the count covers the recursion through the slots
        // below.
        HoSaveNesting nesting(depth_);
        if (nesting.tooDeep()) {
            // When writing, the node keeps its kind and length but gets no slots, so it reads back
            // as an empty array.
            if (!writing_)
                value.setNone();
        } else if (writing_) {
            if (EValueArray* array = value.asArray())
                transferValueArray(*array);
        } else if (EValueArray* array = resolver_ ? resolver_->newArray() : nullptr) {
            value.setArray(array);
            readValueArray(*array, length);
        } else {
            value.setNone(); // never an array kind without an array
        }
        break;
    }
    default:
        if (isReferenceKind(kind)) {
            const void* object = value.pointer();
            transferReference(static_cast<EValueKind>(kind), object, nullptr);
            value.set(static_cast<EValueKind>(kind), object);
        }
        break;
    }
}

void HoXmlArchive::transferOptionalValue(EValue*& value, const char* key) {
    if (writing_ && !value) {
        pugi::xml_node node = child(key ? key : "value");
        if (node) {
            node.append_attribute("type") = "evalue";
            // The text is no number, so readUnsigned gives 0 for it, which readValueArray takes as
            // an empty slot.
            node.append_attribute("evalue_type2") = "vtNone";
        }
        return;
    }
    // Reading fills a cell the caller already has in place and asks the resolver only for a
    // missing one. Without a resolver the value stays null.
    if (!value)
        value = resolver_ ? resolver_->newValue() : nullptr;
    if (value)
        transferValue(*value, key);
}

void HoXmlArchive::transferValueArray(EValueArray& array) {
    if (!current_)
        return;
    if (!writing_) {
        // No length is stored here, so each element node counts as a slot.
        readValueArray(array, INT_MAX);
        return;
    }
    for (int i = 0; i < array.count(); ++i) {
        EValue* cell = array[i].get(); // a cleared scene's cell saves as an empty position
        transferOptionalValue(cell);
    }
}

// With a length of 1000 but three element nodes, nodes ends at 3 and addSlot gets index 2. A zero
// or negative length reads nothing. Slots of the array beyond the nodes read keep their content.
void HoXmlArchive::readValueArray(EValueArray& array, int length) {
    // A slot needs a node, so a length beyond the nodes there are is damage: the array grows
    // only to the nodes that exist.
    int nodes = 0;
    for (pugi::xml_node slot = current_.first_child(); slot && nodes < length; slot = slot.next_sibling())
        nodes += slot.type() == pugi::node_element;
    if (nodes > array.count())
        array.addSlot(nodes - 1);
    int index = 0;
    for (pugi::xml_node slot = current_.first_child(); slot && index < nodes; slot = slot.next_sibling()) {
        // Must be the same test as in the count above, or index would run out of step with nodes.
        if (slot.type() != pugi::node_element)
            continue;
        EWeak<EValue>& position = array[index++];
        if (readUnsigned(slot, "evalue_type2") == 0) {
            position.reset();
            continue;
        }
        // The resolver's pool owns the cell, so the slot only refers to it. Without a resolver the
        // slot stays empty and its node is passed over.
        if (!position && resolver_)
            position = EWeak<EValue>(resolver_->newValue(), ELifetimes::kForever);
        // The slot's node is handed over directly: slots share one node name, and a look-up
        // through child would find the first each time.
        if (EValue* cell = position.get())
            transferValueNode(*cell, slot);
    }
}
