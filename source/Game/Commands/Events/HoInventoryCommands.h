#pragma once

class HoScriptCommand;
class HoScriptContext;

// Picking, using and putting back what the pointer holds, and the inventory bar's state.
// Outside a content set the item and element sides still act; flights need the set.
namespace HoInventoryCommands {

// An item gains one. An element: the game scene's "e_on_pick" hears of it; an element standing
// for an item is hidden and, the first time only, flies into the bar (the signal parameter is
// raised when it lands); a journal element flies to the journal; any other element is a
// hidden-object pick standing in for the target element given second.
void cmdPick(HoScriptContext& context, HoScriptCommand& command);
// The item (else the item of the current use) loses count (1), at most what is held; then it
// is used up or emptied when nothing is left.
void cmdUse(HoScriptContext& context, HoScriptCommand& command);
// The carried element goes back; a held item is let go, flying back into the bar with flag 1.
void cmdUntake(HoScriptContext& context, HoScriptCommand& command);
// 0 closed, 1 sliding in, 2 open, 3 sliding out (truncated); other values are ignored.
void cmdInventoryState(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoInventoryCommands
