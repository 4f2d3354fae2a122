#pragma once

struct HoScriptCommandDescription;

namespace NSMatch3 {

// The ten script commands of the match-3 engine's boards and figures. A board parameter is a
// board's function value, a figure parameter a figure's element value; other values make a
// command do nothing, without an error.
namespace EMatch3Commands {

// The table, ended by a row named "".
HoScriptCommandDescription* rows();
// Appends the table to the command registry; once per run, at start-up.
void registerOnce();

} // namespace EMatch3Commands

} // namespace NSMatch3
