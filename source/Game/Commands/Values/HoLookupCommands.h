#pragma once

class HoScriptCommand;
class HoScriptContext;

// Group membership changes, look-ups of groups, elements, functions and scenes by name, and
// readings of the content set's state. A look-up that finds nothing leaves its target alone
// ("get_scene" stores -1).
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
// The content set's transition state (HoTransitionState); nothing outside a content set.
void cmdGetSceneState(HoScriptContext& context, HoScriptCommand& command);
// The element the pointer carries, or no value when it carries none.
void cmdGetPickedElement(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoLookupCommands
