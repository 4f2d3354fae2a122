#pragma once

class HoScriptCommand;
class HoScriptContext;

// Blocks, conditions, loops, calls and delayed blocks of the main command table. Each handler
// resolves its own parameters; errors go through the context's reportError.
namespace HoFlowCommands {

void cmdDo(HoScriptContext& context, HoScriptCommand& command);
void cmdIf(HoScriptContext& context, HoScriptCommand& command);
void cmdIf2(HoScriptContext& context, HoScriptCommand& command);
void cmdIf3(HoScriptContext& context, HoScriptCommand& command);
void cmdIf4(HoScriptContext& context, HoScriptCommand& command);
void cmdWhile(HoScriptContext& context, HoScriptCommand& command);
void cmdFor(HoScriptContext& context, HoScriptCommand& command);
void cmdForEach(HoScriptContext& context, HoScriptCommand& command);
void cmdCall(HoScriptContext& context, HoScriptCommand& command);
void cmdExecuteImmediately(HoScriptContext& context, HoScriptCommand& command);
void cmdAfter(HoScriptContext& context, HoScriptCommand& command);
void cmdAfterFx(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoFlowCommands
