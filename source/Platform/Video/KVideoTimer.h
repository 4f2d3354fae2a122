#pragma once

class KVideoClip;

// A clip's clock. It runs on the game's clock (KVideoManager::update), never on wall time,
// so a paused game holds its clips and a run with a fixed step shows the same frames.
class KVideoTimer {
public:
    void pause();
    void play();
    bool isPaused() const;
    // Moves the clip to the time; decoding starts again from there.
    void seek(double seconds);
    double time() const;
    void setSpeed(float speed);
    float speed() const;

private:
    friend class KVideoClip;
    explicit KVideoTimer(KVideoClip& clip) : clip_(clip) {}
    KVideoClip& clip_;
};
