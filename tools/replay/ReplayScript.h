#pragma once

#include <string>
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
        Quit, // input
        Screenshot,
        Brightness,
        Log, // checkpoints
    };
    double at = 0;
    Kind kind = Kind::Move;
    float x = 0, y = 0; // move: game units; brightness: lowest and highest mean (0-255)
    int value = 0;      // button (0 primary, 1 secondary), wheel notches, key, focus gained (1) or lost (0)
    std::string text;   // typed text, screenshot path, expected log text
    int line = 0;

    bool isCheckpoint() const { return kind >= Kind::Screenshot; }
};

struct ReplayScript {
    double frameMilliseconds = 10;
    double end = -1;                    // -1: one second after the last action
    std::vector<ReplayAction> actions;  // in time order
    std::vector<std::string> forbidden; // log texts no line of the run may contain

    // False with a message naming the line for the first line it cannot read.
    bool parse(const std::string& text, std::string& error);
    double endTime() const;
};
