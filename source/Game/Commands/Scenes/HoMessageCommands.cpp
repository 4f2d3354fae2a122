#include "Game/Commands/Scenes/HoMessageCommands.h"

#include "Core/App/HoEngine.h"
#include "Core/Text/HoLocalization.h"
#include "Game/Commands/Elements/HoElementContentCommands.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/HoContentCommands.h"
#include "SceneObjects/Element/ESceneElement.h"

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
    if (face && image) {
        HoElementContentCommands::showImageOf(*face, image);
        // As set_image: the tick of the swap is busy.
        raiseActivity(context);
    }
    content->hudMessage().showMessage(messageKey(context, command, *content), ticks);
}

} // namespace HoMessageCommands
