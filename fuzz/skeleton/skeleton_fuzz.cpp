// Skeleton JSON as a skeleton element reads it, then posed: every animation applied at a few
// times over the setup pose, and the world transform computed.
#include "FuzzSupport.h"

#include "Platform/Spine/Animation.h"
#include "Platform/Spine/Skeleton.h"
#include "Platform/Spine/SkeletonJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    spine::SkeletonJson json;
    std::unique_ptr<spine::SkeletonData> skeletonData = json.readSkeletonData(fuzz::text(data, size));
    if (!skeletonData)
        return 0;
    spine::Skeleton skeleton(*skeletonData);
    for (const auto& skin : skeletonData->skins)
        skeleton.setSkin(skin.get());
    for (const auto& animation : skeletonData->animations)
        for (float time : {0.0f, 0.25f, animation->duration()}) {
            skeleton.setToSetupPose();
            animation->apply(skeleton, time, 1.0f);
            skeleton.updateWorldTransform();
        }
    return 0;
}
