#pragma once

class HoScriptCommand;
class HoScriptContext;

// "math", the one-step arithmetic commands, random numbers, shuffles and text_to_number. The
// target (first parameter) is resolved for writing; operands that hold no number take each
// command's default.
namespace HoMathCommands {

void cmdMath(HoScriptContext& context, HoScriptCommand& command);
void cmdSet(HoScriptContext& context, HoScriptCommand& command);
void cmdAdd(HoScriptContext& context, HoScriptCommand& command);
void cmdSub(HoScriptContext& context, HoScriptCommand& command);
void cmdMul(HoScriptContext& context, HoScriptCommand& command);
void cmdDiv(HoScriptContext& context, HoScriptCommand& command);
void cmdModulo(HoScriptContext& context, HoScriptCommand& command);
void cmdAbs(HoScriptContext& context, HoScriptCommand& command);
void cmdSqrt(HoScriptContext& context, HoScriptCommand& command);
void cmdPow(HoScriptContext& context, HoScriptCommand& command);
void cmdSin(HoScriptContext& context, HoScriptCommand& command);
void cmdCos(HoScriptContext& context, HoScriptCommand& command);
void cmdAtan(HoScriptContext& context, HoScriptCommand& command);
void cmdFloor(HoScriptContext& context, HoScriptCommand& command);
void cmdSetInt(HoScriptContext& context, HoScriptCommand& command);
void cmdSetRandom(HoScriptContext& context, HoScriptCommand& command);
void cmdTextToNumber(HoScriptContext& context, HoScriptCommand& command);
void cmdShuffleArray(HoScriptContext& context, HoScriptCommand& command);
void cmdShuffleArrayA(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoMathCommands
