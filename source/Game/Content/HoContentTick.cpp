// The update step: the ticks a frame owes and the fixed order of one tick.
#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Video/KVideoManager.h"
#include "SceneObjects/Scene/HoScene.h"

namespace {

constexpr double kTickSeconds = 0.01;

} // namespace

void HoContent::update() {
    HoGame* game = engine->game;
    int steps = forcedSteps != 0 ? forcedSteps : game->stepsDue;
    forcedSteps = 0;
    elapsedTime += game->frameMilliseconds;
    for (int i = 0; i < steps; ++i) {
        if (pauseCountdown > 0) {
            --pauseCountdown;
            continue;
        }
        tick();
        // Let the engine swap in the waiting set before the old one runs further.
        if (transitionState == kTransitionSwitch && engine->hasNext())
            break;
    }
}

void HoContent::tick() {
    ++tickCounter;
    if (engine->videoManager)
        engine->videoManager->update(kTickSeconds);
    updateTransition();
    // Mini scenes, input routing, the script passes, the interface and the scenes' own ticks
    // come with the scene and script layers.
    // Also while another set is being built: the options touch nothing that thread makes.
    engine->applyOptions();
    engine->input.endTick();
    engine->resources->releaseFinishedSounds();
}

void HoContent::renderHud() {
    // The scenes, overlays, interface and pointer are drawn here once the scene layer exists.
}
