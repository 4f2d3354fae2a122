/*
 * Remembers the last view in one static and passes each new one to the running game or, without a
 * game, straight to KRenderer.
 */
#include "SceneObjects/Scene/HoSceneView.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Platform/Graphics/KRenderer.h"

namespace {

HoSceneView& lastView() {
    static HoSceneView view;
    return view;
}

} // namespace

HoSceneView HoSceneView::current() {
    return lastView();
}

void HoSceneView::set(const HoSceneView& view) {
    lastView() = view;
    HoEngine* engine = HoEngine::instance();
    if (engine && engine->game)
        engine->game->setWorldView(view.x, view.y, view.angle, view.scale);
    else
        KRenderer::set2DView(view.x, view.y, view.angle, view.scale);
}
