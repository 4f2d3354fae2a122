/*
 * Reads points, ranges and segments from a command's parameters, does the arithmetic and stores
 * the answer in the script cells the command names. Points pass through pointArgument, which
 * advances a running position, so A must be read before B. No state is kept here between calls;
 * the time commands depend on the replaceable calendar clock and the camera mapping on the camera
 * of the element's scene. A command that cannot finish writes none of its results.
 */
#include "Game/Commands/Values/HoGeometryCommands.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Core/Base/Text/ENumbers.h"
#include "Game/Commands/HoCommandArguments.h"
#include "Game/Commands/Values/HoCalendarClock.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace HoCommandArguments;

namespace {

struct Point {
    float x = 0, y = 0;
};

// The point starting at position: an element's centre (touched) or two numbers. position moves
// past what was read.
Point pointArgument(HoScriptContext& context, const HoScriptCommand& command, int& position) {
    Point point;
    if (ESceneElement* element = elementArgument(context, command, position)) {
        point.x = EValue::readNumber(&element->cx);
        point.y = EValue::readNumber(&element->cy);
        position += 1;
        return point;
    }
    point.x = numberOr(read(context, command, position), 0);
    point.y = numberOr(read(context, command, position + 1), 0);
    position += 2;
    return point;
}

// Points A and B starting at position first.
void twoPoints(HoScriptContext& context, const HoScriptCommand& command, int first, Point& a, Point& b) {
    // The second call starts where the first one stopped. With first = 2, an element for A puts B
    // at parameter 3, while two numbers for A put it at 4.
    int position = first;
    a = pointArgument(context, command, position);
    b = pointArgument(context, command, position);
}

// Points A and B from parameter 1 on, and the result cell (parameter 0); null, reported, without it.
EValue* pointsAndResult(HoScriptContext& context, const HoScriptCommand& command, Point& a, Point& b) {
    twoPoints(context, command, 1, a, b);
    EValue* result = write(context, command, 0);
    if (!result)
        context.reportError(kWrongParameters);
    return result;
}

float distance(const Point& a, const Point& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The ends may come in either order and both count as inside, so segments that meet just at an
// endpoint still cross.
bool within(float v, float end1, float end2) {
    return v >= std::min(end1, end2) && v <= std::max(end1, end2);
}

// Four coordinates of a segment array; items that are not numbers count as 0.
bool segmentArgument(const EValueArray& array, float segment[4]) {
    if (array.count() != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        segment[i] = EValue::readNumber(arrayItem(&array, i));
    return true;
}

} // namespace

namespace HoGeometryCommands {

float normalizeAngle(float angle) {
    // The remainder keeps the sign of the angle: -450 leaves -90, and the added turn makes it 270.
    float a = std::fmod(angle, 360.0f);
    if (a < 0)
        a += 360;
    // -1e-9 comes back as 360 in single precision.
    return a >= 360 ? 0 : a;
}

bool segmentsIntersect(const float a[4], const float b[4], float& x, float& y) {
    // Cross product of the two directions; it nears 0 as the lines become parallel, and the early
    // return keeps it from being a divisor. x and y are then left unwritten.
    const float den = (b[3] - b[1]) * (a[2] - a[0]) - (b[2] - b[0]) * (a[3] - a[1]);
    if (std::fabs(den) < 1e-8f)
        return false;
    // u is the crossing's place along segment a, 0 at its start and 1 at its end. For a = (0, 0,
    // 4, 4) and b = (0, 4, 4, 0), den is -32 and u is -16 / -32 = 0.5, which gives (2, 2).
    const float u = ((b[0] - a[0]) * (b[3] - b[1]) - (b[1] - a[1]) * (b[2] - b[0])) / den;
    x = a[0] + u * (a[2] - a[0]);
    y = a[1] + u * (a[3] - a[1]);
    return within(x, a[0], a[2]) && within(y, a[1], a[3]) && within(x, b[0], b[2]) && within(y, b[1], b[3]);
}

void cmdInRadius(HoScriptContext& context, HoScriptCommand& command) {
    Point a, b;
    twoPoints(context, command, 2, a, b);
    EValue* result = write(context, command, 0);
    const EValue* radius = read(context, command, 1);
    if (!result || !radius) {
        context.reportError(kWrongParameters);
        return;
    }
    // A distance equal to the radius counts as inside.
    result->setNumber(numberOr(radius, 0) >= distance(a, b) ? 1 : 0);
}

void cmdGetDistance(HoScriptContext& context, HoScriptCommand& command) {
    Point a, b;
    if (EValue* result = pointsAndResult(context, command, a, b))
        result->setNumber(distance(a, b));
}

void cmdGetAtAngle(HoScriptContext& context, HoScriptCommand& command) {
    Point a, b;
    EValue* result = pointsAndResult(context, command, a, b);
    if (!result)
        return;
    // atan2 answers from -180 to 180 degrees once converted, so negative results get a full turn.
    // From (0, 0) to (0, -10) it gives -90, stored as 270, which is straight up on screen.
    float angle = std::atan2(b.y - a.y, b.x - a.x) * kDegreesPerRadian;
    if (angle < 0)
        angle += 360;
    result->setNumber(angle);
}

void cmdLinearRescale(HoScriptContext& context, HoScriptCommand& command) {
    EValue* result = write(context, command, 0);
    float v[5] = {};
    // All five numbers are read before the check, so one missing parameter anywhere gives a single
    // report and leaves the result unwritten.
    bool complete = result != nullptr;
    for (int i = 0; i < 5; ++i) {
        const EValue* value = read(context, command, i + 1);
        complete = complete && value;
        v[i] = EValue::readNumber(value);
    }
    if (!complete) {
        context.reportError("ERROR: Missing or wrong parameters parameters!");
        return;
    }
    const float value = v[0], inLow = v[1], inHigh = v[2], outLow = v[3], outHigh = v[4];
    // Values outside the input range are extrapolated, not clamped: 5 from 0..10 to 100..200 gives
    // 5 * 100 / 10 + 100 = 150, and 12 gives 220.
    result->setNumber((value - inLow) * (outHigh - outLow) / (inHigh - inLow) + outLow);
}

void cmdLinesIntersect(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* first = read(context, command, 2);
    const EValue* second = read(context, command, 3);
    if (!first || !second || !first->asArray() || !second->asArray())
        return;
    float a[4], b[4];
    if (!segmentArgument(*first->asArray(), a)) {
        context.reportError("Prvi parametar mora biti niz od 4 koordinate (2 tacke) sa pocetnim indexom 0");
        return;
    }
    if (!segmentArgument(*second->asArray(), b)) {
        context.reportError("Drugi parametar mora biti niz od 4 koordinate (2 tacke) sa pocetnim indexom 0");
        return;
    }
    float x = 0, y = 0;
    if (!segmentsIntersect(a, b, x, y))
        return;
    // The targets are resolved only once a crossing is known, so segments that miss each other
    // leave both cells alone, and an unusable target is reported only when there is something to
    // store.
    EValue* targetX = write(context, command, 0);
    EValue* targetY = write(context, command, 1);
    if (!targetX || !targetY) {
        context.reportError("Prva dva parametra moraju biti tipa: %var, #var, &fun.var, $elem.var");
        return;
    }
    targetX->setNumber(x);
    targetY->setNumber(y);
}

void cmdCamTransform(HoScriptContext& context, HoScriptCommand& command) {
    EValue* targetX = write(context, command, 0);
    EValue* targetY = write(context, command, 1);
    ESceneElement* element = elementArgument(context, command, 2);
    if (!targetX || !targetY || !element || !element->scene)
        return;
    const HoSceneCamera& camera = element->scene->camera;
    const float px = camera.zoomCenterX, py = camera.zoomCenterY, z = camera.zoom;
    // The offset from the zoom centre is turned by the negated view angle and scaled by the zoom;
    // the view offset and the centre are added back afterwards. With centre (100, 100), zoom 2, no
    // angle and no view offset, an element at (150, 100) maps to (200, 100).
    const float s = tableSin(-camera.viewAngle), c = tableCos(-camera.viewAngle);
    const float dx = EValue::readNumber(&element->cx) - px, dy = EValue::readNumber(&element->cy) - py;
    targetX->setNumber(dx * z * c - dy * z * s + camera.viewOffsetX + px);
    targetY->setNumber(dy * z * c + dx * z * s + camera.viewOffsetY + py);
}

void cmdGetTimestamp(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    read(context, command, 1);
    if (!target)
        return;
    const uint32_t seconds = static_cast<uint32_t>(HoCalendarClock::now());
    // Stored as text because a single-precision number holds whole seconds exactly only up to
    // 16777216, far below a present-day stamp.
    target->setText(HoEngine::intern(std::to_string(seconds).c_str()));
}

void cmdGetTimeSec(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    const int64_t stamp = truncated(parseNumber(textOf(read(context, command, 1))));
    // The subtraction is done on 64-bit integers before the conversion to float; converting both
    // stamps first would lose the seconds of a short interval.
    if (target && stamp != 0)
        target->setNumber(static_cast<float>(HoCalendarClock::now() - stamp));
}

} // namespace HoGeometryCommands
