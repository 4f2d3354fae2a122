#pragma once

struct HoScriptCommandDescription;

// The main script command table: every command of the language, in its fixed order.
namespace HoMainCommandTable {

// The rows, ended by a row whose name is "".
HoScriptCommandDescription* rows();
// The number of rows before the terminator.
int rowCount();
// Registers the table at slot 0 of the script registry, once per process; later calls do
// nothing. The content set calls it when it is made, so the table is in place before any
// script is parsed.
void registerOnce();

} // namespace HoMainCommandTable
