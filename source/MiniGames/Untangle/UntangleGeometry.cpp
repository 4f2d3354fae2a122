#include "MiniGames/Untangle/UntangleGeometry.h"

#include "Core/Base/Text/ENumbers.h"

#include <algorithm>
#include <cmath>

namespace UntangleGeometry {

namespace {

// Pins closer to a line than this share of the lengths lie on it (rounding, not geometry).
constexpr double kRelativeTolerance = 1e-9;

float distanceBetween(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

void shorten(Point& start, Point& end) {
    const float angle = std::atan2(start.y - end.y, start.x - end.x);
    const float dx = std::cos(angle), dy = std::sin(angle);
    start.x -= dx;
    start.y -= dy;
    end.x += dx;
    end.y += dy;
}

bool crosses(Point p1, Point p2, Point p3, Point p4) {
    // Worked in double on the pins' own places: for whole-number pins every product below is
    // exact, so a string on a diagonal is as collinear as one along an axis. The one-unit
    // shortening at each end is a margin on the crossing's place along each string, at most a
    // quarter of the string so that a short string stays a segment.
    const double d1x = double(p2.x) - p1.x, d1y = double(p2.y) - p1.y;
    const double d2x = double(p4.x) - p3.x, d2y = double(p4.y) - p3.y;
    const double ex = double(p3.x) - p1.x, ey = double(p3.y) - p1.y;
    const double length1 = std::hypot(d1x, d1y), length2 = std::hypot(d2x, d2y);
    const auto onLine = [](double cross, double lengthA, double lengthB) {
        return std::fabs(cross) <= kRelativeTolerance * lengthA * lengthB;
    };
    if (length1 == 0 && length2 == 0)
        return ex == 0 && ey == 0;
    // On one line: every pin on the line of the longer string.
    if (length1 >= length2) {
        const double fx = double(p4.x) - p1.x, fy = double(p4.y) - p1.y;
        if (onLine(d1x * ey - d1y * ex, length1, std::hypot(ex, ey)) &&
            onLine(d1x * fy - d1y * fx, length1, std::hypot(fx, fy)))
            return true;
    } else {
        const double gx = double(p2.x) - p3.x, gy = double(p2.y) - p3.y;
        if (onLine(d2x * ey - d2y * ex, length2, std::hypot(ex, ey)) &&
            onLine(d2x * gy - d2y * gx, length2, std::hypot(gx, gy)))
            return true;
    }
    const double n = d1x * d2y - d1y * d2x;
    if (length1 == 0 || length2 == 0 || onLine(n, length1, length2))
        return false;
    const double ua = (ex * d2y - ey * d2x) / n, ub = (ex * d1y - ey * d1x) / n;
    const double margin1 = std::min(1.0, length1 / 4) / length1, margin2 = std::min(1.0, length2 / 4) / length2;
    return ua >= margin1 && ua <= 1 - margin1 && ub >= margin2 && ub <= 1 - margin2;
}

float sharedPinAngle(const void* start1, Point a1, const void* end1, Point b1, const void* start2, Point a2,
                     const void* end2, Point b2) {
    const void* pins[4] = {start1, end1, start2, end2};
    const Point places[4] = {a1, b1, a2, b2};
    int shared = -1;
    for (int i = 1; i < 4; ++i)
        for (int j = 0; j < i; ++j)
            if (pins[i] == pins[j])
                shared = i;
    if (shared < 0)
        return 1000;
    // The first and the last pin other than the shared one, each pin once.
    int first = -1, last = -1;
    for (int i = 0; i < 4; ++i) {
        if (pins[i] == pins[shared] || (first >= 0 && pins[i] == pins[first]))
            continue;
        if (first < 0)
            first = i;
        else
            last = i;
    }
    if (first < 0 || last < 0)
        return 1000;
    const Point s = places[shared], p = places[first], q = places[last];
    const float sp = distanceBetween(s, p), sq = distanceBetween(s, q), pq = distanceBetween(p, q);
    if (sp == 0 || sq == 0)
        return 0;
    const float ratio = (sp * sp + sq * sq - pq * pq) / (2 * sp * sq);
    return std::acos(std::clamp(ratio, -1.0f, 1.0f)) * kDegreesPerRadian;
}

} // namespace UntangleGeometry
