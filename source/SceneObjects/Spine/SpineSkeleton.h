#pragma once

#include <memory>
#include <string>

class HoSpineAtlasResource;

namespace spine {
class Atlas;
class Skeleton;
class SkeletonData;
} // namespace spine

// One runtime skeleton over the shared atlas and skeleton data of a skeleton resource.
//
// Ownership: the runtime skeleton is this object's; the atlas and the skeleton data belong to
// the resource, of which one reference is held from load() until destruction (also after a
// failed load). Main thread only.
class SpineSkeleton {
public:
    // The ".atlas" and ".json" paths and the name of the scene or element that made it.
    SpineSkeleton(std::string atlasPath, std::string skeletonPath, std::string ownerName);
    virtual ~SpineSkeleton();
    SpineSkeleton(const SpineSkeleton&) = delete;
    SpineSkeleton& operator=(const SpineSkeleton&) = delete;

    // Advances the skeleton's clock.
    virtual void update(float seconds);
    // Takes the resource named by the atlas path (up to ".atlas") through the engine's resource
    // manager and makes the runtime skeleton. False when the resource has no skeleton data (or
    // there is no engine); `loaded` stays clear.
    bool load();

    const std::string& getAtlasPath() const { return atlasPath; }
    const std::string& getSkeletonPath() const { return skeletonPath; }

    spine::Atlas* atlas = nullptr;               // the resource's; null until loaded
    std::unique_ptr<spine::Skeleton> skeleton;   // null until loaded
    spine::SkeletonData* skeletonData = nullptr; // the resource's; null until loaded
    HoSpineAtlasResource* atlasResource = nullptr; // referenced; null before load()
    std::string atlasPath, skeletonPath;
    bool loaded = false;
    std::string ownerName;
    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    float angle = 0;
    // Tint multiplied into every attachment's colour.
    float red = 1, green = 1, blue = 1, alpha = 1;
    // In skeleton units, scaled with the skeleton.
    float offsetX = 0, offsetY = 0;
};
