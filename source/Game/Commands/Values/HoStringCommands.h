#pragma once

#include <locale>
#include <string>

class HoScriptCommand;
class HoScriptContext;

// Texts: slices, splits, searches, lengths, numbers in the player's locale, localized texts and
// measured widths. Results are interned and live for the rest of the run.
namespace HoStringCommands {

// value in fixed notation in the number locale: two decimals unless it is a whole number.
std::string formatLocalNumber(float value);
// The locale numbers are formatted in: the user's environment (std::locale("")), "C" when that
// is unavailable. Tests put another in place. Parsing never uses it.
void setNumberLocale(const std::locale& locale);

void cmdGetLocalNumber(HoScriptContext& context, HoScriptCommand& command);
void cmdStringSlice(HoScriptContext& context, HoScriptCommand& command);
// An empty separator yields the whole text as the one item.
void cmdStringSplit(HoScriptContext& context, HoScriptCommand& command);
void cmdStringContains(HoScriptContext& context, HoScriptCommand& command);
// Items of an array, or bytes of a text.
void cmdCountArray(HoScriptContext& context, HoScriptCommand& command);
void cmdGetLocalText(HoScriptContext& context, HoScriptCommand& command);
void cmdTextWidth(HoScriptContext& context, HoScriptCommand& command);

} // namespace HoStringCommands
