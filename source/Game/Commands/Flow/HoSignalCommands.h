#pragma once

class HoScriptCommand;
class HoScriptContext;

// Raising, waiting for, aborting and reacting to script signals.
namespace HoSignalCommands {

void cmdSignal(HoScriptContext& context, HoScriptCommand& command);
void cmdWait(HoScriptContext& context, HoScriptCommand& command);
void cmdAbort(HoScriptContext& context, HoScriptCommand& command);
void cmdOn(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoSignalCommands
