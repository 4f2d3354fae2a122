#pragma once

#include <string>

class HoScene;

// A save document waiting for the save writer: made on the main thread, queued on the content
// set (HoSaveResolver::queueSave) and written by its writer thread, which owns it from then on.
class HoSaveJob {
public:
    HoSaveJob(std::string path, std::string text, HoScene* owner)
        : path(std::move(path)), text(std::move(text)), owner(owner) {}

    // Writes the text as a ZIP file at path holding one deflated entry "data.xml", through a
    // temporary sibling: false (logged) when it cannot, and the old file then stays whole.
    // Safe on any thread (it touches nothing but the file).
    bool write() const;

    std::string path;
    std::string text;     // the printed document
    HoScene* owner;       // the scene whose document this is; null for the others
    bool held = false;    // counted in HoPendingSaves until written (set by the writer)
};
