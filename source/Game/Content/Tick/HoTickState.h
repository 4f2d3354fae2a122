#pragma once

#include <cstdint>

// The content set's clock and what the work of a tick says about input. During a tick,
// transitions, mini scenes, the over-click penalty and flights raise counters; the next tick's
// settle turns them into the flags, which therefore describe the previous tick.
class HoTickState {
public:
    // Input waits for this tick's work (a transition, a mini scene opening or closing, a penalty).
    void block() { ++blocking_; }
    // An animation under way (a picking flight, a picture swap): busy, but the click is the player's.
    void animate() { ++animations_; }

    // Input waits: blocking work or the scripts' own pending work.
    bool waiting() const { return waiting_; }
    // Any work at all under way besides a running transition's own.
    bool busy() const { return busy_; }
    // A task finished and is settling.
    bool closing() const { return closing_; }
    // A scene transition is running, or a mini scene opening or closing.
    bool sceneChanging() const { return sceneChanging_; }
    // Input waits (or not) until the next settle.
    void setWaiting(bool waiting) { waiting_ = waiting; }

    // Once a tick: the counters and the scripts' pending work (scriptActivity) and finished
    // tasks become the flags; then the running transition and the changing mini scenes count
    // for the tick that starts.
    void settle(int32_t scriptActivity, int32_t completedTasks, bool transitionRunning, int32_t changingMiniScenes) {
        const int32_t blocking = blocking_ + scriptActivity;
        waiting_ = blocking > 0;
        busy_ = blocking > transitions_ || completedTasks > 0 || animations_ > 0;
        closing_ = completedTasks > 0;
        blocking_ = transitions_ = animations_ = 0;
        if (transitionRunning)
            blocking_ = transitions_ = 1;
        blocking_ += changingMiniScenes;
        sceneChanging_ = blocking_ > 0;
    }

    // Ticks run so far; hint and task searches mark what they visited with it.
    int32_t ticks() const { return ticks_; }
    void countTick() { ++ticks_; }
    // Milliseconds of frames the set has run: the mini-games' clock.
    double elapsedTime() const { return elapsedTime_; }
    void advance(double milliseconds) { elapsedTime_ += milliseconds; }

private:
    int32_t blocking_ = 0;
    int32_t transitions_ = 0;
    int32_t animations_ = 0;
    bool waiting_ = false;
    bool busy_ = false;
    bool closing_ = false;
    bool sceneChanging_ = false;
    int32_t ticks_ = 0;
    double elapsedTime_ = 0;
};
