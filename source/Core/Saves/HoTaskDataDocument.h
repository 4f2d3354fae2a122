#pragma once

#include <pugixml.hpp>
#include <string>

class HoSaveResolver;

// The content set's task-data document. It loads from a plain XML data file or from a save
// file, and saves through the content set's save writer like every save document.
class HoTaskDataDocument {
public:
    // owner: the content set that queues the saves.
    explicit HoTaskDataDocument(HoSaveResolver& owner) : owner_(owner) {}

    // plain: a data file read through the file layer; otherwise a save file (loadZippedXml).
    // On success the root is the document's first node. A missing file leaves both as they
    // were; a damaged one empties both (logged).
    bool load(const std::string& path, bool plain);
    // An empty document with its root, for a set that has no task data yet.
    void startEmpty();
    // Prints the document and queues it for path, making its folder first (nothing is queued
    // when the folder cannot be made).
    void save(const std::string& path);

    pugi::xml_document document;
    pugi::xml_node root; // null before a successful load

private:
    HoSaveResolver& owner_;
};
