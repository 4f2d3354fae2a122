#pragma once

class HoScriptCommand;
class HoScriptContext;

// Commands that pick one of two blocks: kind tests, the parent test, the kind comparison, a
// point in an element and two elements overlapping. A missing then-block runs nothing.
namespace HoTestCommands {

void cmdIfTask(HoScriptContext& context, HoScriptCommand& command);
void cmdIfElement(HoScriptContext& context, HoScriptCommand& command);
void cmdIfLinked(HoScriptContext& context, HoScriptCommand& command);
void cmdIfSound(HoScriptContext& context, HoScriptCommand& command);
void cmdIfScene(HoScriptContext& context, HoScriptCommand& command);
void cmdIfFunction(HoScriptContext& context, HoScriptCommand& command);
void cmdIfArray(HoScriptContext& context, HoScriptCommand& command);
void cmdIfSignal(HoScriptContext& context, HoScriptCommand& command);
void cmdIfParticle(HoScriptContext& context, HoScriptCommand& command);
void cmdIfVideo(HoScriptContext& context, HoScriptCommand& command);
void cmdIfNumber(HoScriptContext& context, HoScriptCommand& command);
void cmdIfGroup(HoScriptContext& context, HoScriptCommand& command);
void cmdIfParent(HoScriptContext& context, HoScriptCommand& command);
void cmdIfType(HoScriptContext& context, HoScriptCommand& command);
void cmdInElement(HoScriptContext& context, HoScriptCommand& command);
// Overlapping quads (turned by the elements' angles) collide, touching ones too, and so does
// one lying wholly inside the other.
void cmdIsCollided(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoTestCommands
