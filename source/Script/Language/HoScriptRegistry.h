#pragma once

struct HoScriptCommandDescription;

// The registered command tables, searched in order by the parser and the compiler. Tables are
// registered at start-up on the main thread (the main table first, at slot 0; mini-game tables
// after it) and the registry is read-only afterwards, so look-ups take no lock. Tables are
// static data that live for the whole run; nothing is ever unregistered.
namespace HoScriptRegistry {

// Registers a table (ended by a row whose name is "") at a slot: 0 puts it first, a negative
// slot or one past the end appends it. Interns every row's name and stores the canonical
// pointer in the row, so a name interned before the table registers is still found.
void registerTable(HoScriptCommandDescription* table, int slot);

// The first row over all tables in registry order whose name is this interned pointer; null
// when none (also for null).
const HoScriptCommandDescription* find(const char* internedName);

// The row for a text, looked up without interning it; null when the text was never interned.
const HoScriptCommandDescription* findText(const char* text);

// The row whose name is nearest to a text that names none, when one is close enough to be what
// was meant; null otherwise. For error messages only (it reads every row).
const HoScriptCommandDescription* nearest(const char* text);

int tableCount();
// The table at a registry position (0 to tableCount() - 1); null outside.
const HoScriptCommandDescription* table(int position);

} // namespace HoScriptRegistry
