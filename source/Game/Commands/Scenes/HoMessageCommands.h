#pragma once

class HoScriptCommand;
class HoScriptContext;

// Hud messages. The duration is in seconds (game.cfg "hud.msg.default_time", 6, when not a
// number); the game scene's "msg_show" gets the value parameter when it is defined and the
// duration is positive, and "on_show_bbt" is called before the message shows.
namespace HoMessageCommands {

// Quiet while an "on_dummy_use" block suppresses messages.
void cmdMsg(HoScriptContext& context, HoScriptCommand& command);
// Text, element, image element, seconds: with two elements the first shows the second's image
// (the face beside the message) and the tick counts as waiting.
void cmdMsgTop(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoMessageCommands
