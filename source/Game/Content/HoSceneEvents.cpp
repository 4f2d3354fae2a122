/*
 * Switches a scene on or off where the event calls for it, then marks the matching script signal
 * as pending.
 */
#include "Game/Content/HoSceneEvents.h"

#include "SceneObjects/Scene/HoScene.h"
#include "Script/HoScriptContext.h"

void raiseSceneEvent(HoScene* scene, HoSceneEvent event) {
    if (!scene)
        return;
    // Indexed by the enum's value, so the names must keep the enumerators' order: Closed is 7 and
    // picks "closed".
    static const char* const kNames[] = {"enter", "entered", "leaving", "leave", "open", "opened", "close", "closed"};
    if (event == HoSceneEvent::Enter || event == HoSceneEvent::Open)
        scene->activate();
    if (event == HoSceneEvent::Leave || event == HoSceneEvent::Closed)
        scene->deactivate();
    // A scene without a script context still changes its active state but gets no signal.
    if (HoScriptContext* context = scene->scriptContext())
        context->findOrCreateSignal(kNames[static_cast<int>(event)])->pending = 1;
}
