#pragma once

class HoScriptCommand;
class HoScriptContext;

// Group membership changes and look-ups of groups, elements, functions and scenes by name. A
// look-up that finds nothing leaves its target alone ("get_scene" stores -1).
namespace HoLookupCommands {

// Membership changes set the group's changed flag; "crop_" and "mask_" groups link or unlink
// the element of the group's name.
void cmdGroupAdd(HoScriptContext& context, HoScriptCommand& command);
void cmdGroupRemove(HoScriptContext& context, HoScriptCommand& command);
// "text_to_group" and "get_group".
void cmdGetGroup(HoScriptContext& context, HoScriptCommand& command);
void cmdGetElement(HoScriptContext& context, HoScriptCommand& command);
void cmdGetFunction(HoScriptContext& context, HoScriptCommand& command);
void cmdGetScene(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoLookupCommands
