#pragma once

class HoScriptCommand;
class HoScriptContext;

// Driving an element's video: start, restart, loop and speed, play a frame range, seek and
// pause. Elements without a video are left alone.
namespace HoVideoCommands {

void cmdVideo(HoScriptContext& context, HoScriptCommand& command);
void cmdVideoPlay(HoScriptContext& context, HoScriptCommand& command);
void cmdVideoSeek(HoScriptContext& context, HoScriptCommand& command);
void cmdVideoPause(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoVideoCommands
