#include "Game/Commands/Scenes/HoMessageCommands.h"

#include "Core/App/HoEngine.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Text/HoLocalization.h"
#include "Game/Commands/Elements/HoElementContentCommands.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/HoContentCommands.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

#include <string>
#include <string_view>

using namespace HoCommandArguments;

namespace {

// The ticks of the seconds parameter and the game scene's "msg_show" call; what both forms
// share before the message shows.
int32_t announce(HoScriptContext& context, HoScriptCommand& command, HoContent& content, int secondsAt) {
    const int32_t ticks =
        ticksOf(read(context, command, secondsAt), content.engine()->configFloat("hud.msg.default_time", 6));
    HoScriptContext* game = context.game();
    HoScriptFunction* show = game->findOrCreateFunction("msg_show");
    if (show->funStatement && ticks > 0)
        show->callWith(read(context, command, 2));
    return ticks;
}

// The message's localization key. A key the table lacks is told at this line: the hud's text
// element that shows it would name only its own line in the hud scene.
const char* messageKey(HoScriptContext& context, HoScriptCommand& command, HoContent& content) {
    const char* key = textOf(read(context, command, 0));
    HoEngine* engine = content.engine();
    if (key && key[0] && engine && engine->localization)
        engine->localization->requireText(HoEngine::intern(key), command.sourceName, command.line);
    return key;
}

// The face and the picture of msg_top are elements, but its parameters take a word without a
// prefix as plain text: "hud:face_icon" there shows no picture. Told at the line, as an
// element the scene lacks would be told by "hide".
void reportPictureWord(HoScriptContext& context, HoScriptCommand& command, HoContent& content, int position) {
    const HoScriptParameter* written = command.parameter(position);
    const EValue* value = written && !written->isNone() ? read(context, command, position) : nullptr;
    const char* word = value && !value->asElement() ? value->text() : nullptr;
    if (!word || !word[0])
        return;
    const std::string_view text(word);
    const size_t colon = text.find(':');
    const std::string sceneName(colon == std::string_view::npos ? std::string_view() : text.substr(0, colon));
    const std::string name(colon == std::string_view::npos ? text : text.substr(colon + 1));
    HoScene* scene = sceneName.empty() ? sceneOf(context.scene()) : content.scenes().findScene(sceneName.c_str());
    std::string message;
    if (!scene)
        message = "scene " + sceneName + " does not exist";
    else if (!scene->findElement(name.c_str()))
        message = "element " + name + " is not in the scene " + (scene->scriptName() ? scene->scriptName() : "");
    else
        message =
            std::string("msg_top shows no picture: ") + word + " is a text here; write $" + word + " for the element";
    HoAuthorReport::report(command.sourceName ? command.sourceName : "", command.line, message);
}

} // namespace

namespace HoMessageCommands {

void cmdMsg(HoScriptContext& context, HoScriptCommand& command) {
    HoContent* content = HoContentCommands::contentOf(context);
    if (!content || context.state().msgSuppressed)
        return;
    const int32_t ticks = announce(context, command, *content, 1);
    context.game()->findOrCreateFunction("on_show_bbt")->call(true, nullptr);
    content->hudMessage().showMessage(messageKey(context, command, *content), ticks);
}

void cmdMsgTop(HoScriptContext& context, HoScriptCommand& command) {
    HoContent* content = HoContentCommands::contentOf(context);
    if (!content)
        return;
    const int32_t ticks = announce(context, command, *content, 3);
    ESceneElement* face = elementArgument(context, command, 1);
    ESceneElement* image = elementArgument(context, command, 2);
    for (int position : {1, 2})
        reportPictureWord(context, command, *content, position);
    if (face && image) {
        HoElementContentCommands::showImageOf(*face, image);
        // As set_image: the tick of the swap is busy.
        raiseActivity(context);
    }
    content->hudMessage().showMessage(messageKey(context, command, *content), ticks);
}

} // namespace HoMessageCommands
