#include "Game/Commands/Elements/HoLinkCommands.h"

#include "Core/App/HoTrig.h"
#include "Game/Commands/Elements/HoElementCommands.h"
#include "Game/Commands/HoCommandArguments.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

#include <vector>

using namespace HoCommandArguments;

namespace {

float get(const EValue& cell) {
    return EValue::readNumber(&cell);
}

float ratio(float a, float b) {
    return b == 0 ? 0 : a / b;
}

// The element's placement brought up to date: its ancestors from the outermost inward, then
// the element itself, each advancing its per-step work once and placing itself under its
// parent. A parent cycle ends the walk.
void tickWithAncestors(ESceneElement* element) {
    std::vector<ESceneElement*> chain;
    const size_t limit = element->scene ? size_t(element->scene->elements().count()) + 1 : 1 << 16;
    for (ESceneElement* e = element; e && chain.size() < limit; e = e->parent.get())
        chain.push_back(e);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->tick();
        (*it)->updateTransform();
    }
}

// The new local position and angle become the forced ones where the element has them forced.
void keepForced(ESceneElement& element) {
    if (element.forcedPosition) {
        element.forcedX = get(element.x);
        element.forcedY = get(element.y);
    }
    if (element.forcedAngle)
        element.forcedAngleValue = get(element.angle);
}

} // namespace

namespace HoLinkCommands {

void cmdLinkElement(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* child = elementArgument(context, command, 0);
    ESceneElement* parent = elementArgument(context, command, 1);
    if (!child || !parent || child == parent || child->parent == parent)
        return;
    if (HoElementCommands::isSelfOrDescendant(parent, child)) {
        context.reportError(std::string("link_element: ") + (child->name ? child->name : "") +
                            " cannot be its own ancestor");
        return;
    }
    tickWithAncestors(parent);
    tickWithAncestors(child);
    const HoTransform& p = parent->transform;
    const HoTransform& c = child->transform;
    // The offset from the parent (its frame has the y axis pointing up) turned back by the
    // parent's angle: D·(cos φ, sin φ) with φ = atan2(a, b) − angle, through the same tables
    // the placement turns it forward with, so the element lands where it was.
    const float a = get(p.y) - get(c.y);
    const float b = get(c.x) - get(p.x);
    const float sine = tableSin(get(p.angle)), cosine = tableCos(get(p.angle));
    child->x.setNumber(ratio(cosine * b + sine * a, get(p.scaleX)));
    child->y.setNumber(ratio(cosine * a - sine * b, get(p.scaleY)));
    child->sx.setNumber(ratio(get(c.scaleX), get(p.scaleX)));
    child->sy.setNumber(ratio(get(c.scaleY), get(p.scaleY)));
    // From the absolute angle (the local one for a root), so a child that had a turned parent
    // keeps its look too.
    child->angle.setNumber(get(c.angle) - get(p.angle));
    HoElementCommands::setParent(*child, parent);
    keepForced(*child);
    if (child->inherit[kInheritZ]) {
        const float parentZ = parent->forcedZ ? parent->forcedZValue : get(parent->z);
        if (child->forcedZ)
            child->forcedZValue = parentZ - child->forcedZValue;
        else
            child->z.setNumber(parentZ - get(child->z));
    }
}

void cmdUnlinkElement(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    if (!element || !element->parent)
        return;
    const HoTransform& t = element->transform;
    element->x.setNumber(get(t.x));
    element->y.setNumber(get(t.y));
    element->sx.setNumber(get(t.scaleX));
    element->sy.setNumber(get(t.scaleY));
    element->angle.setNumber(get(t.angle));
    HoElementCommands::setParent(*element, nullptr);
    keepForced(*element);
    if (element->inherit[kInheritZ]) {
        if (element->forcedZ)
            element->forcedZValue = element->absoluteZ;
        else
            element->z.setNumber(element->absoluteZ);
    }
}

} // namespace HoLinkCommands
