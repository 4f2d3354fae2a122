#include "MiniGames/Untangle/UntangleGeometry.h"

#include "Core/Base/ENumbers.h"

#include <algorithm>
#include <cmath>

namespace UntangleGeometry {

namespace {

constexpr float kEpsilon = 1e-4f;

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
    shorten(p1, p2);
    shorten(p3, p4);
    const float d1x = p2.x - p1.x, d1y = p2.y - p1.y;
    const float d2x = p4.x - p3.x, d2y = p4.y - p3.y;
    const float a = (p1.y - p3.y) * d2x - (p1.x - p3.x) * d2y;
    const float b = (p1.y - p3.y) * d1x - (p1.x - p3.x) * d1y;
    const float n = d1x * d2y - d1y * d2x;
    if (std::fabs(a) < kEpsilon && std::fabs(b) < kEpsilon && std::fabs(n) < kEpsilon)
        return true;
    if (std::fabs(n) < kEpsilon)
        return false;
    const float ua = a / n, ub = b / n;
    return ua >= 0 && ua <= 1 && ub >= 0 && ub <= 1;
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
