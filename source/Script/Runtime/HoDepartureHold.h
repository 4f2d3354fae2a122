#pragma once

#include <cstdint>

class HoScriptCommand;

// A departure (a goto, the save after a task) waits for the game to be free of the blocks that
// hold it (HoBlockingChain). A sequence ends and a loop is let go; but the blocks the game's own
// events keep beginning (a ball chain's end event, an "on !!always" block, each with its "after
// 0.8") are neither: each begins a chain of its own and ends, yet one of them always holds. So a
// departure the game held for kLongestHold of game time, counted from when it was asked over the
// ticks it was held, is told once at the line of such a block, and from then until it is made a
// chain such an event begins holds nothing, as an "after_fx" one: what held already ends in its
// time and the departure is made. A goto's place left begins chains that hold again (its fade in
// waits for them only as long as it must). A chain a blocking block continues, or an "after_fx"
// block made in one (a longer sequence split into parts), is none of them: a sequence under way
// holds the departure to its end, and one shorter than kLongestHold always finishes, untold. So a
// departure waits at most kLongestHold, then what a chain begun before that still holds.
class HoDepartureHold {
public:
    HoDepartureHold() = default;
    ~HoDepartureHold() { end(); }
    HoDepartureHold(const HoDepartureHold&) = delete;
    HoDepartureHold& operator=(const HoDepartureHold&) = delete;

    // A tick of the departure's wait, held or not by the game's blocks.
    void tick(bool held);
    // The goto left its place: what the events begin holds again, until the departure is held.
    void placeLeft() { letGo(false); }
    // The departure was made (or is no longer asked): the next one counts afresh.
    void end();

    // Whether a chain the game's events begin now holds nothing: a departure waited too long.
    static bool lettingGo();
    // The first block let go while departures wait tells why, at its line.
    static void tell(const HoScriptCommand& made);

private:
    void letGo(bool on);

    int64_t held_ = 0; // ticks the game held the departure since it was asked
    bool overdue_ = false;
    bool lettingGo_ = false;
};
