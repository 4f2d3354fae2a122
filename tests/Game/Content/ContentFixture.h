#pragma once

#include "Core/App/HoGame.h"
#include "support/TestEnvironment.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class HoContent;
class HoEngine;
class HoScene;

// A game folder of its own (files written per test) with the game and mini-game layers installed
// and a test command "print" that records its line, so scripts can be watched without a message
// box.
class ContentFixture {
public:
    ContentFixture();
    ~ContentFixture();

    // Writes the file under the game folder (creating folders).
    void write(const std::string& path, const std::string& text);
    // A single content set "c": data/content.cfg, data/game.cfg with gameConfig, and
    // data/c/scenes.cfg listing the scene paths (without extension, children after parents).
    void writeSet(const std::string& gameConfig, const std::vector<std::string>& scenePaths);
    // A game folder copied from the repository's data (game.xml and data/).
    void useDemoData();

    // The engine as the application builds it; its current set is "main", initialised.
    HoEngine& startEngine();
    HoContent& current();
    // One frame that owes steps ticks.
    void frame(int steps);

    // Runs text as the only init code of the scene's context (earlier test code is dropped;
    // the scene's functions and tasks stay).
    void runInScene(HoScene& scene, const std::string& text);

    // The lines "print" wrote since the last call.
    std::vector<std::string> printed();
    // The log's error lines ("Error in ..."), in order.
    static std::vector<std::string> errorLines();

    HoGame& game() { return *game_; }
    const std::filesystem::path& folder() const { return home_.path(); }

private:
    testsupport::IsolatedHome home_;
    testsupport::CurrentFolder inside_{home_.path()};
    std::unique_ptr<HoGame> game_;
};

class HoContent;

// Ticks the set until no transition runs and a scene has input (at most 1000 ticks), then
// extraTicks more.
void settleContent(HoContent& set, int extraTicks = 1);
// Goes to the set's scene of that name and settles.
void walkToScene(HoContent& set, const char* sceneName, int extraTicks = 1);

// Full names, parents and kind properties of a scene, as the tables compare them.
std::string describeScene(HoScene& scene);
