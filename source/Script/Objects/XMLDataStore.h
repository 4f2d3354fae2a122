#pragma once

#include "Script/Objects/XMLDataStoreValue.h"

#include <pugixml.hpp>
#include <string>
#include <string_view>

class HoScriptContext;

// A data store: one script object kept outside save games as a small XML file
// "<folder>/<name>_store.xml" (the state folder when the folder is empty). Its root "value" holds
// one element per entry: a plain value carries "data" (the stored value text), a nested object
// is an element with "type" = "store" holding entries of its own, array items are named
// "<name>.<index>". A saved top-level store ends with "save_version".
//
// A top-level store owns its document; a sub-store is a view on an element of another store's
// document and lives no longer than that store. Main thread only (the save thread only ever
// writes the text made here).
class XMLDataStore {
public:
    // A top-level store of that name and folder; not loaded. A refused name gives no path.
    XMLDataStore(std::string name, std::string folder);
    // A sub-store over an element of another store's document.
    explicit XMLDataStore(pugi::xml_node node);
    XMLDataStore(const XMLDataStore&) = delete;
    XMLDataStore& operator=(const XMLDataStore&) = delete;

    // "<folder>/<name>_store.xml"; empty (logged "Store name refused: <name>") when the name
    // is not a safe file name, or when an empty folder stands for a state folder not yet made.
    static std::string pathFor(const std::string& name, const std::string& folder);

    // Reads the file at path(): true when it parses and its root "value" has entries. Then the
    // stored save version is read and compared with currentVersion.
    bool load(int currentVersion);
    // The same over a text (up to its first zero byte).
    bool loadText(std::string_view text, int currentVersion);
    // A fresh document whose root "value" is the node (top level); a sub-store loses its entries.
    void reset();
    // Appends an entry; it does not look for one of that name (write into a reset store).
    void setValue(const char* name, const std::string& text);
    // The first entry of that name, to make a sub-store over; a new one ("type" = "store")
    // when missing.
    pugi::xml_node childStore(const char* name);
    // The "save_version" entry (appended when missing) gets the number.
    void setSaveVersion(int version);
    // The whole document as pugixml prints it by default.
    std::string text() const;

    XMLDataStoreValue valueFor(pugi::xml_node element) { return XMLDataStoreValue(this, element); }

    const std::string& path() const { return path_; }
    pugi::xml_node node() const { return node_; }
    bool loaded() const { return loaded_; }
    bool topLevel() const { return topLevel_; }
    bool deprecated() const { return deprecated_; }
    int storedSaveVersion() const { return storedSaveVersion_; }
    // Whether the last load found a file there at all, and whether that file did not parse or
    // had no root "value".
    bool fileFound() const { return fileFound_; }
    bool damaged() const { return damaged_; }

    // The number held by "#SAVE_VERSION" of the game scene of the context's content set: 1
    // without a content set or game scene, 0 when the variable holds no number.
    static int currentSaveVersion(HoScriptContext* context);

private:
    std::string name_;
    std::string folder_;
    std::string path_; // empty when the name was refused
    pugi::xml_document document_;
    pugi::xml_node node_;
    int storedSaveVersion_ = 0;
    bool loaded_ = false;
    bool topLevel_ = true;
    bool deprecated_ = false;
    bool fileFound_ = false;
    bool damaged_ = false;
};
