#pragma once

class HoScriptCommand;
class HoScriptContext;

// Frame animations of elements and groups, blocks run when they end, and moves along Bezier
// paths. Seconds become frame numbers as seconds x -100 (negative frames count time).
namespace HoAnimationCommands {

void cmdAnimate(HoScriptContext& context, HoScriptCommand& command);
void cmdAnimateFx(HoScriptContext& context, HoScriptCommand& command);
void cmdAfterAnimate(HoScriptContext& context, HoScriptCommand& command);
void cmdAfterAnimateFx(HoScriptContext& context, HoScriptCommand& command);
// Two keyframe tracks (x and y) of duration x 100 + 1 keys along the curve of the array's
// control points; durations from 0.01 s to 10,000 s.
void cmdBeizerAnimate(HoScriptContext& context, HoScriptCommand& command);
void cmdBeizerAnimateFx(HoScriptContext& context, HoScriptCommand& command);
// "event": binds a signal to a frame of an element's animation (below 0: unbinds it).
void cmdEvent(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoAnimationCommands
