#pragma once

class HoScriptCommand;
class HoScriptContext;

// Timed effects from scripts. Commands for an element or a group give every member its own
// effect, attached with its own callbacks (HoEffect::attach), so "#effect_element" ends as the
// last member. Wobble, wobble-once and shine join the element's list directly, without
// callbacks. finish and remove find an effect by id among the command's own scene only.
namespace HoEffectCommands {

void cmdEffectMove(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectRotate(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectRotateTo(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectRotateAround(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectTick(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectWobble(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectWobbleOnce(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectShine(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectBlackhole(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectStretch(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectRope(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectSand(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectExplode(HoScriptContext& context, HoScriptCommand& command);
// Page turn, gradient fill and moving hole: on one element each.
void cmdEffectChangepage(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectGradient(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectBrush(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectFinish(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectFinishOnElement(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectRemove(HoScriptContext& context, HoScriptCommand& command);

// "effect_hoverin" and the rest: the element's highlight fades over the duration toward the
// target (1 in, 0 out by default); the plain forms keep the content set busy meanwhile.
void cmdEffectHoverin(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectHoverout(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectHoverinFx(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectHoveroutFx(HoScriptContext& context, HoScriptCommand& command);

// "effect_ghostin" and the rest, on an element or each member of a group: a ghost appears or
// vanishes over the duration; elements with particles or a video fade instead (as fx). The
// plain forms keep the content set busy meanwhile.
void cmdEffectGhostin(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectGhostout(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectGhostinFx(HoScriptContext& context, HoScriptCommand& command);
void cmdEffectGhostoutFx(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoEffectCommands
