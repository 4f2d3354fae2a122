#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class EValue;
class HoEngine;
class HoScene;

// The steps of a set's init that need only its scenes and the engine (HoContentLoading.cpp);
// used by HoContent alone.
namespace HoContentInit {

using SceneList = std::vector<std::unique_ptr<HoScene>>;

// How the steps raise the engine's loading percentage: each step's configured share (percent)
// is spread over the set's scenes.
class LoadingShare {
public:
    LoadingShare(HoEngine& engine, size_t sceneCount) : engine_(engine), sceneCount_(sceneCount) {}
    // One scene's part of the share under key; whole: only the whole part of it counts.
    float perScene(const char* key, float fallback, bool whole = false) const;
    // Raises the percentage, never past 100.
    void add(float share) const;

private:
    HoEngine& engine_;
    size_t sceneCount_;
};

// Reads the scripts and builds the backdrops of the scenes that are not lazy, then applies
// their settings.
void loadScenes(const SceneList& scenes, const LoadingShare& loading);
// Binds, then runs "init" of, the scripts of the scenes that are not lazy.
void runScriptPasses(const SceneList& scenes, const LoadingShare& loading);
// Loads the system scenes' resources (those not locked when opened), which stay loaded until
// releaseSystemResources, as the set goes.
void lockSystemResources(const SceneList& scenes, HoEngine& engine);
void releaseSystemResources(const SceneList& scenes);
// A game-wide variable of scene: never written into saves. With a cell, script and engine share it.
EValue* systemVariable(HoScene* scene, const char* variableName, EValue* cell = nullptr);
// The stem of a numbered name, "hint" of "hint_01" (the set's localization keys make a game
// variable of each stem, so numbered texts read as an array); empty for any other name.
std::string_view numberedStem(std::string_view name);
// "##txt_<key>" and "##<key>" in the game scene for every localization text.
void setLocalizationVariables(const HoEngine& engine, HoScene* gameScene);

} // namespace HoContentInit
