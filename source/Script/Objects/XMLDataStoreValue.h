#pragma once

#include <pugixml.hpp>

class XMLDataStore;

// A handle on one entry of a data store: its element and "data" attribute. Lives no longer than
// its store.
class XMLDataStoreValue {
public:
    XMLDataStoreValue(XMLDataStore* store, pugi::xml_node element) : node_(element), store_(store) {}

    // The entry's name; "" for none.
    const char* name() const { return node_.name(); }
    // The stored value text; "" when the entry has none.
    const char* data() const { return node_.attribute("data").value(); }
    // Whether the entry is a nested store (it has a "type").
    bool isStore() const { return static_cast<bool>(node_.attribute("type")); }
    pugi::xml_node node() const { return node_; }
    XMLDataStore* store() const { return store_; } // null for a handle without a store

private:
    pugi::xml_node node_;
    XMLDataStore* store_;
};
