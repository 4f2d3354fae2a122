/*
 * Turns a script object's properties into store entries and back, and carries out its save and
 * load requests. requestSave builds the whole XML text through writeTree and hands it to the save
 * manager, whose deliverFinished later settles pendingSaves and "is_saved". loadFromStore finishes
 * within the call: it reads the file, rebuilds nested objects and arrays through readFromStore and
 * readArray, then calls the script's "deprecated_save" hook if the file's version is older than
 * the game's.
 */
#include "Core/Base/Names/HoNames.h"
#include "Platform/System/KLog.h"
#include "Script/HoScriptScene.h"
#include "Script/Objects/HoScriptObject.h"
#include "Script/Objects/HoScriptObjectSaveManager.h"
#include "Script/Objects/HoStoredValue.h"
#include "Script/Objects/XMLDataStore.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// These two flags tell how the last load or save went, so a copy in the file would bring back a
// stale answer.
bool notStored(const char* name) {
    return name && (std::strcmp(name, "is_loaded") == 0 || std::strcmp(name, "is_saved") == 0);
}

} // namespace

void HoScriptObject::writeToStore(XMLDataStore& store) {
    Path path;
    writeTree(store, path);
}

// path is the chain of objects from the root down to this one. entered checks a nested object
// against it, and the pop at the end keeps one sibling from seeing another's chain.
void HoScriptObject::writeTree(XMLDataStore& store, Path& path) const {
    path.push_back(this);
    for (const ENamedValue* property : properties.values()) {
        if (!property || !property->name || notStored(property->name))
            continue;
        const EValue& value = property->value;
        if (const HoScriptObject* nested = value.asObject()) {
            if (entered(nested, path))
                continue;
            XMLDataStore child(store.childStore(property->name));
            nested->writeTree(child, path);
        } else if (const EValueArray* array = value.asArray()) {
            for (int i = 0; i < array->count(); ++i) {
                const EValue* item = (*array)[i].get();
                // An empty slot writes nothing but still uses up its index: a list of a, nothing,
                // c gives "list.0" and "list.2", from which readArray restores the gap. Empty
                // slots at the end are not restored.
                if (!item)
                    continue;
                std::string key = std::string(property->name) + "." + std::to_string(i);
                if (const HoScriptObject* held = item->asObject()) {
                    if (entered(held, path))
                        continue;
                    XMLDataStore child(store.childStore(key.c_str()));
                    held->writeTree(child, path);
                } else {
                    store.setValue(key.c_str(), HoStoredValue::format(*item));
                }
            }
        } else {
            store.setValue(property->name, HoStoredValue::format(value));
        }
    }
    path.pop_back();
}

void HoScriptObject::readFromStore(XMLDataStore& store, int depth) {
    if (!owner || depth > kMaxNesting)
        return; // deeper nesting than any object writes: the rest of the file is not read
    for (pugi::xml_node element : store.node().children()) {
        if (element.type() != pugi::node_element)
            continue;
        XMLDataStoreValue entry = store.valueFor(element);
        const char* key = entry.name();
        if (std::strcmp(key, "save_version") == 0)
            continue;
        // The last dot splits the key, so "a.b.3" is an item of "a.b". The first entry of a prefix
        // makes readArray read the whole run, and the set lets this loop pass over the rest.
        const char* dot = std::strrchr(key, '.');
        if (dot) {
            std::string prefix(key, dot);
            if (loadedArrays_.insert(prefix).second)
                readArray(store, prefix, element, depth);
            continue;
        }
        ENamedValue* property = getMember(key, true);
        if (!property)
            continue;
        if (!entry.isStore()) {
            HoStoredValue::parse(*owner, entry.data(), property->value);
            continue;
        }
        HoScriptObject* nested = owner->createAnonymousObject();
        property->value.setObject(nested);
        XMLDataStore child(element);
        nested->readFromStore(child, depth + 1);
    }
    if (depth == 0)
        loadedArrays_.clear();
}

void HoScriptObject::readArray(XMLDataStore& store, const std::string& prefix, const pugi::xml_node& first,
                               int depth) {
    ENamedValue* property = getMember(prefix.c_str(), true);
    if (!property)
        return;
    EValueArray* array = owner->newArray();
    property->value.setArray(array);
    std::string lead = prefix + ".";
    for (pugi::xml_node element = first; element; element = element.next_sibling()) {
        if (element.type() != pugi::node_element)
            continue;
        XMLDataStoreValue entry = store.valueFor(element);
        // The items of one array must stand side by side, as writeTree puts them: the run ends at
        // the first element with another prefix.
        if (std::strncmp(entry.name(), lead.c_str(), lead.size()) != 0)
            break;
        long index = std::strtol(entry.name() + lead.size(), nullptr, 10);
        // The index from the file decides how far the array is padded, so one that is too large is
        // skipped before the array grows.
        if (index > HoScriptContext::kMaxArrayItem) {
            KLog::print("Store entry %s is past the largest array", entry.name());
            continue;
        }
        // The index only pads: items are appended in file order. The padding is one growth
        // with its slots nulled (a recycled array may keep old items past its count).
        if (const int from = array->count(); from < index) {
            // With "list.0" and "list.2", the second item finds a count of 1 below its index 2, so
            // slot 1 is added and emptied and the item lands at 2. An index at or below the count
            // adds no padding.
            array->addSlot(int(index) - 1);
            std::fill(array->begin() + from, array->end(), EWeak<EValue>());
        }
        EValue* item = owner->scene()->scriptValuePool().allocate();
        if (entry.isStore()) {
            HoScriptObject* nested = owner->createAnonymousObject();
            item->setObject(nested);
            XMLDataStore child(element);
            nested->readFromStore(child, depth + 1);
        } else {
            HoStoredValue::parse(*owner, entry.data(), *item);
        }
        array->append({item, owner->lifetime()});
    }
}

// True means that the save was handed over, not that the file is written. The text is made here,
// so later changes to the object do not reach this save.
bool HoScriptObject::requestSave(const char* storeName, const char* folder, bool increment) {
    XMLDataStore store(storeName ? storeName : "", folder ? folder : "");
    if (store.path().empty())
        return false;
    reserved("is_saved").setNumber(0);
    EValue& revision = reserved("save_revision");
    // A revision that is not a number counts as 0, so an incremented save makes it 1, and 4
    // becomes 5. It is set before the tree is written, so that writeToStore sees the new number.
    float number = revision.kind() == vtNumber ? revision.number() : 0.0f;
    revision.setNumber(increment ? number + 1 : number);
    // The store has no root element until reset makes one, and writeToStore appends to that root.
    // The version follows as the last entry.
    store.reset();
    writeToStore(store);
    store.setSaveVersion(XMLDataStore::currentSaveVersion(owner));
    ++pendingSaves;
    HoScriptObjectSaveManager::Request request;
    request.path = store.path();
    request.text = store.text();
    request.object = this;
    request.liveness = owner ? owner->liveness() : nullptr;
    HoScriptObjectSaveManager::instance().add(std::move(request));
    return true;
}

bool HoScriptObject::loadFromStore(const char* storeName, const char* folder) {
    reserved("is_loaded").setNumber(0);
    XMLDataStore store(storeName ? storeName : "", folder ? folder : "");
    if (store.path().empty())
        return false;
    int current = XMLDataStore::currentSaveVersion(owner);
    // A file whose root has no entries, like the one written below, takes neither branch: it is
    // not loaded and nothing is logged.
    if (!store.load(current)) {
        if (!store.fileFound()) {
            // The empty root marks the store as known; it loads as "not loaded" until a save.
            store.reset();
            HoScriptObjectSaveManager::writeIfMissing(store.path(), store.text());
        } else if (store.damaged()) {
            KLog::print("Store file %s cannot be read; it is left as it is", store.path().c_str());
        }
        loadedArrays_.clear();
        return false;
    }
    readFromStore(store, 0);
    reserved("is_loaded").setNumber(1);
    // The hook runs once the values are in place, so the script can work on what was loaded.
    if (store.deprecated())
        callDeprecatedSave(store.storedSaveVersion(), current);
    loadedArrays_.clear();
    return true;
}

void HoScriptObject::callDeprecatedSave(int storedVersion, int currentVersion) {
    const char* hookName = gameNames().findName("deprecated_save");
    HoScriptFunction* hook = hookName && owner ? owner->functions().find(hookName) : nullptr;
    // The call passes three arguments, the object's name and the two versions, so a function that
    // declares fewer is not called.
    if (!hook || hook->formalCount() < 3)
        return;
    EValue arguments[3];
    arguments[0].setText(name);
    arguments[1].setNumber(static_cast<float>(storedVersion));
    arguments[2].setNumber(static_cast<float>(currentVersion));
    hook->callWith(arguments, 3);
}
