#pragma once

#include "Core/Base/Containers/EKeptStorage.h"
#include "MiniGames/Match3Engine/EElement.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace NSMatch3 {

class EEffect;

// Told when an effect finishes, before its finish action runs.
class EEffectListener {
public:
    virtual ~EEffectListener() = default;
    virtual void effectFinished(EEffect& effect, int32_t reason) = 0;
};

class EEffectBase {
public:
    virtual ~EEffectBase() = default;
    // The finish action.
    virtual void onFinished() {}
    virtual void reservedHook2(int32_t) {}
    // One step; the step count already includes it.
    virtual void step() {}
};

// A tick-driven animation on one node of the tree, held in that node's effect list. Each tick
// of the node it steps while its count is within its limit, then finishes (listener, finish
// action) and is deleted at the node's next list update (EElement::updateEffects).
//
// Making an effect first finishes every running effect of the same key on its target, so a
// node runs at most one effect of each key. Start effects through EEffect::start, which hands
// the new effect to its target's list.
class EEffect : public EEffectBase {
public:
    enum Key : int32_t { kBounce = 0, kImplode = 1, kMatch4 = 3, kWhirl = 5 };

    EEffect(EElement& target, int32_t key);

    template <class Effect, class Target, class... Args> static Effect& start(Target& target, Args&&... args) {
        auto effect = std::make_unique<Effect>(target, std::forward<Args>(args)...);
        Effect& made = *effect;
        target.appendEffect(std::move(effect));
        return made;
    }

    // Every landing and match starts effects: their storage is kept for the next ones.
    static void* operator new(std::size_t size) { return EKeptStorage::take(size); }
    static void operator delete(void* memory, std::size_t size) noexcept { EKeptStorage::give(memory, size); }

    // Marks the effect finished, tells the listener and runs the finish action.
    void finish();

    // Appends the follow-up, when there is one, to the target's list.
    void onFinished() override;

    uint32_t count = 0;
    uint32_t limit = 0;
    bool reserved = false;
    bool finished = false;
    EEffectListener* listener = nullptr; // not owned; null when nobody listens
    int32_t key;
    EElement* target; // the node whose list holds the effect
    std::unique_ptr<EEffect> followUp; // started when this one finishes
};

} // namespace NSMatch3
