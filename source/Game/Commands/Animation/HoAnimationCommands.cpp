/*
 * Turns animation commands into frame runs on scene elements, with the script's block handed over
 * as a closure. The animate, after-animate and curve commands have a plain and an "_fx" form that
 * share one function and differ by the fx flag. Animation times become negative frames, 100 to the
 * second, so a run from 0 to 2 seconds goes from frame 0 to -200. The curve command first writes
 * its path as key tracks on x and y, then plays them by the same animateFrames call that a plain
 * animation uses.
 */
#include "Game/Commands/Animation/HoAnimationCommands.h"

#include "Game/Commands/HoCommandArguments.h"
#include "SceneObjects/Animation/ESceneElementProperty.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptSignal.h"

#include <vector>

using namespace HoCommandArguments;

namespace {

constexpr float kLongestBezierSeconds = 10000;

int framesOf(float seconds) {
    return roundedInt(seconds * -100);
}

// One element's run with its block (parameter 4); whether it runs as its "_fx" form.
bool animateOne(HoScriptContext& context, HoScriptCommand& command, ESceneElement& element, float speed, int from,
                int to, bool fx) {
    HoScriptClosure* block = workBlock(context, command, 4, ESceneElement::runTicks(speed, from, float(from), to), fx);
    element.animateFrames(speed, from, to, fx, block);
    return fx;
}

void animateElements(HoScriptContext& context, HoScriptCommand& command, bool fx) {
    HoElementTargets targets = targetsArgument(context, command);
    // Without a target no closure is made, so the block parameter is run from here instead.
    if (targets.empty()) {
        command.runBlockParameter(context, 4, false);
        return;
    }
    const EValue* toValue = read(context, command, 2);
    const EValue* speedValue = read(context, command, 3);
    // A single element is always timed; a group is timed only when parameter 2 or 3 is a number.
    const bool timed = targets.element || (toValue && toValue->kind() == vtNumber) ||
                       (speedValue && speedValue->kind() == vtNumber);
    if (!timed) {
        // A group with only a speed runs the range of its scene file, counting nothing.
        const float speed = numberOr(read(context, command, 1), 1);
        // File values 5 and 20 become frames -50 and -200.
        const int from = targets.group->fileValues[0] * -10;
        const int to = targets.group->fileValues[1] * -10;
        targets.forEach([&](ESceneElement* element) { animateOne(context, command, *element, speed, from, to, fx); });
        return;
    }
    const float fromSeconds = numberOr(read(context, command, 1), 0);
    const int from = framesOf(fromSeconds);
    // Without an end the run stays on its start frame: 1.5 seconds alone gives from and to -150.
    const int to = framesOf(numberOr(toValue, fromSeconds));
    const float speed = numberOr(speedValue, 1);
    targets.forEach([&](ESceneElement* element) {
        // Activity is raised once per element, and only for a plain run that starts on a negative
        // frame.
        if (!animateOne(context, command, *element, speed, from, to, fx) && from < 0)
            raiseActivity(context);
    });
}

void afterAnimate(HoScriptContext& context, HoScriptCommand& command, bool fx) {
    if (ESceneElement* element = elementArgument(context, command, 0)) {
        // Its chain holds the game as long as it waits, counted by the element's tick.
        HoScriptClosure* closure = workBlock(context, command, 1, 0, fx);
        element->afterAnimatePending = true;
        element->afterAnimateFx = fx;
        // An element holds one such block: an older one still waiting is given back to its scene
        // before the new one takes its place.
        if (element->afterAnimateClosure && element->scene)
            element->scene->discardClosure(element->afterAnimateClosure);
        element->afterAnimateClosure = closure;
    }
    // Raised even when parameter 0 gives no element.
    if (!fx)
        raiseActivity(context);
}

float itemNumber(const EValueArray& array, int item) {
    return EValue::readNumber(arrayItem(&array, item));
}

// The point at t of the curve through the control points (x, y pairs), by repeated linear
// interpolation; scratch holds a copy that is worked on.
void curvePoint(const std::vector<float>& points, float t, std::vector<float>& scratch, float& x, float& y) {
    // Copying into the caller's scratch lets its memory be reused from point to point and keeps
    // the control points intact for the next t.
    scratch = points;
    // Each pass leaves one point fewer. For (0,0), (10,0), (10,10) at t 0.5 the first gives (5,0),
    // (10,5) and the second (7.5,2.5).
    for (size_t count = points.size() / 2; count > 1; --count)
        for (size_t j = 0; j + 1 < count; ++j) {
            // Going upward, point j + 1 still holds its value from the pass before when j uses it.
            scratch[2 * j] += (scratch[2 * j + 2] - scratch[2 * j]) * t;
            scratch[2 * j + 1] += (scratch[2 * j + 3] - scratch[2 * j + 1]) * t;
        }
    x = scratch[0];
    y = scratch[1];
}

void beizerAnimate(HoScriptContext& context, HoScriptCommand& command, bool fx) {
    const EValue* elementValue = read(context, command, 0);
    ESceneElement* element = elementValue ? elementValue->asElement() : nullptr;
    if (!element) {
        context.reportError("Prvi parametar mora biti element koji ce se animirat");
        return;
    }
    const EValue* arrayValue = read(context, command, 1);
    const EValueArray* array = arrayValue ? arrayValue->asArray() : nullptr;
    if (!array) {
        context.reportError("Drugi parametar mora biti niz sa x i y koordinatama!");
        return;
    }
    if (array->count() < 4 || array->count() % 2 != 0) {
        context.reportError("Drugi parametar mora biti niz najmanje duzine 4 tj. dvije tacke: [x,y,x,y]");
        return;
    }
    const EValue* durationValue = read(context, command, 2);
    const float duration = numberOr(durationValue, 0);
    if (!durationValue || durationValue->kind() != vtNumber || duration < 0.01f) {
        context.reportError("Treci parametar mora biti duzina animacije u sekundama, ne manji od 1 stotinke");
        return;
    }
    // Without a ceiling a huge duration would ask for hundreds of millions of keys.
    if (duration > kLongestBezierSeconds) {
        context.reportError("beizer_animate: the duration may not be above 10000 seconds");
        return;
    }
    context.scene()->touchElement(element);
    // Tracks are added through the element's own scene; an element without one gets neither tracks
    // nor block.
    HoScene* scene = element->scene;
    if (!scene)
        return;
    std::vector<float> points(array->count());
    for (int i = 0; i < array->count(); ++i)
        points[i] = itemNumber(*array, i);
    // For 2 seconds: 200 steps, 201 keys, on frames -200 to 0.
    const int steps = truncated(duration * 100);
    const float step = 1 / (duration * 100);
    const int first = truncated(duration * -100);
    ESceneElementProperty* xTrack = scene->addTrack(element, steps + 1, &element->x);
    ESceneElementProperty* yTrack = scene->addTrack(element, steps + 1, &element->y);
    std::vector<float> scratch;
    for (int i = 0; i <= steps; ++i) {
        // The run goes from frame 0 down to first, so the key at first gets t 1, the curve's end,
        // and the key at frame 0 its start. The last t is set to 0 outright because rounding in i
        // * step could miss it.
        const float t = i == steps ? 0 : 1 - i * step;
        float x = 0, y = 0;
        curvePoint(points, t, scratch, x, y);
        xTrack->addKey(first + i, x);
        yTrack->addKey(first + i, y);
    }
    element->animationLength = first + steps;
    HoScriptClosure* block = workBlock(context, command, 3, ESceneElement::runTicks(1, 0, 0, first), fx);
    element->animateFrames(1, 0, first, fx, block);
}

} // namespace

namespace HoAnimationCommands {

void cmdAnimate(HoScriptContext& context, HoScriptCommand& command) {
    animateElements(context, command, false);
}

void cmdAnimateFx(HoScriptContext& context, HoScriptCommand& command) {
    animateElements(context, command, true);
}

void cmdAfterAnimate(HoScriptContext& context, HoScriptCommand& command) {
    afterAnimate(context, command, false);
}

void cmdAfterAnimateFx(HoScriptContext& context, HoScriptCommand& command) {
    afterAnimate(context, command, true);
}

void cmdBeizerAnimate(HoScriptContext& context, HoScriptCommand& command) {
    beizerAnimate(context, command, false);
}

void cmdBeizerAnimateFx(HoScriptContext& context, HoScriptCommand& command) {
    beizerAnimate(context, command, true);
}

// Seconds are multiplied by 100 here, not -100: 0.5 binds the signal to frame 50. Both a signal
// and an element are needed, else nothing changes.
void cmdEvent(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* signalValue = read(context, command, 0);
    HoScriptSignal* signal = signalValue ? signalValue->asSignal() : nullptr;
    ESceneElement* element = elementArgument(context, command, 1);
    if (!signal || !element)
        return;
    // No number (default -0.01 s) unbinds, as a negative frame does.
    element->setFrameEvent(signal, roundedInt(numberOr(read(context, command, 2), -0.01f) * 100));
}

} // namespace HoAnimationCommands
