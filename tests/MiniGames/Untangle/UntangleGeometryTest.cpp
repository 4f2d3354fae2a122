#include "MiniGames/Untangle/UntangleGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using UntangleGeometry::Point;

namespace {

// Three pins: a shared one at the origin and two at `degrees` apart, 100 away.
Point onCircle(float degrees) {
    const float radians = degrees * 3.14159265f / 180;
    return {100 * std::cos(radians), 100 * std::sin(radians)};
}

} // namespace

TEST(UntangleGeometry, CrossingTable) {
    struct Case {
        const char* what;
        Point p1, p2, p3, p4;
        bool crossing;
    } cases[] = {
        {"an X", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {"an X about (-1, -1)", {-11, -11}, {9, 9}, {-11, 9}, {9, -11}, true},
        {"an X about x = -1", {-11, 0}, {9, 20}, {-11, 20}, {9, 0}, true},
        {"collinear, apart", {0, 0}, {10, 0}, {20, 0}, {30, 0}, true},
        {"collinear, overlapping", {0, 5}, {10, 5}, {5, 5}, {30, 5}, true},
        {"parallel", {0, 0}, {10, 0}, {0, 5}, {10, 5}, false},
        {"disjoint", {0, 0}, {10, 0}, {20, 5}, {30, 20}, false},
        {"a T short of the bar", {0, 0}, {10, 0}, {5, 2}, {5, 20}, false},
        {"sharing a pin", {0, 0}, {10, 0}, {0, 0}, {0, 10}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UntangleGeometry::crosses(c.p1, c.p2, c.p3, c.p4), c.crossing) << c.what;
        EXPECT_EQ(UntangleGeometry::crosses(c.p3, c.p4, c.p1, c.p2), c.crossing) << c.what << ", swapped";
    }
}

TEST(UntangleGeometry, SharedPinAngleTable) {
    int s = 0, a = 0, b = 0, c = 0; // pin identities
    const Point origin{0, 0};
    struct Case {
        const char* what;
        const void *start1, *end1, *start2, *end2;
        Point a1, b1, a2, b2;
        float angle;
    } cases[] = {
        {"5 degrees, start to start", &s, &a, &s, &b, origin, onCircle(0), origin, onCircle(5), 5},
        {"15 degrees, end to start", &a, &s, &s, &b, onCircle(0), origin, origin, onCircle(15), 15},
        {"90 degrees, end to end", &a, &s, &b, &s, onCircle(0), origin, onCircle(90), origin, 90},
        {"a straight line", &a, &s, &s, &b, onCircle(0), origin, origin, onCircle(180), 180},
        {"no shared pin", &a, &b, &c, &s, origin, onCircle(0), origin, onCircle(5), 1000},
        {"the same two pins", &a, &b, &b, &a, origin, onCircle(0), onCircle(0), origin, 1000},
        {"two pins on one spot", &s, &a, &s, &b, origin, origin, origin, onCircle(40), 0},
    };
    for (const Case& k : cases) {
        const float angle =
            UntangleGeometry::sharedPinAngle(k.start1, k.a1, k.end1, k.b1, k.start2, k.a2, k.end2, k.b2);
        EXPECT_FALSE(std::isnan(angle)) << k.what;
        EXPECT_NEAR(angle, k.angle, 0.05) << k.what;
    }
}
