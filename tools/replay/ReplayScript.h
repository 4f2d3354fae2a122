#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A replay: timed input for the game and checkpoints on what it shows and logs.
struct ReplayAction {
    enum class Kind {
        Move,
        Press,
        Release,
        Click,
        Wheel,
        KeyDown,
        KeyUp,
        Key,
        Text,
        Focus,
        Quit,
        Relaunch,
        Bot, // input and the driver's own steps
        Screenshot,
        Brightness,
        Log,
        Count,
        Var,
        Match,
        File,
        NoFile,
        Audio, // checkpoints
    };
    double at = 0;
    Kind kind = Kind::Move;
    // move: game units; brightness: lowest and highest mean (0-255); audio: lowest and highest RMS;
    // match: x is the largest mean channel difference
    float x = 0, y = 0;
    int value = 0; // button (0 primary, 1 secondary), wheel notches, key, focus gained (1) or lost (0),
                   // count: the number of log lines
    // brightness: the rectangle measured (left, top, width, height in frame pixels); width 0:
    // the whole frame
    int area[4] = {0, 0, 0, 0};
    std::string text;     // typed text, screenshot or reference path, expected log text, variable, file
    std::string expected; // var: the value the variable must hold
    int line = 0;
    int segment = 0; // the awaits before it: its time counts from the last one's frame


    bool isCheckpoint() const { return kind >= Kind::Screenshot; }
};

// "await TEXT MS": the actions after it count their times from the frame that brings a line with
// the text after the line that answered the await before it; the replay fails when no such line
// comes MS milliseconds after the actions before it.
struct ReplayAwait {
    std::string text;
    double limit = 0;
    int line = 0;
};

struct ReplayScript {
    double frameMilliseconds = 10;
    uint32_t seed = 1;                  // both generators, at every launch
    // "data/game.cfg" values that replace the file's for the run (key, text), in script order.
    std::vector<std::pair<std::string, std::string>> config;
    double end = -1;                    // -1: one second after the last action
    std::vector<ReplayAction> actions;  // in segment and time order
    std::vector<ReplayAwait> awaits;    // await i begins segment i + 1
    std::vector<std::string> forbidden; // log texts no line of the run may contain

    // False with a message naming the line for the first line it cannot read.
    bool parse(const std::string& text, std::string& error);
    // The end in the last segment's time.
    double endTime() const;
};
