#pragma once

class ESceneElement;
class HoScriptCommand;
class HoScriptContext;

// Showing, hiding and fading elements or groups, and pinning their position, depth, angle,
// colour, blend factor, parent and tooltip. A group parameter acts on every member.
namespace HoElementCommands {

// True when candidate is element or hangs (at any depth) under it; a parent cycle already in
// the tree ends the walk.
bool isSelfOrDescendant(const ESceneElement* candidate, const ESceneElement* element);
// Gives element the parent (null: none) and keeps the scene's update list parent-first.
void setParent(ESceneElement& element, ESceneElement* parent);

void cmdIsVisible(HoScriptContext& context, HoScriptCommand& command);
void cmdShow(HoScriptContext& context, HoScriptCommand& command);
void cmdHide(HoScriptContext& context, HoScriptCommand& command);
void cmdMove(HoScriptContext& context, HoScriptCommand& command);
void cmdSetZ(HoScriptContext& context, HoScriptCommand& command);
void cmdRgb(HoScriptContext& context, HoScriptCommand& command);
void cmdRgba(HoScriptContext& context, HoScriptCommand& command);
void cmdRotate(HoScriptContext& context, HoScriptCommand& command);
void cmdBlend(HoScriptContext& context, HoScriptCommand& command);
// Refuses a parent that is the element itself or one of its descendants.
void cmdSetParent(HoScriptContext& context, HoScriptCommand& command);
void cmdSetTooltip(HoScriptContext& context, HoScriptCommand& command);
// Fades and toggles over parameter 1 seconds; block parameter 2 runs when each member's
// transition ends. The fx forms do not count as pending activity.
void cmdFadein(HoScriptContext& context, HoScriptCommand& command);
void cmdFadeinFx(HoScriptContext& context, HoScriptCommand& command);
void cmdFadeout(HoScriptContext& context, HoScriptCommand& command);
void cmdFadeoutFx(HoScriptContext& context, HoScriptCommand& command);
void cmdInvert(HoScriptContext& context, HoScriptCommand& command);
void cmdInvertFx(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoElementCommands
