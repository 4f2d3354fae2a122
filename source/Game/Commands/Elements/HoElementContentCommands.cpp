/*
 * Script commands that change an element's content: its image, font, sprite animation and input
 * text. Borrowing an image points renderable at the source's and parks the element's own in
 * savedRenderable, with imageElement recording that a loan is active. Images under run-time
 * loading and fonts are both use-counted, so each switch gives back the old use before taking the
 * new one.
 */
#include "Game/Commands/Elements/HoElementContentCommands.h"

#include "Core/App/HoEngine.h"
#include "Core/Text/HoFontList.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Game/Commands/Values/HoTextCommands.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/ETextInput.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"

#include <string>

using namespace HoCommandArguments;

namespace {

// The scene's "#runtime_loading" is the number 1.
bool loadsAtRunTime(const HoScene* scene) {
    // A missing scene, variable or value, or one that is not a number, counts as off.
    const HoSceneVariable* variable = scene ? scene->findVariable("#runtime_loading") : nullptr;
    const EValue* value = variable ? variable->value : nullptr;
    return value && value->kind() == vtNumber && value->number() == 1;
}

} // namespace

namespace HoElementContentCommands {

void showImageOf(ESceneElement& element, ESceneElement* source) {
    const bool runtime = loadsAtRunTime(element.scene);
    // A set imageElement means the current renderable is borrowed, so its reference is dropped
    // here; the element's own image is not released.
    if (runtime && element.imageElement && element.renderable)
        element.renderable->release();
    if (source) {
        // Only the first loan saves the own image. Going from source A to source B must not store
        // A's image as the own one, and a renderable already saved, as by draw_init, is kept.
        if (!element.imageElement && !element.savedRenderable)
            element.savedRenderable = element.renderable;
        element.imageElement = source;
        element.renderable = source->renderable;
        if (runtime && element.renderable)
            element.renderable->acquire();
        return;
    }
    element.imageElement = nullptr;
    element.renderable = element.savedRenderable;
    element.savedRenderable = nullptr;
}

void cmdSetImage(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    if (!element)
        return;
    const EValue* sourceValue = read(context, command, 1);
    // A parameter that holds no element gives null, which showImageOf takes as the request to go
    // back to the own image.
    ESceneElement* source = sourceValue ? sourceValue->asElement() : nullptr;
    showImageOf(*element, source);
    if (source)
        raiseActivity(context);
}

void cmdSetFont(HoScriptContext& context, HoScriptCommand& command) {
    HoEngine* engine = HoEngine::instance();
    if (!context.scene() || !engine)
        return;
    int font = truncated(numberOr(read(context, command, 1), 1));
    // Settled before the element is touched, so the index stored and counted below is the one
    // really used: an unknown 99 becomes 1.
    if (!engine->fonts || !engine->fonts->font(font))
        font = 1;
    ESceneElement* element = elementArgument(context, command, 0);
    if (!element)
        return;
    // The use held for the old font goes back whatever its index, so the counts stay balanced.
    if (element->fontInUse)
        engine->useFont(element->font, false);
    element->font = font;
    engine->useFont(font, true);
    element->fontInUse = true;
}

void cmdSetSpriteAnimation(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    // Without an animation parameter the current animation is left as it is.
    const EValue* animation = read(context, command, 1);
    if (element && animation)
        element->setSpriteAnimation(*animation);
}

void cmdSetInputText(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    ETextInput* field = element ? element->textInput.get() : nullptr;
    if (!field)
        return;
    field->focus();
    // Runs after the focus call; an empty result still replaces the old text.
    field->setText(HoTextCommands::joinParameters(context, command, 1, 8, false).c_str());
    // The field's own text (after its byte cut), so the next "text_changed" sees it as the old text.
    if (element->scene && element->name)
        element->scene->findOrCreateVariable((std::string("#") + element->name).c_str())
            ->value->setText(HoEngine::intern(field->text.c_str()));
}

void cmdClearFocus(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    // Only the flag is cleared, so the text and the enabled state stay.
    if (element && element->textInput)
        element->textInput->focused = false;
}

} // namespace HoElementContentCommands
