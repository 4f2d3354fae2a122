#pragma once

#include <string>
#include <utility>
#include <vector>

class HoConfiguration;
class HoEngine;

// What a test driver (the replay driver) gives every engine made afterwards; the game itself
// sets nothing here, so a plain run reads its files and stays silent as before.
namespace HoDriverHooks {

// "data/game.cfg" values replaced for the run: pairs of key and text; an empty list ends it.
void setConfigOverrides(std::vector<std::pair<std::string, std::string>> overrides);
// Gives each listed key its text, adding the keys the file lacks. Nothing for a null configuration.
void applyConfigOverrides(HoConfiguration* config);

// The message callback a new engine starts with (null: none), so that what its first scripts
// report is heard too.
using MessageCallback = void (*)(const char* text, void* userData, HoEngine* engine);
void setMessageCallback(MessageCallback callback);
MessageCallback messageCallback();

} // namespace HoDriverHooks
