#pragma once

#include "ContentFixture.h"
#include "PointerFixture.h"

#include <memory>
#include <string>
#include <vector>

class HoContent;
class HoScene;

// The scripts of a PendingGame's scenes, after their empty init blocks.
struct PendingScripts {
    const char* hud = "";
    const char* hall = "";
    const char* a = ""; // close-up a, opened first
    const char* b = ""; // close-up b, in front of a
    const char* c = ""; // close-up c, in front of b when the row opens three
    const char* game = ""; // game.script, after its on_cleanup
};

// A saving set "chapter" with the profile Ann (game.cfg with a binary or XML save, lazily loaded
// or not): the hud, the hall (1024 x 768, an element "fan") with close-ups a, b and c, whose
// button at (512, 540) saves when clicked, and the garden to go to. The game scene's on_cleanup
// saves, as the docs advise.
class PendingGame {
public:
    PendingGame(const PendingScripts& scripts, bool xml, bool lazy = false);
    ~PendingGame();
    PendingGame(const PendingGame&) = delete;
    PendingGame& operator=(const PendingGame&) = delete;

    // The set arrives in the hall with Ann's profile (the arrival saves) and opens the close-ups
    // named, in order; then 20 ticks pass.
    bool start(const char* closeUps);

    HoScene* scene(const char* name);
    HoContent& set() { return *set_; }
    void call(const char* sceneName, const char* function);
    // A game variable's number.
    float number(const char* variable);
    void tick(int ticks);
    // Goes to the scene and settles (the transition ends and a scene has input).
    void goTo(const char* sceneName);
    // The player clicks the front close-up's button.
    void clickButton() { click(512, 540); }
    // The player clicks there (the hall's fan is at (100, 100)).
    void click(float x, float y);
    // The player closes the window: the engine calls on_cleanup.
    void closeWindow();
    std::vector<std::string> printed() { return fixture_.printed(); }
    // The player launches the game again and continues: a new set reads Ann's save.
    bool continueGame();

private:
    ContentFixture fixture_;
    PointerFixture pointer_{1024, 768};
    std::unique_ptr<HoContent> set_;
};
