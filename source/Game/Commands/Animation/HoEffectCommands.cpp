/*
 * Starts and stops effects on scene elements from script commands. A typical start command reads
 * its numbers, finds its element or group, makes one effect per element and passes it to
 * HoEffect::attach with the position where its callbacks begin; the wobble and shine commands
 * append to the element's list directly. The stop commands search those effects lists, either by
 * id over the scene or on one element. Positions count the command's parameters from 0, so they
 * must agree with the order in which a script writes them.
 */
#include "Game/Commands/Animation/HoEffectCommands.h"

#include "Game/Commands/HoCommandArguments.h"
#include "SceneObjects/Effects/Breakup/HoEffectBlackHole.h"
#include "SceneObjects/Effects/Breakup/HoEffectExplode.h"
#include "SceneObjects/Effects/Breakup/HoEffectSand.h"
#include "SceneObjects/Effects/Drawn/HoEffectBrushCpu.h"
#include "SceneObjects/Effects/Drawn/HoEffectChangePage.h"
#include "SceneObjects/Effects/Drawn/HoEffectGhost.h"
#include "SceneObjects/Effects/Drawn/HoEffectGradient.h"
#include "SceneObjects/Effects/Drawn/HoEffectShine.h"
#include "SceneObjects/Effects/Drawn/HoEffectStretch.h"
#include "SceneObjects/Effects/Rope/HoEffectRope.h"
#include "SceneObjects/Effects/Transform/HoEffectMove.h"
#include "SceneObjects/Effects/Transform/HoEffectRotate.h"
#include "SceneObjects/Effects/Transform/HoEffectRotateAround.h"
#include "SceneObjects/Effects/Transform/HoEffectRotateTo.h"
#include "SceneObjects/Effects/Transform/HoEffectWobble.h"
#include "SceneObjects/Effects/Transform/HoEffectWobbleOnce.h"
#include "SceneObjects/Effects/Values/HoEffectHover.h"
#include "SceneObjects/Effects/Values/HoEffectTick.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoRenderable.h"
#include "SceneObjects/Scene/HoScene.h"

#include <algorithm>
#include <climits>
#include <functional>

using namespace HoCommandArguments;

namespace {

// A parameter that is absent or not a number gives the fallback, so callers need no null checks.
float number(HoScriptContext& context, const HoScriptCommand& command, int position, float fallback = 0) {
    return numberOr(read(context, command, position), fallback);
}

// Every target of parameter 0 (one element, or each member of a group) gets the effect make
// returns, its callbacks read from position k on.
void attachEach(HoScriptContext& context, HoScriptCommand& command, int k,
                const std::function<HoEffect*(ESceneElement*)>& make) {
    // make runs once for each target because an effect is bound to its element; numbers captured
    // by it are shared by the whole group.
    targetsArgument(context, command).forEach(
        [&](ESceneElement* element) { HoEffect::attach(make(element), k, context, command); });
}

// One element in parameter 0 (marked touched) gets the effect make returns (null: none).
void attachOne(HoScriptContext& context, HoScriptCommand& command, int k,
               const std::function<HoEffect*(ESceneElement*)>& make) {
    if (ESceneElement* element = elementArgument(context, command, 0))
        HoEffect::attach(make(element), k, context, command);
}

bool hasTexture(const ESceneElement& element) {
    return element.renderable && element.renderable->getTexture();
}

// The first effect with the id among the elements of the command's scene, in list order.
HoEffect* findEffect(HoScriptContext& context, const HoScriptCommand& command) {
    const EValue* idValue = read(context, command, 0);
    HoScene* scene = context.scene()->scriptScene();
    if (!idValue || idValue->kind() != vtNumber || !scene)
        return nullptr;
    // Ids are never negative; a number outside them (or NaN) finds nothing.
    const double raw = idValue->number();
    // NaN fails both comparisons and is caught by the negation. A value such as -0.5 passes and
    // becomes id 0; the upper bound is 2 to the power 32, from which on the cast would be
    // undefined.
    if (!(raw > -1 && raw < 4294967296.0))
        return nullptr;
    const uint32_t id = static_cast<uint32_t>(raw);
    const auto& elements = scene->elements();
    for (int i = 0; i < elements.count(); ++i) {
        // Both the element and the entries of its effects list can be null and are skipped.
        ESceneElement* element = elements[i].get();
        for (int j = 0; element && j < element->effects.count(); ++j)
            if (HoEffect* effect = element->effects.at(j); effect && effect->id == id)
                return effect;
    }
    return nullptr;
}

void startHover(HoScriptContext& context, HoScriptCommand& command, bool hoverIn, bool fx) {
    ESceneElement* element = elementArgument(context, command, 0);
    if (!element) {
        context.reportError("ERROR: First parameter is not element");
        return;
    }
    const float time = number(context, command, 1);
    // Without parameter 2 a hover in aims at 1 and a hover out at 0.
    const float target = number(context, command, 2, hoverIn ? 1 : 0);
    HoEffect::attach(new HoEffectHover(element, hoverIn, !fx, target, time), 3, context, command);
}

void startGhost(HoScriptContext& context, HoScriptCommand& command, bool ghostIn, bool fx) {
    // A group's members are not marked touched here.
    ESceneElement* element = elementArgument(context, command, 0);
    // The group is looked for only when parameter 0 is no element, so at most one of the two is
    // set.
    const EValue* first = read(context, command, 0);
    ESceneGroup* group = !element && first ? first->asGroup() : nullptr;
    if (!element && !group) {
        context.reportError("ERROR: First parameter is not element or group");
        return;
    }
    const float time = number(context, command, 1);
    const auto start = [&](ESceneElement* target) {
        // Particles and video are shown or hidden through setVisible over the same time instead of
        // by a ghost effect; no effect is attached, so parameter 2 is not read for them.
        if (target->hasParticles || target->video) {
            // The step count is unsigned: without the limit a value above INT32_MAX could turn
            // negative in the cast.
            const int32_t ticks = int32_t(std::min<uint32_t>(effectSteps(time), INT32_MAX));
            target->setVisible(ghostIn, ticks, true, nullptr);
            return;
        }
        HoEffectGhost* ghost = HoEffectGhost::create(target, ghostIn ? HoEffectGhost::kAppear : HoEffectGhost::kVanish,
                                                     time, !fx);
        // The return below leaves the lambda only: in a group the error is told for this member
        // and the others still start.
        if (!ghost) {
            context.reportError(ghostIn ? "ERROR: effect_ghostin it is not created, make sure that element or "
                                          "elements having an image"
                                        : "ERROR: effect_ghostout it is not created, make sure that element or "
                                          "elements having an image");
            return;
        }
        HoEffect::attach(ghost, 2, context, command);
    };
    HoElementTargets targets;
    targets.element = element;
    targets.group = group;
    targets.forEach(start);
}

bool hasGraphic(const ESceneElement* element) {
    return element && element->renderable && element->renderable->getGraphic();
}

} // namespace

namespace HoEffectCommands {

void cmdEffectMove(HoScriptContext& context, HoScriptCommand& command) {
    // Read once, ahead of the targets, so each member of a group moves with the same numbers.
    const float x = number(context, command, 1), y = number(context, command, 2);
    const float bend = number(context, command, 3), time = number(context, command, 4);
    attachEach(context, command, 5,
               [&](ESceneElement* element) { return new HoEffectMove(bend, element, x, y, time); });
}

// The callbacks sit where the parser put the first block, at the first "b" of the signature,
// whatever the values before them resolve to.
void cmdEffectRotate(HoScriptContext& context, HoScriptCommand& command) {
    const float angle = number(context, command, 1), time = number(context, command, 2);
    attachEach(context, command, 3, [&](ESceneElement* element) { return new HoEffectRotate(element, angle, time); });
}

void cmdEffectRotateTo(HoScriptContext& context, HoScriptCommand& command) {
    const float angle = number(context, command, 1), time = number(context, command, 3);
    // The direction stands before the time in the parameters, and only a number above 0 means
    // decreasing.
    const bool decreasing = number(context, command, 2) > 0;
    attachEach(context, command, 4,
               [&](ESceneElement* element) { return new HoEffectRotateTo(element, angle, decreasing, time); });
}

void cmdEffectRotateAround(HoScriptContext& context, HoScriptCommand& command) {
    const float x = number(context, command, 1), y = number(context, command, 2);
    const float angle = number(context, command, 3), own = number(context, command, 4);
    const float time = number(context, command, 5);
    attachEach(context, command, 6, [&](ESceneElement* element) {
        return new HoEffectRotateAround(x, y, element, angle, own, time);
    });
}

void cmdEffectTick(HoScriptContext& context, HoScriptCommand& command) {
    // The cell may be another scene's ("$hall:count"): the effect holds it weakly.
    const EValuePosition cell = context.resolveCell(command.parameter(0), kResolveWrite);
    // The effect goes to the command's own scene even when the cell belongs to another.
    HoScene* scene = context.scene()->scriptScene();
    // The effect lives in the scene's first element; a scene without elements runs none.
    if (!cell || !scene || scene->elements().count() == 0 || !scene->elements()[0])
        return;
    HoEffect::attach(new HoEffectTick(scene->elements()[0].get(), cell, number(context, command, 1),
                                      number(context, command, 2)),
                     3, context, command);
}

void cmdEffectWobble(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    if (!element)
        return;
    float step = number(context, command, 1);
    float range = 7;
    // With step 0 or none the range parameter is not read at all: (0, 12) gives step 0.2 and range
    // 7, while (0.5, 12) gives 0.5 and 12, and (0.5, 0) gives 0.5 and 7.
    if (step == 0)
        step = 0.2f;
    else if (const float given = number(context, command, 2); given != 0)
        range = given;
    element->effects.append(new HoEffectWobble(element, step, range));
}

void cmdEffectWobbleOnce(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    // An element that is already wobbling keeps its running effect, and the new numbers are
    // dropped.
    if (!element || HoEffectWobbleOnce::isWobbling(element))
        return;
    auto* wobble = new HoEffectWobbleOnce(element);
    wobble->amplitudeX = number(context, command, 1, -0.2f);
    wobble->amplitudeY = number(context, command, 2, -0.2f);
    wobble->phaseStep = number(context, command, 3, 10);
    wobble->factor = number(context, command, 4, 1);
    wobble->damping = number(context, command, 5, 0.97f);
    wobble->easing = number(context, command, 6, 5);
    // The element's present sx and sy are taken first as the fallbacks for parameters 7 and 8, so
    // a script can leave those out and start from the element as it is.
    wobble->baseSx = numberOr(&element->sx, 0);
    wobble->baseSy = numberOr(&element->sy, 0);
    wobble->baseSx = number(context, command, 7, wobble->baseSx);
    wobble->baseSy = number(context, command, 8, wobble->baseSy);
    element->effects.append(wobble);
}

void cmdEffectShine(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    if (!element)
        return;
    const EValue* keepValue = read(context, command, 1);
    // Keep is the default: only a number other than 1 turns it off, so 0 gives false, while 1, a
    // missing value or a text gives true.
    const bool keep = !(keepValue && keepValue->kind() == vtNumber && keepValue->number() != 1);
    const float speed = number(context, command, 2, 0.25f);
    float alphaAmplitude = number(context, command, 3, 0.5f);
    float sizeAmplitude = number(context, command, 4, 0);
    // An alpha amplitude of 0 selects the defaults for both amplitudes, so (0, 3) gives 0.5 and 0,
    // and a size given with it is dropped.
    if (alphaAmplitude == 0) {
        alphaAmplitude = 0.5f;
        sizeAmplitude = 0;
    }
    // A second shine replaces the first, which goes without its callback.
    for (int i = element->effects.count(); i-- > 0;)
        if (HoEffect* effect = element->effects.at(i); effect && effect->kind == kEffectShine)
            element->effects.remove(effect);
    // Speed 0 adds nothing, which makes the command a way to take a running shine off the element.
    if (speed != 0)
        element->effects.append(new HoEffectShine(speed, element, keep, alphaAmplitude, sizeAmplitude));
}

void cmdEffectBlackhole(HoScriptContext& context, HoScriptCommand& command) {
    const float x = number(context, command, 1), y = number(context, command, 2);
    const float time = number(context, command, 3);
    attachEach(context, command, 4,
               [&](ESceneElement* element) { return new HoEffectBlackHole(element, x, y, time); });
}

void cmdEffectStretch(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* first = elementArgument(context, command, 1);
    ESceneElement* second = elementArgument(context, command, 2);
    attachOne(context, command, 3, [&](ESceneElement* element) -> HoEffect* {
        // Without a texture or either of the two other elements no effect is made, and nothing is
        // reported.
        if (!hasTexture(*element) || !first || !second)
            return nullptr;
        return new HoEffectStretch(element, first, second);
    });
}

void cmdEffectRope(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* length = read(context, command, 1);
    const EValue* points = read(context, command, 2);
    const EValue* joints = read(context, command, 3);
    attachOne(context, command, 4, [&](ESceneElement* element) -> HoEffect* {
        // A missing length counts as 0 and ends here, so length is not null where it is read
        // further down.
        if (numberOr(length, 0) < 1)
            return nullptr;
        int count = 3;
        // No number means 3 points, a number below 3 means no rope, and fractions are cut: 5.9
        // gives 5.
        if (points && points->kind() == vtNumber) {
            if (points->number() < 3)
                return nullptr;
            count = truncated(points->number());
        }
        // Joints are on unless the parameter is the number 0.
        const bool withJoints = !(joints && joints->kind() == vtNumber && joints->number() == 0);
        return new HoEffectRope(length->number(), element, count, withJoints);
    });
}

void cmdEffectSand(HoScriptContext& context, HoScriptCommand& command) {
    const float time = number(context, command, 1);
    // Counts are cut to whole numbers, so 8.9 gives 8; a missing one gives 0.
    const int columns = truncated(number(context, command, 2));
    const int rows = truncated(number(context, command, 3));
    attachEach(context, command, 4,
               [&](ESceneElement* element) { return new HoEffectSand(element, columns, rows, time); });
}

void cmdEffectExplode(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementIn(context, command, 0);
    // A hidden element, or one without texture or graphic, is left alone without a report.
    if (!element || !element->visible || !hasTexture(*element) || !element->renderable->getGraphic())
        return;
    HoEffect::attach(HoEffectExplode::create(element, read(context, command, 1), read(context, command, 2)), 3,
                     context, command);
}

void cmdEffectChangepage(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    ESceneElement* front = elementArgument(context, command, 1);
    ESceneElement* back = elementArgument(context, command, 2);
    // The front and back elements must have a graphic because their renderables are handed to the
    // effect; the element in parameter 0 only has to exist.
    if (!element || !hasGraphic(front) || !hasGraphic(back))
        return;
    const float direction = number(context, command, 3);
    HoEffect::attach(new HoEffectChangePage(element, front->renderable, back->renderable, direction != 0 ? 1 : 0), 4,
                     context, command);
}

void cmdEffectGradient(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementIn(context, command, 0);
    if (!element)
        return;
    float colors[2][4];
    // Each colour takes four parameters: 1 to 4, then 5 to 8, which puts the callbacks at 9. The
    // third channel of the second colour is 1 + 1 * 4 + 2 = 7.
    for (int c = 0; c < 2; ++c) {
        // The first three run from 0 to 255 and are divided down to 0 to 1, so 51 gives 0.2;
        // missing ones count as 255.
        for (int channel = 0; channel < 3; ++channel)
            colors[c][channel] = number(context, command, 1 + c * 4 + channel, 255) / 255;
        // The fourth value is used undivided, with 1 when absent.
        colors[c][3] = number(context, command, 4 + c * 4, 1);
    }
    HoEffect::attach(new HoEffectGradient(element, colors[0], colors[1]), 9, context, command);
}

void cmdEffectBrush(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    ESceneElement* brush = elementArgument(context, command, 1);
    if (!element || !brush)
        return;
    HoEffectBrushCpu* effect = HoEffectBrushCpu::create(element, brush);
    if (!effect) {
        context.reportError("effect_brush don't created");
        return;
    }
    HoEffect::attach(effect, 2, context, command);
}

void cmdEffectFinish(HoScriptContext& context, HoScriptCommand& command) {
    // Only marks the effect; it stays in its element's list here, unlike with the remove command.
    if (HoEffect* effect = findEffect(context, command))
        effect->finished = true;
}

void cmdEffectRemove(HoScriptContext& context, HoScriptCommand& command) {
    // The search gives just the effect, so its own element pointer leads to the list it must
    // leave.
    if (HoEffect* effect = findEffect(context, command))
        effect->element->effects.remove(effect);
}

void cmdEffectFinishOnElement(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementIn(context, command, 0);
    // The null test sits in the loop condition, so without an element the loop is not entered.
    // Effects are only marked here, not removed, so counting upward skips none.
    for (int i = 0; element && i < element->effects.count(); ++i)
        if (HoEffect* effect = element->effects.at(i))
            effect->finished = true;
}

void cmdEffectHoverin(HoScriptContext& context, HoScriptCommand& command) {
    startHover(context, command, true, false);
}

void cmdEffectHoverout(HoScriptContext& context, HoScriptCommand& command) {
    startHover(context, command, false, false);
}

void cmdEffectHoverinFx(HoScriptContext& context, HoScriptCommand& command) {
    startHover(context, command, true, true);
}

void cmdEffectHoveroutFx(HoScriptContext& context, HoScriptCommand& command) {
    startHover(context, command, false, true);
}

void cmdEffectGhostin(HoScriptContext& context, HoScriptCommand& command) {
    startGhost(context, command, true, false);
}

void cmdEffectGhostout(HoScriptContext& context, HoScriptCommand& command) {
    startGhost(context, command, false, false);
}

void cmdEffectGhostinFx(HoScriptContext& context, HoScriptCommand& command) {
    startGhost(context, command, true, true);
}

void cmdEffectGhostoutFx(HoScriptContext& context, HoScriptCommand& command) {
    startGhost(context, command, false, true);
}

} // namespace HoEffectCommands
