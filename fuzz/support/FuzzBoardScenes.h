#pragma once

#include <string>
#include <vector>

class HoContent;
class PointerFixture;

namespace fuzz {

// A mini-game scene that the scene-clears target adds to its game: the scene file, the lines that
// set the board up, the events the board raises into its script and what resets it. Every board
// is small enough for a 320 x 240 screen and for its replay bot to play.
struct BoardGame {
    // Where an event comes from: a gesture of the player (and what it set going), or the board
    // itself (its start, fill, refills, timers and resets), which a handler that left or reset the
    // board at once would keep from ever being played.
    enum Source { kPlayer, kBoard };
    struct Event {
        const char* name;
        const char* formals; // "%kind %colour" ...
        const char* fixed;   // lines every handler starts with (what the board needs to play)
        Source source;
        const char* path; // the game's own step it marks ("select", "swap", "match", "stick" ...), or null
        const char* also = nullptr;     // a step it marks besides when alsoWhen holds ("blast")
        const char* alsoWhen = nullptr; // a condition of its parameters ("%colour == 3")
    };
    // An element of another scene cloned into the board: under the name of an element the
    // scene file then leaves out ("render", a face template), or as "lent" for setup's uses.
    struct Loan {
        const char* leftOut; // "" when the clone takes no element's place
        const char* uses;    // lines that put "#lent", the clone, to use
    };

    const char* scene; // its name and folder under data/c/scenes
    const char* bot;   // the replay bots' name of its player
    std::vector<Event> events;
    std::vector<const char*> resets; // statements a handler may run to reset or redeal the board
    std::vector<Loan> loans;
    std::vector<const char*> options; // set-up lines an input may add, each on its own

    // The scene file; leftOut names an element it lacks ("" for none).
    std::string sceneFile(const std::string& leftOut) const;
    // The init block's lines that set the board up.
    std::string setup(const std::string& leftOut) const;
    // The names of the scene file's elements, for other scenes' scripts to name.
    std::vector<const char*> elementNames() const;
};

const std::vector<BoardGame>& boardGames();

// Writes the pictures of every board and data/templates.cfg, for the staged game's folder.
void writeBoardFiles();

// The names a board's events mark as paths, in a fixed order (an event's path is one of them).
const std::vector<const char*>& boardPaths();

// The board scene's replay bot plays it through the pointer for up to ticks ticks of the set
// (every fourth drawn), as long as the scene stays the active one; the gestures it made.
int playBoard(HoContent& set, PointerFixture& pointer, const BoardGame& game, int ticks);

} // namespace fuzz
