#pragma once

class HoScriptCommand;
class HoScriptContext;

// The "sp_" commands: an element's skeletal animation (SpineAnimation) loaded, unloaded and
// driven: animations, mixes, skins, speed, seeking, shown, hidden and turned slots, elements
// riding on slots, and script code after an animation, after each loop or at a keyed event.
// Requests made before the skeleton is ready are queued by the animation where it can.
namespace HoSpineCommands {

void cmdSPLoad(HoScriptContext& context, HoScriptCommand& command);
void cmdSPUnload(HoScriptContext& context, HoScriptCommand& command);
void cmdSPAnimate(HoScriptContext& context, HoScriptCommand& command);
void cmdSPSetMix(HoScriptContext& context, HoScriptCommand& command);
void cmdSPMixAll(HoScriptContext& context, HoScriptCommand& command);
void cmdSPSetSkin(HoScriptContext& context, HoScriptCommand& command);
void cmdSPShowSlot(HoScriptContext& context, HoScriptCommand& command);
void cmdSPShowParentSlot(HoScriptContext& context, HoScriptCommand& command);
void cmdSPRotateSlot(HoScriptContext& context, HoScriptCommand& command);
void cmdSPSetSpeed(HoScriptContext& context, HoScriptCommand& command);
void cmdSPSeek(HoScriptContext& context, HoScriptCommand& command);
void cmdSPAfterAnimate(HoScriptContext& context, HoScriptCommand& command);
void cmdSPAfterLoop(HoScriptContext& context, HoScriptCommand& command);
void cmdSPAfterEvent(HoScriptContext& context, HoScriptCommand& command);
void cmdSPAttachElement(HoScriptContext& context, HoScriptCommand& command);
void cmdSPDettachElement(HoScriptContext& context, HoScriptCommand& command);
void cmdSPCopyAnimation(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoSpineCommands
