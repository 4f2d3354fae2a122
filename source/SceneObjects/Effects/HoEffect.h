#pragma once

#include "Core/Base/Containers/EKeptStorage.h"
#include "SceneObjects/Effects/HoEffectCallback.h"

#include <cstdint>
#include <memory>

class EValue;
class ESceneElement;
class HoScriptCommand;
class HoScriptContext;
struct HoScriptLiveness;

// The effect kind numbers; cancelSame compares them (Rotate and RotateTo share one).
enum HoEffectKind : int {
    kEffectGradient = 0,
    kEffectMove = 1,
    kEffectExplode = 3,
    kEffectSand = 4,
    kEffectRotate = 5,
    kEffectChangePage = 6,
    kEffectWobble = 7,
    kEffectWobbleOnce = 8,
    kEffectRope = 9,
    kEffectBlackHole = 10,
    kEffectRotateAround = 11,
    kEffectBrushCpu = 12,
    kEffectTick = 14,
    kEffectStretch = 15,
    kEffectGhost = 17,
    kEffectHover = 18,
    kEffectShine = 19,
};

// The duration of an effect that never ends by itself.
inline constexpr uint32_t kEffectEndless = 0xFFFFFFFFu;

// Seconds to 10 ms steps, truncated toward zero; negative or not a number gives 0.
uint32_t effectSteps(float seconds);

// The float payload of a cell whatever its kind (a "raw" read; kind 0 reads 0).
float rawNumber(const EValue& cell);

// A small, time-driven object attached to one element: moves, turns, scales, fades or draws it
// over update steps (10 ms each), then reports its end.
//
// Life: made by a command or by native code, then handed to the element's effect list, which
// owns it (ESceneElement::effects; HoEffect::attach for commands with callbacks). Each update
// step the list calls step until the effect is finished; the next step runs onFinished (the
// finish callback, exactly once) and deletes it. Removing it from the list, or unloading the
// element, deletes it without the callback. Main thread only.
class HoEffect {
public:
    // Takes the context of the element's scene and the next serial number. element may be null
    // (the effect then does nothing; most classes finish at once).
    HoEffect(ESceneElement* element, int kind);
    HoEffect(const HoEffect&) = delete;
    HoEffect& operator=(const HoEffect&) = delete;
    // Stops being the element's render object; destroys the finish closure.
    virtual ~HoEffect();

    // Effects start with every click, match and burst: their storage is kept for the next ones.
    static void* operator new(std::size_t size) { return EKeptStorage::take(size); }
    static void operator delete(void* memory, std::size_t size) noexcept { EKeptStorage::give(memory, size); }

    // The base step: counts, runs onStep before the last counted step, else finishes; a
    // running effect that draws the element becomes its render object.
    virtual void step();
    // Draws the element in its place (only for effects with rendersElement).
    virtual void render(float /*alpha*/) {}
    // Clips drawing to the on-screen box of cropElement (the element's crop element when null);
    // false, and nothing changed, when there is none. endClip puts the earlier clip back.
    virtual bool beginClip(ESceneElement* cropElement);
    virtual void endClip();
    // Runs onFinish; called once, by the step after the effect finished.
    virtual void onFinished();
    // Marks other finished when it is the same kind of effect on the same element.
    virtual void cancelSame(HoEffect* other);

    // What a script command does with a new effect: the effect's context becomes context,
    // "#effect_id" its id; the parameters from position k give the callbacks (a block: finish
    // block; a function: finish function; two functions: step and finish; a function and a
    // block: step function and finish block); every effect of the element cancels as
    // cancelSame says; the effect joins the element's list (which owns it from here) and
    // "#effect_element" becomes the element. An effect without an element is deleted.
    static void attach(HoEffect* effect, int k, HoScriptContext& context, HoScriptCommand& statement);

    // The context callbacks run in, while it lives; null otherwise.
    HoScriptContext* liveContext() const;
    void setContext(HoScriptContext* scriptContext);

    const int kind;
    ESceneElement* element = nullptr; // borrowed; the element owns the effect; null for none
    HoEffectCallback onFinish;
    HoEffectCallback onStep;
    uint32_t id = 0;
    uint32_t stepCount = 0;
    uint32_t duration = 0;
    bool showElement = true;     // as render object: false draws nothing at all
    bool rendersElement = false; // render replaces the element's own drawing
    bool finished = false;
    // A blocking form (a ghost, a hover): every step keeps the content set busy, and its finish
    // block joins the chain of the block that started it (HoBlockingChain).
    bool countsActivity = false;
    bool savedClipEnabled = false;
    float savedClip[4] = {0, 0, 0, 0};

private:
    HoScriptContext* context_ = nullptr; // null when the scene has none
    std::shared_ptr<HoScriptLiveness> contextLiveness_;
};

// The source rectangle of the frame the element shows now ("animate_frames" below 0: the first
// frame; above 0: the content set's clock); all 0 without a renderable.
void getEffectFrameRect(ESceneElement* element, float rect[4]);
