#pragma once

#include "Core/Base/Containers/EPropertiesArray.h"
#include "Core/Base/Values/EValue.h"

#include <set>
#include <string>
#include <vector>

class HoScriptContext;
class XMLDataStore;
namespace pugi {
class xml_node;
}

// A named bag of properties that scripts create and fill freely: any member access on it finds
// or creates the property. Pooled by its context and alive as long as it.
//
// Objects can be kept outside save games in data stores (XMLDataStore): requestSave turns the
// object into the store's text at once and the save manager writes it in the background;
// loadFromStore reads a store back at once. The reserved properties "is_loaded" and "is_saved"
// tell the scripts how that went, "save_revision" counts saves. An object that holds itself,
// directly or through others, is written, reset and dumped once; nesting stops 64 levels deep.
class HoScriptObject {
public:
    static constexpr int kMaxNesting = 64;

    HoScriptObject();
    virtual ~HoScriptObject() = default;

    // The property of that name (interned here); created (kind 0) when missing and create is
    // set, else null.
    virtual ENamedValue* getMember(const char* name, bool create);

    // "reset_obj": nested objects (also those in arrays) are reset too, and every property is
    // dropped; the nested objects themselves stay with their context.
    void reset();
    // "obj_to_store": sets "is_saved" 0, counts "save_revision" (up by one when increment), and
    // queues the store's text with the save manager. folder: empty for the state folder. False
    // (nothing queued) when the store name is refused.
    bool requestSave(const char* storeName, const char* folder, bool increment);
    // "store_to_obj": true when the store was read, and "is_loaded" tells the same. A missing
    // store file is made with an empty root; a damaged one is left as it is (logged). An older
    // store's save version is handed to the scripts' "deprecated_save" when it takes three
    // parameters.
    bool loadFromStore(const char* storeName, const char* folder);
    // The properties into a reset store, in order; "is_loaded" and "is_saved" are not kept.
    void writeToStore(XMLDataStore& store);
    // The entries of a store into properties (depth: nesting of store in the file).
    void readFromStore(XMLDataStore& store, int depth);
    // "dump": the header line, then a line per property, nested objects and arrays indented.
    std::vector<std::string> dumpLines() const;

    // A reserved property's number cell, made when missing.
    EValue& reserved(const char* name);

    const char* name = nullptr; // interned
    EPropertiesArray properties;
    EValue ownValue;            // what scripts write when they assign to the object itself
    EValue referenceValue;      // kind 19, this object: what reading the object gives
    HoScriptContext* owner = nullptr;
    // Save requests queued and not yet written: "is_saved" turns 1 only after the last one.
    int pendingSaves = 0;

private:
    using Path = std::vector<const HoScriptObject*>;
    // Whether object must not be entered: it is on the current path already (it holds itself),
    // or the path is as deep as nesting goes.
    static bool entered(const HoScriptObject* object, const Path& path);
    void writeTree(XMLDataStore& store, Path& path) const;
    void resetTree(Path& path);
    void dumpTree(std::vector<std::string>& lines, std::string prefix, Path& path) const;
    static void dumpArray(std::vector<std::string>& lines, std::string prefix, const EValueArray& array,
                          Path& path);
    // Reads the array entries named "<prefix>.<index>" from first on, through the siblings that
    // follow it while their names continue so.
    void readArray(XMLDataStore& store, const std::string& prefix, const pugi::xml_node& first, int depth);
    // "deprecated_save" (name, stored version, current version) when the scripts declared it
    // with three parameters.
    void callDeprecatedSave(int storedVersion, int currentVersion);

    std::set<std::string> loadedArrays_; // array names already read from the store being read
};
