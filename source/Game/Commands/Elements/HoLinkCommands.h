#pragma once

class HoScriptCommand;
class HoScriptContext;

// Re-parenting that keeps an element where it is on screen: "link_element" turns its placement
// into one relative to the new parent, "unlink_element" makes its absolute placement its own.
// A link that would make the element its own ancestor is refused, as "set_parent" refuses it.
namespace HoLinkCommands {

void cmdLinkElement(HoScriptContext& context, HoScriptCommand& command);
void cmdUnlinkElement(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoLinkCommands
