#pragma once

class HoScene;

// One gesture of a bot, in game units: press at the first point, drag through the others with
// the button held, release at the last. A single point is a click.
struct BotAction {
    static constexpr int kMaxPoints = 8;
    float x[kMaxPoints] = {};
    float y[kMaxPoints] = {};
    int count = 0;
    int button = 0; // 0 left, 1 right

    void add(float pointX, float pointY) {
        if (count < kMaxPoints) {
            x[count] = pointX;
            y[count] = pointY;
            ++count;
        }
    }
};

// A player of one mini-game for replays and tests. It reads the scene only through the game's
// public searches and answers with gestures; whoever drives it injects them as pointer input.
class MiniGameBot {
public:
    virtual ~MiniGameBot() = default;
    // The next gesture when the scene waits for one; false while there is nothing to do (the
    // board is still moving, or the scene is not this bot's game).
    virtual bool nextAction(HoScene& scene, BotAction& action) = 0;
};
