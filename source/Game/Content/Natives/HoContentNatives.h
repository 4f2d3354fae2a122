#pragma once

#include "Script/Language/HoScriptFunction.h"

class HoContent;

// Where a native function of the content set lives.
enum class HoNativeScope { Game, Hud, Journal };

// One native function: a script name and the engine callback it runs (null: the function is
// only made, for the scripts to give a body). The callback receives the content set as its
// argument.
struct HoNativeBinding {
    HoNativeScope scope;
    const char* name;
    HoScriptNativeCallback callback;
};

// The rows the content set installs when it loads; features fill in their callbacks.
extern const HoNativeBinding kContentNatives[];
extern const int kContentNativeCount;

// Makes every row's function in its scope's context (a scope the set lacks is skipped) and
// installs the callback with the content set as its argument.
void installNatives(HoContent& content);
