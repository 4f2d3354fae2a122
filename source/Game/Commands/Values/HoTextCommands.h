#pragma once

#include <string>

class HoScriptCommand;
class HoScriptContext;

// Texts built from parameters: "print" and "set_text".
namespace HoTextCommands {

// The text forms of parameters first..last that the command gives, joined (with one blank
// before each parameter above first when separated, also after absent ones). The result lives
// in one buffer per thread, reused by the next call: copy it to keep it.
const std::string& joinParameters(HoScriptContext& context, const HoScriptCommand& command, int first, int last,
                                  bool separated);

void cmdPrint(HoScriptContext& context, HoScriptCommand& command);
void cmdSetText(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoTextCommands
