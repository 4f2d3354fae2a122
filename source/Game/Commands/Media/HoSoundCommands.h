#pragma once

class HoScriptCommand;
class HoScriptContext;

// Playing, stopping, panning, pitching and pausing sounds, and an element's hover sound. A
// sound that is not loaded is left alone (nothing plays, nothing is reported).
namespace HoSoundCommands {

void cmdSound(HoScriptContext& context, HoScriptCommand& command);
void cmdPanSound(HoScriptContext& context, HoScriptCommand& command);
void cmdPitchShift(HoScriptContext& context, HoScriptCommand& command);
void cmdControlSound(HoScriptContext& context, HoScriptCommand& command);
void cmdPauseAllVoice(HoScriptContext& context, HoScriptCommand& command);
void cmdPauseSounds(HoScriptContext& context, HoScriptCommand& command);
void cmdAmbientalSounds(HoScriptContext& context, HoScriptCommand& command);
void cmdHoverSound(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoSoundCommands
