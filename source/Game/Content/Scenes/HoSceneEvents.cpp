#include "Game/Content/Scenes/HoSceneEvents.h"

#include "SceneObjects/Scene/HoScene.h"
#include "Script/HoSceneCode.h"

void raiseSceneEvent(HoScene* scene, HoSceneEvent event) {
    if (!scene)
        return;
    static void (HoScene::*const kEvents[])() = {&HoScene::onEnter,  &HoScene::onEntered, &HoScene::onLeaving,
                                                 &HoScene::onLeave,  &HoScene::onOpen,    &HoScene::onOpened,
                                                 &HoScene::onClose,  &HoScene::onClosed};
    HoSceneCode running(scene);
    (scene->*kEvents[static_cast<int>(event)])();
}
