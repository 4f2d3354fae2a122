/*
 * Picks which of two script blocks a command runs, from a test on its parameters. The kind tests
 * share one path: check the then-block, read the value, apply the test, then hand the answer to
 * choose. The type, point and overlap commands check their own parameters first and end in choose
 * too, while the parent test runs its blocks itself because it also stores a result. Overlap is
 * worked out on turned quads built from the elements' placement, with a cheap distance check ahead
 * of the exact ones.
 */
#include "Game/Commands/Flow/HoTestCommands.h"

#include "Core/App/HoTrig.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Game/Commands/Values/HoGeometryCommands.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <cmath>

using namespace HoCommandArguments;

namespace {

constexpr float kRadiansPerDegree = 3.14159265358979f / 180;

bool holdsBlock(HoScriptContext& context, const HoScriptCommand& command, int position) {
    const EValue* value = read(context, command, position);
    return value && value->asBlock();
}

// Runs the then-block at position, or the else-block two places after it.
void choose(HoScriptContext& context, HoScriptCommand& command, int thenPosition, bool holds) {
    command.runBlockParameter(context, holds ? thenPosition : thenPosition + 2, false);
}

// The kind tests: "value, then, separator, else".
template <class Test>
void kindTest(HoScriptContext& context, HoScriptCommand& command, Test test) {
    // Without a then-block the command ends here, so an else-block alone does not run even when
    // the test fails.
    if (!holdsBlock(context, command, 1))
        return;
    const EValue* value = read(context, command, 0);
    // A value that resolves to nothing counts as a failed test and takes the else-block at
    // position 3.
    choose(context, command, 1, value && test(*value));
}

// A cell can have the right kind and still hold a null pointer; that counts as not being one.
bool nonNull(const EValue& value, EValueKind kind) {
    return value.kind() == kind && value.pointer();
}

// An element's quad from its placement: corners 0..3 as x, y pairs.
struct Quad {
    float x[4], y[4];
    float width, height, angle;
};

// The pivot is a fraction of the size and lands on x, y. At angle 0, a 100 by 50 element at (200,
// 100) with pivot 0.5, 0.5 gets corner 0 at (150, 75) and corner 2 at (250, 125). Corners run
// round the outline, which edgesCross and halfDiagonal rely on.
Quad quadOf(const ESceneElement& element) {
    const HoTransform& t = element.transform;
    Quad q;
    q.width = EValue::readNumber(&t.width);
    q.height = EValue::readNumber(&t.height);
    q.angle = EValue::readNumber(&t.angle);
    const float ax = EValue::readNumber(&t.pivotX), ay = EValue::readNumber(&t.pivotY);
    const float X = EValue::readNumber(&t.x), Y = EValue::readNumber(&t.y);
    const float s = tableSin(q.angle), c = tableCos(q.angle);
    const float w = q.width, h = q.height;
    q.x[0] = X - c * w * ax - s * h * ay;
    q.y[0] = Y - c * h * ay + s * w * ax;
    q.x[1] = q.x[0] + c * w;
    q.y[1] = q.y[0] - s * w;
    q.x[3] = q.x[0] + s * h;
    q.y[3] = q.y[0] + c * h;
    q.x[2] = q.x[1] + s * h;
    q.y[2] = q.y[1] + c * h;
    return q;
}

// A corner of other lies in quad, found in quad's own frame.
bool cornerInside(const Quad& quad, const Quad& other) {
    for (int i = 0; i < 4; ++i) {
        const float dx = other.x[i] - quad.x[0], dy = other.y[i] - quad.y[0];
        // Edge 0 to 1 points along minus angle, so adding the angle lays it on the x axis. With
        // angle 90 and width 100, corner 1 is at offset (0, -100): -90 + 90 gives 0, so lx is 100
        // and ly is 0.
        const float turned = std::atan2(dy, dx) + quad.angle * kRadiansPerDegree;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const float lx = distance * std::cos(turned), ly = distance * std::sin(turned);
        // The bounds are inclusive, so a corner on the outline counts as inside.
        if (lx >= 0 && lx <= quad.width && ly >= 0 && ly <= quad.height)
            return true;
    }
    return false;
}

bool edgesCross(const Quad& a, const Quad& b) {
    // Tries all 16 edge pairs; the % 4 closes each outline from corner 3 back to 0. This catches
    // quads that cross like a plus sign, with no corner inside either.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const float first[4] = {a.x[i], a.y[i], a.x[(i + 1) % 4], a.y[(i + 1) % 4]};
            const float second[4] = {b.x[j], b.y[j], b.x[(j + 1) % 4], b.y[(j + 1) % 4]};
            // The crossing point is required by the call but not used.
            float x = 0, y = 0;
            if (HoGeometryCommands::segmentsIntersect(first, second, x, y))
                return true;
        }
    return false;
}

// Radius of the circle round the quad's centre that holds all its corners: 25 for 30 by 40.
float halfDiagonal(const Quad& q) {
    return std::hypot(q.x[2] - q.x[0], q.y[2] - q.y[0]) / 2;
}

bool collide(const ESceneElement& first, const ESceneElement& second) {
    const Quad a = quadOf(first), b = quadOf(second);
    // The midpoint of opposite corners 0 and 2 is the centre, wherever the pivot lies.
    const float apart = std::hypot((a.x[0] + a.x[2]) / 2 - (b.x[0] + b.x[2]) / 2,
                                   (a.y[0] + a.y[2]) / 2 - (b.y[0] + b.y[2]) / 2);
    // Circles further apart than their radii cannot touch. Equality goes on to the exact tests,
    // since touching counts as a collision.
    if (halfDiagonal(a) + halfDiagonal(b) < apart)
        return false;
    // Both ways: A lying wholly inside B has no corner of B inside it and no crossing edges.
    return cornerInside(a, b) || cornerInside(b, a) || edgesCross(a, b);
}

} // namespace

namespace HoTestCommands {

void cmdIfTask(HoScriptContext& context, HoScriptCommand& command) {
    kindTest(context, command, [](const EValue& v) { return nonNull(v, vtTask); });
}

void cmdIfElement(HoScriptContext& context, HoScriptCommand& command) {
    kindTest(context, command, [](const EValue& v) { return nonNull(v, vtElement); });
}

// Linked means the element has a parent; a value that is no element takes the else-block.
void cmdIfLinked(HoScriptContext& context, HoScriptCommand& command) {
    kindTest(context, command, [](const EValue& v) { return v.asElement() && v.asElement()->parent; });
}

void cmdIfSound(HoScriptContext& context, HoScriptCommand& command) {
    kindTest(context, command, [](const EValue& v) { return nonNull(v, vtSound); });
}

void cmdIfScene(HoScriptContext& context, HoScriptCommand& command) {
    kindTest(context, command, [](const EValue& v) { return nonNull(v, vtScene); });
}

void cmdIfFunction(HoScriptContext& context, HoScriptCommand& command) {
    kindTest(context, command, [](const EValue& v) { return nonNull(v, vtFunction); });
}

void cmdIfArray(HoScriptContext& context, HoScriptCommand& command) {
    kindTest(context, command, [](const EValue& v) { return nonNull(v, vtArray); });
}

void cmdIfSignal(HoScriptContext& context, HoScriptCommand& command) {
    kindTest(context, command, [](const EValue& v) { return nonNull(v, vtSignal); });
}

void cmdIfParticle(HoScriptContext& context, HoScriptCommand& command) {
    kindTest(context, command, [](const EValue& v) { return v.asElement() && v.asElement()->hasParticles; });
}

void cmdIfVideo(HoScriptContext& context, HoScriptCommand& command) {
    kindTest(context, command, [](const EValue& v) { return v.asElement() && v.asElement()->video; });
}

// Only the kind matters, so the number 0 passes as well.
void cmdIfNumber(HoScriptContext& context, HoScriptCommand& command) {
    kindTest(context, command, [](const EValue& v) { return v.kind() == vtNumber; });
}

void cmdIfGroup(HoScriptContext& context, HoScriptCommand& command) {
    kindTest(context, command, [](const EValue& v) { return nonNull(v, vtGroup); });
}

// Parameters are target, element, then, separator, else. The target is set before the block runs,
// so the block can already read the parent from it.
void cmdIfParent(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    ESceneElement* element = elementArgument(context, command, 1);
    if (!target || !element || !holdsBlock(context, command, 2))
        return;
    if (element->parent) {
        target->setElement(element->parent.get());
        command.runBlockParameter(context, 2, false);
    } else if (holdsBlock(context, command, 4)) {
        target->setNone();
        command.runBlockParameter(context, 4, false);
    }
}

// Compares the number of the value's kind with parameter 2, using the operator text in parameter
// 1. Unlike the kind tests, a value that resolves to nothing runs neither block.
void cmdIfType(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* value = read(context, command, 0);
    const EValue* op = read(context, command, 1);
    const EValue* kind = read(context, command, 2);
    if (!value || !textOf(op) || !kind || !holdsBlock(context, command, 3))
        return;
    EValue kindNumber;
    kindNumber.setNumber(static_cast<float>(value->kind()));
    choose(context, command, 3, compareValues(&kindNumber, kind, op));
}

void cmdInElement(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* element = elementArgument(context, command, 0);
    const EValue* x = read(context, command, 1);
    const EValue* y = read(context, command, 2);
    // Coordinates of another kind are not converted: neither block runs.
    if (!element || !x || !y || x->kind() != vtNumber || y->kind() != vtNumber)
        return;
    choose(context, command, 3, element->hitTest(x->number(), y->number()));
}

// Reading the elements through elementArgument marks both as touched, whatever the result. If
// either is missing, neither block runs, so the else-block means two real elements that do not
// overlap.
void cmdIsCollided(HoScriptContext& context, HoScriptCommand& command) {
    ESceneElement* first = elementArgument(context, command, 0);
    ESceneElement* second = elementArgument(context, command, 1);
    if (!first || !second)
        return;
    choose(context, command, 2, collide(*first, *second));
}

} // namespace HoTestCommands
