/*
 * Loads a Spine animation: an atlas with its page textures, then the skeleton JSON whose
 * attachments are resolved against that atlas. The Spine runtime reads files through process-wide
 * hooks, which load() installs itself if nobody has. A load ends with both atlas and skeleton data
 * or with neither. Parse errors go to the manager's engine, or to the installed callback when
 * there is no engine.
 */
#include "Core/Media/HoSpineAtlasResource.h"

#include "Core/Resources/EFileBuffer.h"
#include "Core/App/HoEngine.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Spine/Atlas.h"
#include "Platform/Spine/Hooks.h"
#include "Platform/Spine/SkeletonData.h"
#include "Platform/Spine/SkeletonJson.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex reportLock;
HoSpineAtlasResource::ErrorReport& errorReport() {
    static HoSpineAtlasResource::ErrorReport report;
    return report;
}

void report(HoResourceManager& manager, const std::string& text) {
    if (HoEngine* engine = manager.engine()) {
        engine->reportError(text.c_str());
        return;
    }
    // The callback runs with this non-recursive lock held, so it must not call setErrorReport().
    std::lock_guard guard(reportLock);
    if (errorReport())
        errorReport()(text.c_str());
}

} // namespace

bool readSpineFile(const std::string& path, std::string& contents) {
    EFileBuffer buffer;
    if (!buffer.loadText(path))
        return false;
    // Copied by size, so the text is not cut at a zero byte.
    contents.assign(buffer.text(), static_cast<size_t>(buffer.size));
    return true;
}

void HoSpineAtlasResource::installRuntimeHooks(PageTextureHook pageTexture) {
    spine::Hooks hooks;
    hooks.readFile = readSpineFile;
    hooks.createPageTexture = std::move(pageTexture);
    // The page textures stay with the resource manager.
    hooks.disposePageTexture = [](spine::AtlasPage&) {};
    spine::setHooks(std::move(hooks));
}

void HoSpineAtlasResource::setErrorReport(ErrorReport report) {
    std::lock_guard guard(reportLock);
    errorReport() = std::move(report);
}

HoSpineAtlasResource* HoResourceManager::getSpineAtlas(const char* name) {
    return getResource<HoSpineAtlasResource>(name, kResourceSpineAtlas);
}

HoSpineAtlasResource::HoSpineAtlasResource() = default;

HoSpineAtlasResource::~HoSpineAtlasResource() { release(); }

int HoSpineAtlasResource::getReloadMode(HoResourceManager&) { return kReloadAlways; }

void HoSpineAtlasResource::load(HoResourceManager& manager) {
    release();
    // Installed without a page hook, so the branch below gives the pages their textures.
    if (!spine::hooks().readFile)
        installRuntimeHooks(nullptr);
    const std::string base = path ? path : "";

    std::string atlasPath = base + ".atlas";
    atlas = spine::Atlas::createFromFile(atlasPath);
    if (!atlas) {
        // Second try with the "0.5" suffix: for base "hero", "hero.atlas" and then
        // "hero0.5.atlas". The JSON name has no such variant. If both atlases fail, the load ends
        // without a report.
        atlasPath = base + "0.5.atlas";
        atlas = spine::Atlas::createFromFile(atlasPath);
    }
    if (!atlas)
        return;
    if (!spine::hooks().createPageTexture) {
        // Page images lie beside the atlas; their references are taken by whoever draws.
        const std::string folder = atlasPath.substr(0, atlasPath.find_last_of("/\\") + 1);
        // The folder keeps its slash, so "data/spine/hero.atlas" yields "data/spine/" plus the
        // page name; a path without a slash yields an empty folder. The inexact look-up also
        // accepts an atlas sprite already registered under the name.
        for (const auto& page : atlas->pages())
            page->rendererObject = manager.getTexture((folder + page->name).c_str(), false);
    }

    // The attachment loader is built on a reference to the atlas, so the atlas must outlive the
    // reader.
    jsonReader = std::make_unique<spine::SkeletonJson>(std::make_unique<spine::AtlasAttachmentLoader>(*atlas));
    jsonReader->scale = 1.0f;
    const std::string jsonPath = base + ".json";
    std::string json, error;
    if (readSpineFile(jsonPath, json)) {
        skeletonData = jsonReader->readSkeletonData(json);
        error = jsonReader->error();
    } else {
        error = "Unable to read skeleton file: " + jsonPath;
    }
    if (skeletonData) {
        // The reader is needed only for parsing; the skeleton data and the atlas stay.
        jsonReader.reset();
        return;
    }
    if (!error.empty()) {
        std::string text = "Error parsing animation: " + atlasPath + " (" + error + ")";
        // Caps the message at 499 characters.
        if (text.size() > 499)
            text.resize(499);
        report(manager, text);
    }
    // Drops the atlas too, so a failed skeleton does not leave a half-loaded resource.
    release();
}

void HoSpineAtlasResource::unload(HoResourceManager&) { release(); }

// Frees in reverse order of creation, so the atlas goes last, after the reader and skeleton data
// built on it. Calling it again is harmless, since resetting an empty pointer does nothing.
void HoSpineAtlasResource::release() {
    jsonReader.reset();
    skeletonData.reset();
    atlas.reset();
}
