#pragma once

class HoEngine;
class HoScriptCommand;
class HoScriptContext;

// Commands that reach the engine: ending or restarting the run, web links and the content-set
// changes. Content changes run on the content-change thread and swap in at the running set's
// switch state; the handlers only start them. Outside an engine they do nothing.
namespace HoAppCommands {

// The engine ends after the frame; "restart" builds it again at the scene given (its full
// name) or, with none, at game.cfg's "startup".
void cmdQuit(HoScriptContext& context, HoScriptCommand& command);
void cmdRestart(HoScriptContext& context, HoScriptCommand& command);
// The address "links.cfg" gives the key, through the desktop's URL opener (web addresses
// only). An unknown key tells the engine's message callback and opens "default_link".
void cmdOpenLink(HoScriptContext& context, HoScriptCommand& command);
void cmdSurvey(HoScriptContext& context, HoScriptCommand& command);
void cmdChangeContent(HoScriptContext& context, HoScriptCommand& command);
// Whether the engine has a set of that name (content.cfg's or a generated one); a name it
// lacks is told at the statement.
bool contentListed(HoScriptContext& context, HoEngine& engine, const char* name);
// A set made of a listed set's folder and some of its scenes. A name made before is replaced;
// a list with no scene name keeps what was there.
void cmdGenerateContent(HoScriptContext& context, HoScriptCommand& command);
// The running set is kept (its music stopped) while the named one runs; "pop_content" brings
// it back.
void cmdPushContent(HoScriptContext& context, HoScriptCommand& command);
void cmdPopContent(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoAppCommands
