#pragma once

#include "MiniGames/Match3Scene/Match3Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// The steps of a figure's life on the board: moves, shakes, destruction stages and the board's
// own thunderbolts and table shake. Figure effects are stepped by the board step, board effects
// by the scene's drawing. An effect that finishes runs its callbacks and hands its follow-up to
// its figure.
class HoScenesMatch3::Effect {
public:
    enum Kind : int {
        kMove = 1,
        kShake = 3,
        kImplode = 5,
        kExpand = 6,
        kRemoveFigure = 7,
        kPingPong = 8,
        kChangeFigure = 9,
        kThunderbolt = 10,
        kBomb = 11,
        kTimer = 12,
        kShakeTable = 13,
    };
    // What a finished effect calls on the scene with its figure, in the order added.
    enum Callback : uint8_t { kClearSelection, kDestroyMatch, kOnMove };

    Effect(Kind kind, HoScenesMatch3* scene, Match3Figure* figure) : kind(kind), scene(scene), figure(figure) {}
    virtual ~Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    virtual void step() {}
    // Runs the callbacks, then gives the follow-up to the figure. The figure may be released
    // by a callback: callers check it before using it again.
    virtual void finish();

    // The effect that starts on the same figure when this one finishes; returns it.
    Effect* then(EffectPtr next);
    void addCallback(Callback callback);
    // A move, implode, expand or ping-pong cancels its figure's earlier effects.
    bool cancelsOthers() const { return kind == kMove || kind == kImplode || kind == kExpand || kind == kPingPong; }

    const Kind kind;
    bool finished = false;
    EffectPtr followUp;
    Callback callbacks[3] = {};
    int callbackCount = 0;
    HoScenesMatch3* scene;
    Match3Figure* figure; // null for the table shake
    int stepCount = 0;
    bool firstStep = true;
};

class HoScenesMatch3::EffectMove : public Effect {
public:
    EffectMove(HoScenesMatch3* scene, Match3Figure* figure, float targetX, float targetY, float speed);
    void step() override;
    void finish() override;

private:
    float targetX_, targetY_, speed_;
    int limit_ = 0;
};

class HoScenesMatch3::EffectShake : public Effect {
public:
    EffectShake(HoScenesMatch3* scene, Match3Figure* figure, int amount);
    void step() override;

private:
    int limit_, counter_;
    float stride_;
    float direction_ = 1;
};

class HoScenesMatch3::EffectImplode : public Effect {
public:
    EffectImplode(HoScenesMatch3* scene, Match3Figure* figure, float stepSize)
        : Effect(kImplode, scene, figure), step_(stepSize) {}
    void step() override;

private:
    float step_;
};

class HoScenesMatch3::EffectExpand : public Effect {
public:
    EffectExpand(HoScenesMatch3* scene, Match3Figure* figure, float target, float stepSize)
        : Effect(kExpand, scene, figure), target_(target), step_(stepSize) {}
    void step() override;

private:
    float target_, step_;
};

class HoScenesMatch3::EffectRemoveFigure : public Effect {
public:
    EffectRemoveFigure(HoScenesMatch3* scene, Match3Figure* figure) : Effect(kRemoveFigure, scene, figure) {}
    void step() override { finished = true; }
    void finish() override;
};

class HoScenesMatch3::EffectPingPong : public Effect {
public:
    EffectPingPong(HoScenesMatch3* scene, Match3Figure* figure, float amplitude, float speed)
        : Effect(kPingPong, scene, figure), amplitude_(amplitude), speed_(speed), startSpeed_(speed) {}
    void step() override;

private:
    float amplitude_, speed_, startSpeed_;
    float top_ = 0, base_ = 0;
};

class HoScenesMatch3::EffectChangeFigure : public Effect {
public:
    EffectChangeFigure(HoScenesMatch3* scene, Match3Figure* figure, int kind)
        : Effect(kChangeFigure, scene, figure), kind_(kind) {}
    void step() override;

private:
    int kind_;
};

class HoScenesMatch3::EffectThunderbolt : public Effect {
public:
    // Destroys what its beams reach at once.
    EffectThunderbolt(HoScenesMatch3* scene, Match3Figure* figure, Match3Cell* cell);
    void step() override;
    // Up, right, down, left.
    bool beam(int direction) const { return directions_[direction]; }
    float beamScale(int direction) const { return beamScales_[direction]; }
    double endTime() const { return endTime_; }

private:
    Match3Cell* cell_;
    double endTime_;
    bool directions_[4];
    float beamScales_[4] = {1, 1, 1, 1};
};

class HoScenesMatch3::EffectBomb : public Effect {
public:
    EffectBomb(HoScenesMatch3* scene, Match3Figure* figure, Match3Cell* cell)
        : Effect(kBomb, scene, figure), cell_(cell) {}
    void step() override;

private:
    Match3Cell* cell_;
    int counter_ = 0;
};

class HoScenesMatch3::EffectTimer : public Effect {
public:
    // The end is counted from construction, not from the hand-over.
    EffectTimer(HoScenesMatch3* scene, Match3Figure* figure)
        : Effect(kTimer, scene, figure), endTick_(scene->tickCount() + 100) {}
    void step() override;

private:
    int endTick_;
};

class HoScenesMatch3::EffectShakeTable : public Effect {
public:
    explicit EffectShakeTable(HoScenesMatch3* scene);
    void step() override;
    void finish() override;
    // Puts the table back where it was (a reset during the shake).
    void restore();
    int duration = 25;

private:
    float startX_ = 0, startY_ = 0;
    bool alternate_ = true;
    int lastTick_ = -1;
};

// Fixed slots for every effect kind, kept for reuse.
class HoScenesMatch3::EffectPool {
public:
    static constexpr size_t kSlotSize = 160;
    EffectPool() = default;
    EffectPool(const EffectPool&) = delete;
    EffectPool& operator=(const EffectPool&) = delete;

    void* take();
    void give(void* slot) { free_.push_back(slot); }
    // Room for count effects at once before they come (in whole blocks).
    void reserve(size_t count);

private:
    struct alignas(std::max_align_t) Slot {
        unsigned char bytes[kSlotSize];
    };
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::vector<void*> free_;
};

template <class T, class... Args>
HoScenesMatch3::EffectPtr HoScenesMatch3::makeEffect(Args&&... args) {
    static_assert(sizeof(T) <= EffectPool::kSlotSize && alignof(T) <= alignof(std::max_align_t));
    void* slot = effectPool_->take();
    return EffectPtr(new (slot) T(this, std::forward<Args>(args)...), EffectDeleter{effectPool_.get()});
}
