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
    // Prints the document and queues it for path.
    void save(const std::string& path);

    pugi::xml_document document;
    pugi::xml_node root; // null before a successful load

private:
    HoSaveResolver& owner_;
};
