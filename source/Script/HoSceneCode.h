#pragma once

#include "Script/HoScriptScene.h"

// While one lives, code of the scene runs: its tick, input or drawing, or a native call of its
// script, and whatever those raise into scripts. A clear, reload or teardown of the scene asked
// meanwhile takes effect when the last one goes (the scene's safe point). Null: nothing.
class HoSceneCode {
public:
    explicit HoSceneCode(HoScriptScene* scene) : scene_(scene) {
        if (scene_)
            scene_->enterOwnCode();
    }
    ~HoSceneCode() {
        if (scene_)
            scene_->leaveOwnCode();
    }
    HoSceneCode(const HoSceneCode&) = delete;
    HoSceneCode& operator=(const HoSceneCode&) = delete;

private:
    HoScriptScene* scene_;
};
