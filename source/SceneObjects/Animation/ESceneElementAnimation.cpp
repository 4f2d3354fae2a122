/*
 * Plays keyframe tracks on scene elements and steps the animation time they follow. animateFrames
 * starts a run, advanceFrame moves currentTime by one step, raises frame signals and runs the
 * closures waiting for the run's end, and updateAnimations writes the track values for that time
 * into the elements. Tracks and their portable copies both go through evaluateKeys, so they loop
 * and turn alike.
 */
#include "Core/Base/Text/ENumbers.h"
#include "Core/Resources/HoAuthorReport.h"
#include "SceneObjects/Animation/ESceneElementProperty.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Runtime/HoScriptClosure.h"
#include "Script/Runtime/HoScriptSignal.h"

#include <algorithm>
#include <cmath>

float interpolateAngle(int32_t fa, int32_t fb, float a, float b, int32_t t) {
    // Guards the division below, whose divisor would be 0.
    if (fa == fb)
        return b;
    // More than half a turn apart, the smaller angle is raised by whole turns: from 350 to 10, d
    // is 160 and k is 360, so b becomes 370 and the midpoint is 360. The result is not wrapped
    // back below 360.
    float d = std::fabs(b - a) - 180;
    if (d > 0) {
        float k = (std::floor(d / 360) + 1) * 360;
        if (a < b)
            a += k;
        else
            b += k;
    }
    // Differences in 64 bits: a scene file may put keys a whole int range apart.
    return a + (b - a) * float(int64_t(t) - fa) / float(int64_t(fb) - fa);
}

float evaluateKeys(const int32_t* frames, const float* values, int32_t n, int32_t t, bool angle, bool& interpolated) {
    interpolated = false;
    if (n == 1 || t < frames[0])
        return values[0];
    if (t > frames[n - 1]) {
        // A last key at frame 0 or below gives no period to loop over, and 0 would break the
        // modulo.
        if (frames[n - 1] <= 0)
            return values[n - 1];
        // Times past the last key wrap, the key itself does not: with the last key at 10, time 10
        // still gives the last value while 25 becomes 5.
        t %= frames[n - 1];
    }
    int lo = 0, hi = n - 1;
    // Halves the range until lo and hi are neighbouring keys, which relies on ascending frames. A
    // time on the last key ends with hi on that key, so the blend gives its full value.
    while (lo < hi - 1) {
        int mid = (lo + hi) / 2;
        if (t < frames[mid])
            hi = mid;
        else
            lo = mid;
    }
    interpolated = true;
    if (angle)
        return interpolateAngle(frames[lo], frames[hi], values[lo], values[hi], t);
    // Two keys on one frame: the later one holds.
    if (frames[hi] == frames[lo])
        return values[hi];
    return values[lo] + (values[hi] - values[lo]) * float(int64_t(t) - frames[lo]) /
                            float(int64_t(frames[hi]) - frames[lo]);
}

void ESceneElementProperty::apply() {
    if (!target || !element)
        return;
    // An empty track writes 0, unlike EElementAnimation::apply, which leaves the cell alone.
    if (keyCount == 0) {
        target->setNumber(0);
        return;
    }
    bool interpolated = false;
    int32_t t = roundToInt(element->currentTime);
    target->setNumber(evaluateKeys(frames, values, keyCount, t, target == &element->angle, interpolated));
    if (!interpolated)
        return;
    // currentFrame gets hundredths of the looped time: 250 at length 200 gives 0.5. Without a
    // length it is negative and unlooped, so 250 gives -2.5. A held value leaves currentFrame
    // untouched.
    if (element->animationLength != 0)
        element->currentFrame.setNumber(std::fmod(element->currentTime, float(element->animationLength)) * 0.01f);
    else
        element->currentFrame.setNumber(element->currentTime * -0.01f);
}

EElementAnimation::EElementAnimation(const ESceneElementProperty& track)
    : keyCount(track.keyCount), frames(track.frames, track.frames + track.keyCount),
      values(track.values, track.values + track.keyCount) {
    const ESceneElement* element = track.element;
    // The byte distance from element to cell lets apply find the same cell in another element, so
    // the target must lie inside track.element, which must not be null.
    targetOffset = reinterpret_cast<const char*>(track.target) - reinterpret_cast<const char*>(element);
    bool relative = (track.target == &element->x && !element->parent) || track.target == &element->y;
    if (relative && keyCount > 0) {
        // Copied before the loop, which turns values[0] itself into 0: keys 100 and 130 become 0
        // and 30.
        float first = values[0];
        for (float& value : values)
            value -= first;
    }
}

void EElementAnimation::apply(ESceneElement& element) const {
    if (keyCount == 0)
        return;
    auto* target = reinterpret_cast<EValue*>(reinterpret_cast<char*>(&element) + targetOffset);
    bool interpolated = false;
    target->setNumber(evaluateKeys(frames.data(), values.data(), keyCount, roundToInt(element.currentTime),
                                   target == &element.angle, interpolated));
}

void ESceneElement::animateFrames(float speed, int32_t from, int32_t to, bool fx, HoScriptClosure* closure) {
    forcedPosition = false;
    animating = true;
    animateFrom = from;
    animateTo = to;
    // The floor keeps a speed of 0 or less from stalling the run; runTicks uses the same one.
    animateSpeed = std::max(speed, 0.01f);
    animationFx = fx;
    currentTime = float(from);
    // A replaced closure is discarded through the scene, unless the same one is passed again and
    // is still needed.
    if (completionClosure && completionClosure != closure && scene)
        scene->discardClosure(completionClosure);
    completionClosure = closure;
    if (closure && scene)
        scene->noteElementWaits(this);
}

int64_t ESceneElement::runTicks(float speed, int32_t from, float at, int32_t to) {
    // A run forward from a frame of 0 or more completes after one step (advanceFrame).
    if (to >= from && from >= 0)
        return 1;
    // Counts from the present time, not the start frame: from 100, at 40, to 0 with speed 3 gives
    // 40 / 3, rounded up to 14 steps.
    const double frames = std::fabs(double(to) - at);
    return std::max<int64_t>(1, int64_t(std::ceil(frames / std::max(speed, 0.01f))));
}

void ESceneElement::advanceFrame() {
    bool wasRunning = animating;
    float oldTime = currentTime;
    // An inactive element keeps its time and its run, but the frame events below are still tested.
    if (roundToInt(EValue::readNumber(&active)) >= 1) {
        if (animateTo < animateFrom) {
            currentTime -= animateSpeed;
            if (currentTime <= float(animateTo)) {
                currentTime = float(animateTo);
                animating = false;
            }
        } else {
            // Does not depend on animating: after a forward run from 0 or more has ended, the time
            // keeps growing on each active step and so crosses loop boundaries later.
            currentTime += animateSpeed;
            // A run from a start frame of 0 or more reports completion after one step.
            if (animateFrom >= 0) {
                animating = false;
            } else if (currentTime >= float(animateTo)) {
                currentTime = float(animateTo);
                animating = false;
            }
        }
        advanceSkeletonAndShader();
    }
    if (!frameEvents.empty()) {
        int32_t frame = roundToInt(currentTime);
        // A time of 250 in a length of 100 matches events of frame 50. The rounded frame must
        // match exactly, so a step longer than one frame can pass an event by.
        if (frame >= 0 && animationLength > 0)
            frame %= animationLength;
        for (const EScriptEvent& event : frameEvents)
            if (HoScriptSignal* signal = event.frame == frame ? event.signal.get() : nullptr)
                signal->pending = 1;
    }
    if (animating)
        return;
    if (!wasRunning) {
        if (!afterAnimatePending)
            return;
        // With no run ending, the waiting block runs when the time enters a new loop: at length
        // 100, going from 199 to 200 changes the quotient from 1 to 2.
        int32_t length = animationLength;
        if (length < 1 || roundToInt(oldTime) / length >= roundToInt(currentTime) / length)
            return;
    }
    if (HoScriptClosure* closure = completionClosure) {
        // Cleared before the call, so that an animateFrames made by the closure neither discards
        // the closure being run nor has its own wiped afterwards.
        completionClosure = nullptr;
        if (scene)
            scene->runClosure(closure);
        if (!animationFx)
            countActivity();
    }
    if (afterAnimatePending) {
        afterAnimatePending = false;
        HoScriptClosure* closure = afterAnimateClosure;
        afterAnimateClosure = nullptr;
        if (closure && scene)
            scene->runClosure(closure);
        if (!afterAnimateFx)
            countActivity();
    }
}

bool ESceneElement::afterAnimateCanCome() const {
    // As advanceFrame steps: nothing moves while inactive and a run ends; after a run the time
    // goes on only forward from a start of 0 or more (else it stays at the run's end), and only
    // a length of 1 or more has boundaries to cross.
    if (roundToInt(EValue::readNumber(&active)) < 1)
        return false;
    return animating || (animationLength >= 1 && animateTo >= animateFrom && animateFrom >= 0);
}

void ESceneElement::letGoAfterAnimate() {
    // If the block does run later, advanceFrame then skips countActivity for it. The closure and
    // its pending flag stay in place, so a later run can still trigger it.
    afterAnimateFx = true;
    // An empty block made outside a task is no closure: nothing waits on it, nothing to tell.
    HoScriptClosure* closure = afterAnimateClosure;
    if (!closure)
        return;
    closure->nonBlocking = true;
    if (closure->taskReachable())
        closure->forget();
    const HoScriptCommand* made = closure->statement;
    if (!made)
        return;
    HoAuthorReport::report(made->sourceName ? made->sourceName : "", made->line,
                           std::string(made->name()) + " on element " + (name ? name : "") +
                               " waits for an animation that is not running and passes no loop boundary, so it "
                               "holds nothing: its block runs only if a later run of the animation ends (start "
                               "one with animate, or write after_animate_fx)");
}

void ESceneElement::setFrameEvent(HoScriptSignal* signal, int32_t frame) {
    if (!signal)
        return;
    // Events of scenes cleared since raise nothing: they go.
    std::erase_if(frameEvents, [](const EScriptEvent& event) { return event.signal.lost(); });
    auto found = std::find_if(frameEvents.begin(), frameEvents.end(),
                              [signal](const EScriptEvent& event) { return event.signal.names(signal); });
    // A signal has one event here: a frame of 0 or more adds or moves it, a negative frame removes
    // it.
    if (frame >= 0) {
        if (found == frameEvents.end())
            frameEvents.push_back({frame, signal});
        else
            found->frame = frame;
    } else if (found != frameEvents.end()) {
        *found = frameEvents.back();
        // The last event has taken the freed place, so the order of events is not kept.
        frameEvents.pop_back();
    }
}

void HoScene::advanceFrames() {
    // By index: a completion closure may add elements.
    for (int i = 0; i < mainGroup.members.count(); ++i)
        mainGroup.members[i]->advanceFrame();
}

void HoScene::updateAnimations(bool flaggedOnly) {
    for (ESceneElementProperty* track : tracks_)
        if (!flaggedOnly || (track->element && track->element->dirty))
            track->apply();
    // Stated reason: neither a track's apply nor an element's update runs script, so the list
    // stays as it is.
    for (int i = 0; i < updateList_.count(); ++i) {
        ESceneElement* element = updateList_[i];
        if (flaggedOnly && !element->dirty)
            continue;
        element->update();
        // Cleared after the track pass, which reads the same flag to pick its tracks.
        element->dirty = false;
    }
}
