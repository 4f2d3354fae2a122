#pragma once

class HoScriptCommand;
class HoScriptContext;

// Particle effects from scripts: an element's particles switched to another definition (the
// old ones fade out), effects emitted at an element into the content set's running list, an
// element's effect started full, and the effects an element emitted stopped. Elements of a
// scene without a content set's pools are left alone.
namespace HoParticleCommands {

void cmdParticles(HoScriptContext& context, HoScriptCommand& command);
void cmdEmit(HoScriptContext& context, HoScriptCommand& command);
void cmdPreEmit(HoScriptContext& context, HoScriptCommand& command);
void cmdEmitStop(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoParticleCommands
