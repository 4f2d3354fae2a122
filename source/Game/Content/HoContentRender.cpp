// Drawing a content set each frame: the main scene, the mini scenes over their backdrops, the
// interface layers, the set's own renderables and the transition fade.
#include "Game/Content/HoContent.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/App/HoScreen.h"
#include "Core/Graphics/HoTexture.h"
#include "Game/Content/HoQuadDrawing.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/ERenderable.h"
#include "SceneObjects/Scene/HoScene.h"

using namespace HoSceneValues;

void HoContent::renderHud() {
    render();
}

void HoContent::resetView() {
    if (engine_->game)
        engine_->game->setWorldView(0, 0, 0, 1);
}

namespace {

// The "white" image of the "images" layer over the whole game screen in that colour.
void drawScreenTint(HoContent& content, float r, float g, float b, float alpha) {
    const ESceneElement* whiteElement = content.interfaceBindings().white();
    HoTexture* white = whiteElement && whiteElement->renderable ? whiteElement->renderable->getTexture() : nullptr;
    if (!white || !white->graphic || white->width <= 0 || white->height <= 0)
        return;
    content.resetView();
    // A pixel inside the picture, so the filtering never reaches its edge.
    const float u = white->width / 2, v = white->height / 2;
    const float source[8] = {u, v, u, v, u, v, u, v};
    const float quad[8] = {0, 0, screenWidth, 0, screenWidth, screenHeight, 0, screenHeight};
    drawTexturedQuad(white, source, quad, r, g, b, alpha);
    content.engine()->flushBatch();
}

// The transition scene, else black, over the frame while the main scene fades.
void drawTransitionFade(HoContent& content) {
    const float fadeAlpha = content.fadeAlpha;
    if (fadeAlpha >= 1)
        return;
    if (HoScene* scene = content.cells().transitionScene()) {
        scene->render(1 - fadeAlpha);
        return;
    }
    // A direct cross-fade fades the main scene by itself.
    if ((content.transitionState == kTransitionFadeOut || content.transitionState == kTransitionSwitch) &&
        content.transition().crossFadesToTarget())
        return;
    drawScreenTint(content, 0, 0, 0, 1 - fadeAlpha);
}

} // namespace

void HoContent::render() {
    const HoContentLayers& layers = scenes_.layers();
    resetView();
    if (scenes_.mainScene()) {
        if (transition_.crossFadesToTarget()) {
            transition_.target()->render(1);
            scenes_.mainScene()->render(fadeAlpha);
        } else {
            scenes_.mainScene()->render(1);
        }
    }
    // The lists cannot change under this walk: drawing runs no script (an element unloaded as it
    // is hidden drops its effects' blocks unrun, the bar's and the boards' drawing only draw).
    const HoMiniScenes::List& bottom = miniScenes_.bottom();
    for (size_t i = 0; i < bottom.size(); ++i) {
        const EMiniSceneInfo* record = bottom[i].get();
        if (!record->scene || record->progress <= 0)
            continue;
        if (!record->transparent) {
            HoScene* scene = record->scene;
            auto shade = [this, scene](const char* variable, const char* key, float fallback) {
                return numberOr(cell(scene, variable), engine_->configFloat(key, fallback));
            };
            drawScreenTint(*this, shade("#e_background_r", "mini.scenes.background_r", 0),
                           shade("#e_background_g", "mini.scenes.background_g", 0),
                           shade("#e_background_b", "mini.scenes.background_b", 0),
                           shade("#e_background_a", "mini.scenes.background_a", 0.75f) * record->progress *
                               numberOr(cell(scene, "#background_fade"), 0));
        }
        record->scene->render(record->alpha);
    }
    if (scenes_.mainScene() && layers.hud && !isNonZero(cell(scenes_.mainScene(), "#no_hud")))
        layers.hud->render(1);
    const HoMiniScenes::List& top = miniScenes_.top();
    for (size_t i = 0; i < top.size(); ++i) {
        const EMiniSceneInfo* record = top[i].get();
        if (!record->scene || record->progress <= 0)
            continue;
        if (!record->transparent)
            drawScreenTint(*this, 0, 0, 0, record->progress * 0.75f * numberOr(cell(record->scene, "#background_fade"), 0));
        record->scene->render(record->alpha);
    }
    for (HoScene* layer : {layers.overHud, layers.systemMessages})
        if (layer)
            layer->render(1);
    if (scenes_.mainScene())
        ++scenes_.mainScene()->drawnFrames;
    for (ERenderable* renderable : renderables_)
        if (renderable)
            renderable->render(1);
    pointer_.drawPointer();
    // The fade covers the pointer; the item tooltip stays over the fade.
    drawTransitionFade(*this);
    pointer_.drawItemTooltip();
    engine_->flushBatch();
}

