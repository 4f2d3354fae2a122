/*
 * Builds a runtime skeleton on an atlas resource shared through the engine's resource manager, and
 * gives its one reference back on destruction.
 */
#include "SceneObjects/Spine/SpineSkeleton.h"

#include "Core/App/HoEngine.h"
#include "Core/Media/HoSpineAtlasResource.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Spine/Skeleton.h"

SpineSkeleton::SpineSkeleton(std::string atlas, std::string json, std::string owner)
    : atlasPath(std::move(atlas)), skeletonPath(std::move(json)), ownerName(std::move(owner)) {}

// The skeleton goes first because it is built on the resource's data, which the release may free.
// Without an engine or manager nothing is released.
SpineSkeleton::~SpineSkeleton() {
    skeleton.reset();
    HoEngine* engine = HoEngine::instance();
    if (atlasResource && engine && engine->resources)
        engine->resources->release(atlasResource);
}

void SpineSkeleton::update(float seconds) {
    if (skeleton)
        skeleton->update(seconds);
}

bool SpineSkeleton::load() {
    HoEngine* engine = HoEngine::instance();
    if (!engine || !engine->resources)
        return false;
    // A repeated load keeps the resource and adds no second reference, so the destructor's single
    // release still balances.
    if (!atlasResource) {
        // "hero.atlas" asks for "hero"; a path without the extension is used whole.
        const size_t cut = atlasPath.find(".atlas");
        const std::string name = cut == std::string::npos ? atlasPath : atlasPath.substr(0, cut);
        atlasResource = engine->resources->getSpineAtlas(name.c_str());
        // A name held by another kind of resource gives none.
        if (!atlasResource)
            return false;
        engine->resources->addRef(atlasResource);
    }
    if (!atlasResource->skeletonData)
        return false;
    // Replaces and destroys any earlier skeleton, so pointers into it do not survive another load.
    skeleton = std::make_unique<spine::Skeleton>(*atlasResource->skeletonData);
    atlas = atlasResource->atlas.get();
    skeletonData = atlasResource->skeletonData.get();
    loaded = true;
    return true;
}
