/*
 * Script commands that change how elements are shown, placed and coloured. Position, depth, angle
 * and colour are pinned by writing a forced value and its flag beside the element's own value,
 * which stays untouched, and then marking the element dirty. Fades and toggles go through two
 * shared helpers that make a closure for each element and hand it to setVisible, raising activity
 * unless the transition is quiet. Reparenting goes through setParent, which also has the scene
 * reorder its element tree; the script command checks for a cycle first.
 */
#include "Game/Commands/Elements/HoElementCommands.h"

#include "Game/Commands/HoCommandArguments.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/ETextInput.h"
#include "SceneObjects/Scene/HoScene.h"

#include <string>

using namespace HoCommandArguments;

namespace {

// Showing also sets alpha back to 1, so an element whose alpha had dropped to 0 does not stay
// transparent. Hiding leaves alpha as it is.
void setShown(ESceneElement* element, bool shown) {
    element->visible = shown;
    if (shown)
        element->alpha.setNumber(1);
}

void showOrHide(HoScriptContext& context, HoScriptCommand& command, bool shown) {
    HoElementTargets targets = targetsArgument(context, command);
    if (targets.empty())
        return;
    // Reached only with at least one target, so a command that finds nothing does not mark a
    // change.
    markChanged(context);
    targets.forEach([shown](ESceneElement* element) { setShown(element, shown); });
    // Only an element named alone turns its text field on or off, not a group's members.
    if (ETextInput* field = targets.element ? targets.element->textInput.get() : nullptr) {
        field->enabled = shown;
        if (shown)
            field->focus();
        else
            field->focused = false;
    }
}

// Parameter position as a colour channel: number / 255, or current when it holds no number or -1.
float channel(HoScriptContext& context, const HoScriptCommand& command, int position, const EValue& current) {
    // For example 51 gives 0.2 and 255 gives 1. Values are not clamped, so 510 gives 2.
    const EValue* value = read(context, command, position);
    // The callers pass the element's own r, g, b or a as current, so -1 pins that own value and
    // not one forced by an earlier command.
    if (!value || value->kind() != vtNumber || value->number() == -1)
        return current.number();
    return value->number() / 255;
}

void forceColour(HoScriptContext& context, HoScriptCommand& command, bool withAlpha) {
    HoElementTargets targets = targetsArgument(context, command);
    if (targets.empty())
        return;
    markChanged(context);
    targets.forEach([&](ESceneElement* element) {
        element->forcedRgb = true;
        element->forcedR = channel(context, command, 1, element->r);
        element->forcedG = channel(context, command, 2, element->g);
        element->forcedB = channel(context, command, 3, element->b);
        // The rgb form leaves forcedRgba and forcedA alone, so an alpha pinned earlier by rgba
        // stays in force.
        if (withAlpha) {
            element->forcedRgba = true;
            element->forcedA = channel(context, command, 4, element->a);
        }
        element->markDirty();
    });
}

// One transition per element, each with a closure of its own made from block parameter 2.
void fadeElements(HoScriptContext& context, HoScriptCommand& command, bool shown, bool fx) {
    const int ticks = ticksOf(read(context, command, 1));
    HoElementTargets targets = targetsArgument(context, command);
    if (targets.empty()) {
        // With nothing to fade no transition will ever end, so the block is run from here;
        // otherwise script steps waiting in it would be skipped.
        command.runBlockParameter(context, 2, false);
        return;
    }
    targets.forEach([&](ESceneElement* element) {
        // A fresh copy of fx for each element: workBlock receives it and may change it, and the
        // outcome for one member must not carry over to the next.
        bool quiet = fx;
        HoScriptClosure* block = workBlock(context, command, 2, element->fadeTicks(ticks), quiet);
        element->setVisible(shown, ticks, quiet, block);
        if (!quiet)
            raiseActivity(context);
    });
}

void toggleElements(HoScriptContext& context, HoScriptCommand& command, bool fx) {
    const int ticks = ticksOf(read(context, command, 1));
    HoElementTargets targets = targetsArgument(context, command);
    // Without a target the tick is busy all the same; a fade let go as a loop holds nothing.
    bool holds = targets.empty() && !fx;
    targets.forEach([&](ESceneElement* element) {
        bool quiet = fx;
        HoScriptClosure* block = workBlock(context, command, 2, element->fadeTicks(ticks), quiet);
        // Each member flips its own state, so in a mixed group the visible ones fade out while the
        // hidden ones fade in.
        element->setVisible(!element->visible, ticks, quiet, block);
        // One transition that is not quiet is enough; activity is then raised once after the loop,
        // whatever the number of members.
        holds = holds || !quiet;
    });
    if (holds)
        raiseActivity(context);
}

} // namespace

namespace HoElementCommands {

// A parent cycle ends the walk after as many steps as the scene has elements.
bool isSelfOrDescendant(const ESceneElement* candidate, const ESceneElement* element) {
    // The step limit is what stops a cycle: in a scene of 2 elements that are each other's parent,
    // the walk gives up after 3 steps. An element without a scene gets 65536 steps. A null
    // candidate returns false at once.
    int steps = element->scene ? element->scene->elements().count() + 1 : 1 << 16;
    for (; candidate && steps > 0; candidate = candidate->parent.get(), --steps)
        if (candidate == element)
            return true;
    return false;
}

// Makes no cycle check of its own, so callers must rule one out with isSelfOrDescendant first. The
// new parent is stored before the reorder, which has to work from the changed tree.
void setParent(ESceneElement& element, ESceneElement* parent) {
    element.parent = parent;
    element.markDirty();
    if (element.scene)
        element.scene->reorderElementTree(&element);
}

void cmdIsVisible(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    // A missing element counts as not visible and stores 0.
    if (EValue* target = read(context, command, 1))
        target->setNumber(element && element->visible ? 1 : 0);
}

void cmdShow(HoScriptContext& context, HoScriptCommand& command) {
    showOrHide(context, command, true);
}

void cmdHide(HoScriptContext& context, HoScriptCommand& command) {
    showOrHide(context, command, false);
}

void cmdMove(HoScriptContext& context, HoScriptCommand& command) {
    // Missing coordinates become 0, so a move without numbers pins the targets at 0, 0. All
    // members of a group get the same point, not an offset.
    const float x = numberOr(read(context, command, 1), 0);
    const float y = numberOr(read(context, command, 2), 0);
    targetsArgument(context, command).forEach([x, y](ESceneElement* element) {
        element->forcedPosition = true;
        element->forcedX = x;
        element->forcedY = y;
        element->markDirty();
    });
}

void cmdSetZ(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    if (!element)
        return;
    element->forcedZ = true;
    // The depth goes to one element, looked up with elementArgument; a missing number pins it at
    // 0.
    element->forcedZValue = numberOr(read(context, command, 1), 0);
    element->markDirty();
}

void cmdRgb(HoScriptContext& context, HoScriptCommand& command) {
    forceColour(context, command, false);
}

void cmdRgba(HoScriptContext& context, HoScriptCommand& command) {
    forceColour(context, command, true);
}

void cmdRotate(HoScriptContext& context, HoScriptCommand& command) {
    const float angle = numberOr(read(context, command, 1), 0);
    targetsArgument(context, command).forEach([angle](ESceneElement* element) {
        element->forcedAngle = true;
        element->forcedAngleValue = angle;
        element->markDirty();
    });
}

void cmdBlend(HoScriptContext& context, HoScriptCommand& command) {
    // A missing factor means 1, unlike the move and rotate commands, which fall back to 0.
    const float factor = numberOr(read(context, command, 1), 1);
    targetsArgument(context, command).forEach([factor](ESceneElement* element) {
        element->customAlpha = factor;
        element->markDirty();
    });
}

void cmdSetParent(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    if (!element)
        return;
    ESceneElement* parent = elementArgument(context, command, 1);
    // Walks up from the new parent. If B hangs under A, making B the parent of A meets A on the
    // way and is refused. A null parent passes the test and detaches the element.
    if (isSelfOrDescendant(parent, element)) {
        context.reportError(std::string("set_parent: ") + (element->name ? element->name : "") +
                            " cannot be its own ancestor");
        return;
    }
    setParent(*element, parent);
}

void cmdSetTooltip(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    if (!element)
        return;
    const EValue* value = read(context, command, 1);
    const char* text = value ? value->text() : nullptr;
    // A missing or non-text parameter clears the tooltip; the null check keeps a null pointer out
    // of the assignment.
    element->tooltip = text ? text : "";
}

// In this and the next three commands the first flag is the visibility to reach and the second
// selects the fx form.
void cmdFadein(HoScriptContext& context, HoScriptCommand& command) {
    fadeElements(context, command, true, false);
}

void cmdFadeinFx(HoScriptContext& context, HoScriptCommand& command) {
    fadeElements(context, command, true, true);
}

void cmdFadeout(HoScriptContext& context, HoScriptCommand& command) {
    fadeElements(context, command, false, false);
}

void cmdFadeoutFx(HoScriptContext& context, HoScriptCommand& command) {
    fadeElements(context, command, false, true);
}

// No visibility is passed, since toggleElements takes it from each element's current state.
void cmdInvert(HoScriptContext& context, HoScriptCommand& command) {
    toggleElements(context, command, false);
}

void cmdInvertFx(HoScriptContext& context, HoScriptCommand& command) {
    toggleElements(context, command, true);
}

} // namespace HoElementCommands
