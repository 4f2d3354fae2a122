/*
 * Script commands that swap an element's renderable for one that scripts can alter. draw_init puts
 * a HoDrawableImage in the element and keeps the former renderable in savedRenderable; the
 * restore, eraser and total-alpha commands find that copy through drawableArgument and do nothing
 * while the element shows anything else. render gives the element a HoCustomImage instead, draws
 * scene elements into its graphic and reuses it on later calls. The untangle commands act on the
 * scene running the script.
 */
#include "Game/Commands/Elements/HoDrawCommands.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Platform/Graphics/KGraphic.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoCustomImage.h"
#include "SceneObjects/Renderables/HoDrawableImage.h"
#include "SceneObjects/Scene/HoScene.h"

#include <cmath>

using namespace HoCommandArguments;

namespace {

// The paintable copy the element in parameter 0 shows; null when it shows none.
HoDrawableImage* drawableArgument(HoScriptContext& context, const HoScriptCommand& command, int position) {
    // The caller chooses the position: draw_total_alpha looks at parameter 1, because its
    // parameter 0 is the variable that receives the result.
    ESceneElement* element = elementArgument(context, command, position);
    if (!element || !element->renderable || element->renderable->kind != kRenderableDrawableImage)
        return nullptr;
    // The cast relies on the kind test above, so kRenderableDrawableImage must stay reserved for
    // HoDrawableImage.
    return static_cast<HoDrawableImage*>(element->renderable.get());
}

} // namespace

namespace HoDrawCommands {

void cmdDrawInit(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    if (!element || !element->scene || !element->renderable || element->renderable->kind == kRenderableDrawableImage)
        return;
    HoDrawableImage* drawable = element->scene->pools().drawableImages.allocate();
    // The capture comes before the swap, while the element still shows its own image;
    // savedRenderable must likewise be filled before renderable is overwritten, or the own image
    // would be lost to the element.
    drawable->capture(element);
    element->savedRenderable = element->renderable;
    element->renderable = drawable;
}

void cmdDrawRestore(HoScriptContext& context, HoScriptCommand& command) {
    if (HoDrawableImage* drawable = drawableArgument(context, command, 0))
        drawable->restore();
}

void cmdDrawEraser(HoScriptContext& context, HoScriptCommand& command) {
    HoDrawableImage* drawable = drawableArgument(context, command, 0);
    if (!drawable)
        return;
    const float x = numberOr(read(context, command, 1), 0), y = numberOr(read(context, command, 2), 0);
    const float radius = numberOr(read(context, command, 3), 0);
    // Scripts give strength as a fraction and erase takes it on a 0 to 255 scale: 0.5 becomes
    // 127.5, and a missing parameter means the full 255.
    const float strength = numberOr(read(context, command, 4), 1) * 255;
    const float hardness = numberOr(read(context, command, 5), 1);
    drawable->erase(x, y, radius, strength, hardness);
}

void cmdDrawTotalAlpha(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    // When the element shows no paintable copy the target variable keeps its old value.
    HoDrawableImage* drawable = drawableArgument(context, command, 1);
    if (target && drawable)
        target->setNumber(float(drawable->totalAlpha));
}

void cmdRender(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    if (!element || !element->scene)
        return;
    // Two cases go on from here: no renderable, where a custom image is allocated below, or a
    // custom image from an earlier render, which is drawn into again.
    HoRenderable* shown = element->renderable.get();
    if (shown && shown->kind != kRenderableCustomImage)
        return;
    // Render targets are GL objects: a set built on the loading thread must not make one.
    HoEngine* engine = HoEngine::instance();
    if (!engine || !engine->isMainThread()) {
        context.reportError("render: not on the main thread");
        return;
    }
    const EValue* what = read(context, command, 1);
    // A lone element is wrapped in this local group so that the draw call has one form; the group
    // lives only until the command returns.
    ESceneGroup single;
    ESceneGroup* group = what ? what->asGroup() : nullptr;
    if (!group) {
        ESceneElement* member = elementArgument(context, command, 1);
        if (!member)
            return;
        single.members.append(member);
        group = &single;
    }
    // Parameter 2 may name another scene to draw from; otherwise the element's own scene is used.
    const EValue* sceneValue = read(context, command, 2);
    HoScene* scene = sceneValue && sceneValue->asScene() ? sceneValue->asScene() : element->scene;
    auto* image = static_cast<HoCustomImage*>(shown);
    if (!image) {
        image = element->scene->pools().customImages.allocate();
        element->renderable = image;
    }
    if (!image->graphic)
        image->acquire();
    KGraphic& target = *image->graphic;
    // The target covers the screen plus a margin on both sides: screenWidth 800 with screenLeft
    // 100 gives a width of 1000.
    const int width = int(2 * screenLeft + screenWidth), height = int(2 * screenTop + screenHeight);
    // The end call is made only after a successful begin. If either step fails nothing is drawn,
    // yet the rectangle below is still updated.
    if (target.makeRenderTarget(width, height) && target.beginRenderToTarget()) {
        scene->draw(1, group, true);
        target.endRenderToTarget();
    }
    const float w = EValue::readNumber(&element->transform.width), h = EValue::readNumber(&element->transform.height);
    image->sourceX = EValue::readNumber(&element->x) - w / 2 - screenLeft;
    // Half the size is taken off because the element's position is its middle: y 300 with height
    // 100 starts at 250.
    image->sourceY = EValue::readNumber(&element->y) - h / 2;
    image->width = w;
    image->height = h;
}

void cmdNewUntangleString(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* start = elementArgument(context, command, 0);
    ESceneElement* end = elementArgument(context, command, 1);
    if (!start || !end) {
        // The callback hears each; the log tells the statement once.
        const char* const text = "new_untangle_string() called with invalid params.";
        if (HoEngine* engine = HoEngine::instance())
            engine->reportScriptError(
                text, HoAuthorReport::errorText(command.sourceName ? command.sourceName : "", command.line, text).c_str());
        return;
    }
    if (HoScene* scene = sceneOf(context.scene()))
        scene->addUntangleString(start, end);
}

void cmdClearUntangleStrings(HoScriptContext& context, HoScriptCommand&) {
    if (HoScene* scene = sceneOf(context.scene()))
        scene->clearUntangleStrings();
}

} // namespace HoDrawCommands
