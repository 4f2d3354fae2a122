// The set while the window is in the background, and the game scene's hooks the application
// calls around it (resume, clean-up).
#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Platform/Graphics/KGraphic.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

namespace {
constexpr const char* kPausedMenu = "paused_menu";
constexpr float kPausedDim = 0.75f;
} // namespace

void HoContent::callGameFunction(const char* functionName) {
    if (scenes_.gameScene() && scenes_.gameScene()->scriptContext())
        scenes_.gameScene()->scriptContext()->findOrCreateFunction(functionName)->call(false, nullptr);
}

void HoContent::windowCameBack() {
    engine_->input.windowReturned = true;
}

bool HoContent::hasPausedMenu() const {
    return scenes_.findScene(kPausedMenu) != nullptr;
}

void HoContent::drawPaused() {
    render();
    HoScene* menu = scenes_.findScene(kPausedMenu);
    if (!menu)
        return;
    engine_->flushBatch();
    resetView();
    if (!pauseDim_)
        pauseDim_ = std::make_unique<KGraphic>();
    pauseDim_->fillRect(0, 0, wideScreenWidth, screenHeight, 0, 0, 0, kPausedDim);
    // Wherever a script left its camera, the menu sits in the middle of the screen.
    menu->camera.reset();
    menu->camera.update();
    menu->render(1);
    resetView();
}
