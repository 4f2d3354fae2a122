#pragma once

#include <string>

class EValue;
class HoScriptContext;

// The text a data store keeps for a value: its kind number, a bar and its text form
// ("1|2.50", "2|gold", "4|$room1:door"). Numbers keep two decimals.
namespace HoStoredValue {

std::string format(const EValue& value);

// Sets out from a stored text, finding scenes, elements, groups, sounds, functions, tasks and
// signals by name through context's content set. A kind it cannot restore, or a scene or group
// that does not exist now, leaves out as it was; an element missing from an existing scene gives
// an element value holding none. Inventory items are written but never restored.
void parse(HoScriptContext& context, const char* text, EValue& out);

} // namespace HoStoredValue
