#include "Core/Saves/HoTaskDataDocument.h"

#include "Core/Resources/EFileBuffer.h"
#include "Core/Saves/HoSaveDocument.h"
#include "Core/Saves/HoSaveJob.h"
#include "Core/Saves/HoSaveResolver.h"

#include <filesystem>

bool HoTaskDataDocument::load(const std::string& path, bool plain) {
    bool loaded;
    if (plain) {
        EFileBuffer file;
        loaded = file.loadText(path) && parseSaveDocument(document, std::string_view(file.text(), size_t(file.size)), path);
    } else {
        loaded = loadZippedXml(document, path);
    }
    if (loaded || !document.first_child())
        root = document.first_child(); // never a node of a document that was emptied
    return loaded;
}

void HoTaskDataDocument::startEmpty() {
    document.reset();
    root = document.append_child("TasksData");
}

void HoTaskDataDocument::save(const std::string& path) {
    // The profile's folder may be new: the archive that makes it queues its files after this.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (!folder.empty() && !makeSaveFolder(folder))
        return;
    owner_.queueSave(std::make_unique<HoSaveJob>(path, printSaveDocument(document), nullptr));
}
