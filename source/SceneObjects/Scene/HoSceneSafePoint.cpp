// When a scene's memory may go: only while none of its own code runs.
#include "SceneObjects/Scene/HoScene.h"

#include "SceneObjects/Scene/HoSceneHost.h"

#include <algorithm>

void HoScene::leaveOwnCode() {
    if (--ownCodeDepth_ > 0 || waiting_.empty())
        return;
    // Taken out first: the work runs code of its own, which may ask to wait again.
    std::vector<Waiting> due;
    due.swap(waiting_);
    for (const Waiting& item : due) {
        if (item.work == SafePointWork::teardown)
            item.scene->teardown();
        else if (host_)
            host_->reloadScene(*item.scene);
    }
}

HoScene* HoScene::runningSceneOf(const std::vector<HoScene*>& scenes) {
    for (HoScene* scene : scenes)
        if (scene->ownCodeRunning())
            return scene;
    return nullptr;
}

void HoScene::waitForReturn(HoScene& scene, SafePointWork work) {
    const auto same = [&](const Waiting& item) { return item.scene == &scene && item.work == work; };
    if (std::none_of(waiting_.begin(), waiting_.end(), same))
        waiting_.push_back({&scene, work});
}
