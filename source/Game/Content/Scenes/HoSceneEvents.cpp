/*
 * Turns an event of the game flow into a call of the scene's matching handler, after handing the
 * raiser's chain, if any, to the signal of the same name.
 */
#include "Game/Content/Scenes/HoSceneEvents.h"

#include "SceneObjects/Scene/HoScene.h"
#include "Script/HoSceneCode.h"
#include "Script/Runtime/HoScriptContext.h"

void raiseSceneEvent(HoScene* scene, HoSceneEvent event, const HoBlockingChain* raiser) {
    if (!scene)
        return;
    // Both tables are indexed by the value of HoSceneEvent and must follow its order: Leave is 3,
    // which picks onLeave and "leave".
    static void (HoScene::*const kEvents[])() = {&HoScene::onEnter,  &HoScene::onEntered, &HoScene::onLeaving,
                                                 &HoScene::onLeave,  &HoScene::onOpen,    &HoScene::onOpened,
                                                 &HoScene::onClose,  &HoScene::onClosed};
    static const char* const kSignals[] = {"enter", "entered", "leaving", "leave", "open", "opened", "close", "closed"};
    HoSceneCode running(scene);
    // Before the event's own work, which may run the scene's blocks (a closed event settles them).
    if (HoScriptContext* context = raiser ? scene->scriptContext() : nullptr)
        context->findOrCreateSignal(kSignals[static_cast<int>(event)])->chain = *raiser;
    (scene->*kEvents[static_cast<int>(event)])();
}
