#pragma once

#include "Core/Resources/HoResource.h"

#include <functional>
#include <memory>
#include <string>

namespace spine {
class Atlas;
class AtlasPage;
class SkeletonData;
class SkeletonJson;
} // namespace spine

// A skeleton's atlas and skeleton data, loaded once from "<name>.atlas" (or "<name>0.5.atlas")
// and "<name>.json" and shared by every skeleton element of that name. Reloads on every first
// reference.
class HoSpineAtlasResource : public HoResource {
public:
    using PageTextureHook = std::function<void(spine::AtlasPage& page, const std::string& path)>;
    using ErrorReport = std::function<void(const char* text)>;

    HoSpineAtlasResource();
    ~HoSpineAtlasResource() override;

    std::unique_ptr<spine::Atlas> atlas;
    // Only while loading (it is gone after both a good and a failed load).
    std::unique_ptr<spine::SkeletonJson> jsonReader;
    std::unique_ptr<spine::SkeletonData> skeletonData;

    int getReloadMode(HoResourceManager& manager) override;
    void load(HoResourceManager& manager) override;
    void unload(HoResourceManager& manager) override;
    void release() override;

    // Hands the runtime the engine's file reader and, when given, a page texture hook of the
    // program's own. Without one a page's renderer object is the resource manager's texture of
    // the page image (HoTexture, not loaded here). A load installs the file reader when
    // nothing was installed before.
    static void installRuntimeHooks(PageTextureHook pageTexture);
    // Where skeleton files that do not read are reported when the manager has no engine (whose
    // error report is used otherwise); none: silent.
    static void setErrorReport(ErrorReport report);
};

// The runtime's file hook: the whole file through the engine's whole-file reader.
bool readSpineFile(const std::string& path, std::string& contents);
