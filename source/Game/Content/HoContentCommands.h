#pragma once

class EValue;
class HoContent;
class HoScene;
class HoScriptCommand;
class HoScriptContext;

// The scene-flow commands of the main table: they start transitions, open and close mini
// scenes and change the music of the content set that runs the script. Outside a content set
// they do nothing.
namespace HoContentCommands {

// The content set whose scripts run the command; null outside one.
HoContent* contentOf(HoScriptContext& context);
// A scene parameter: a scene value, or the text naming a registered scene; null for neither.
HoScene* sceneArgument(HoContent& content, const EValue* value);

void cmdGoto(HoScriptContext& context, HoScriptCommand& command);
void cmdOpen(HoScriptContext& context, HoScriptCommand& command);
void cmdOpenTransparent(HoScriptContext& context, HoScriptCommand& command);
void cmdClose(HoScriptContext& context, HoScriptCommand& command);
void cmdCloseAllScenes(HoScriptContext& context, HoScriptCommand& command);
void cmdMusic(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoContentCommands
