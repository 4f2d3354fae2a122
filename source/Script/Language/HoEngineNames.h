#pragma once

#include <span>
#include <string_view>

// The script names the engine itself gives meaning to: the variables it sets or reads, the
// signals it raises and the script functions it calls. Scripts may read a variable the engine
// sets without writing it; the rest are the author's to set or define.
enum class HoEngineNameKind {
    Sets,         // a variable the engine gives a value (or binds to one of its own)
    Reads,        // a variable the engine reads; the game sets it
    SetsAndReads, // a variable both do
    Signal,       // a signal the engine raises
    Function,     // a function the engine calls when a script defines it
};

struct HoEngineName {
    // As a script writes it: "##active_scene", "#no_hud", "enter", "on_startup". A name ending
    // in '*' stands for every name that starts with the rest ("##txt_*", "#ho_forced_object_*").
    const char* name;
    HoEngineNameKind kind;
};

namespace HoEngineNames {

std::span<const HoEngineName> all();
// Whether the engine gives the name a meaning of any kind.
bool known(std::string_view name);
// Whether the engine sets the variable. Localized texts ("##<key>" for each key of the
// localization table) are set too but depend on the game: ask the localization for those.
bool setsVariable(std::string_view name);

} // namespace HoEngineNames
