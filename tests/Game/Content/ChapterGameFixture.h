#pragma once

#include "ContentFixture.h"
#include "PointerFixture.h"
#include "support/TestNames.h"

#include <string>
#include <vector>

class HoContent;
class HoScene;

// The scripts of the chapter's scenes, after their own lines (see ChapterGame).
struct ChapterScripts {
    const char* works = "";
    const char* panel = "";
    const char* room2 = "";
};

// A game of two sets played through the engine's frames, as the program plays it: the title set
// "main" with its scene start, and the chapter "chapter" with the places works and room2, the
// close-up works_zz_panel and a hud. Each scene prints "<scene> entered" at its arrival (the
// close-up "panel opened"); room2 prints "room2 clicked" when its door at (100, 100) is clicked
// (works' door is the test's), and the close-up's back button at (160, 180) closes it, as the
// player's Back does. The game's on_cleanup saves, as the demo's does; the profile is Ann.
class ChapterGame {
public:
    ChapterGame(const ChapterScripts& scripts, bool xml);
    ~ChapterGame();

    // The title, then the chapter's works with Ann's profile; false when the game did not get there.
    bool start();
    // A set of the engine's: its frame of one tick, and what the game printed since the last call.
    void frames(int count);
    std::vector<std::string> printed() { return fixture_.printed(); }
    // Frames until the printed line comes (at most limit); the frames it took, or -1. Printed
    // lines go to log().
    int framesUntil(const std::string& line, int limit);
    const std::vector<std::string>& log() const { return log_; }

    HoContent& set();
    HoScene* scene(const char* name);
    void call(const char* sceneName, const char* function);
    float number(const char* variable);
    // The player clicks at (x, y): the pointer rests two frames, a frame takes the press.
    void click(float x, float y);
    // The player closes the window: the engine calls on_cleanup.
    void closeWindow();
    // The player launches the game again and continues: the title's set loads Ann's save into
    // the chapter it builds, and the chapter comes in; false when it did not.
    bool continueGame();

private:
    bool enterChapter();

    ContentFixture fixture_;
    PointerFixture pointer_;
    std::vector<std::string> log_;
};
