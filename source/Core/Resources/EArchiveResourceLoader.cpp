/*
 * Mounts the data archives through the file layer, from one instance made on demand and deleted
 * explicitly.
 */
#include "Core/Resources/EArchiveResourceLoader.h"

#include "Platform/Files/KResource.h"

namespace {
EArchiveResourceLoader* instance = nullptr;
}

EArchiveResourceLoader* EArchiveResourceLoader::getInstance() {
    if (!instance)
        instance = new EArchiveResourceLoader;
    return instance;
}

void EArchiveResourceLoader::deleteInstance() {
    delete instance;
    // Cleared so that a later getInstance makes a new object instead of returning the deleted one.
    instance = nullptr;
}

bool EArchiveResourceLoader::mount(const char* archiveFileName) {
    return KResource::addArchive(KResource::fullPath(archiveFileName), KResource::archivePassword()) == KResource::kOk;
}

void EArchiveResourceLoader::remount(int hdGraphics) {
    // Dropping comes first, or the previous graphics set would stay mounted beside the new one.
    KResource::dropArchives();
    mount("data.pak");
    mount(graphicsArchive(hdGraphics));
}
