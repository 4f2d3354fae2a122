/*
 * Checks the crossing test and the shared-pin angle of UntangleGeometry, which work on float
 * points. Crossings are compared with an exact whole-number version of the rule on random pins,
 * then with a table of chosen layouts tried in both orders. Angles are checked by a table in which
 * pin addresses decide what is shared and points decide the angle.
 */
#include "MiniGames/Untangle/UntangleGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

using UntangleGeometry::Point;

namespace {

// Three pins: a shared one at the origin and two at `degrees` apart, 100 away.
Point onCircle(float degrees) {
    const float radians = degrees * 3.14159265f / 180;
    return {100 * std::cos(radians), 100 * std::sin(radians)};
}

// The crossing rule in whole numbers: strings on one line cross; otherwise they cross where both
// lines meet at a place along each string at least one unit (a quarter of a string shorter than
// 4) from either end. Places are compared as exact fractions, margins through squares.
struct WholePin {
    int64_t x, y;
};

// Zero when the two directions are parallel or one of them has no length; otherwise the sign tells
// the turn from a to b.
int64_t crossOf(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    return ax * by - ay * bx;
}

// Whether the fraction t = along / n (n > 0) keeps the margin from both ends of a string whose
// squared length is lengthSquared.
bool keepsMargin(int64_t along, int64_t n, int64_t lengthSquared) {
    // For a string shorter than 4 one unit would be more than a quarter of it, so the place must
    // lie between 1/4 and 3/4, here multiplied through by 4n.
    if (lengthSquared < 16)
        return 4 * along >= n && 4 * along <= 3 * n;
    const int64_t rest = n - along;
    // along / n >= 1 / length becomes along² * length² >= n², which needs no root. Squaring loses
    // the sign, hence the two checks for being positive. With length 10, along 10 and n 100 both
    // sides are 10000: exactly one unit from the end, which still counts.
    return along > 0 && rest > 0 && along * along * lengthSquared >= n * n && rest * rest * lengthSquared >= n * n;
}

// p1 and p2 must differ: with no length of its own the first string would make both products below
// zero and count as crossing anything.
bool wholeCrossing(WholePin p1, WholePin p2, WholePin p3, WholePin p4) {
    const int64_t d1x = p2.x - p1.x, d1y = p2.y - p1.y, d2x = p4.x - p3.x, d2y = p4.y - p3.y;
    const int64_t ex = p3.x - p1.x, ey = p3.y - p1.y;
    if (crossOf(d1x, d1y, ex, ey) == 0 && crossOf(d1x, d1y, p4.x - p1.x, p4.y - p1.y) == 0)
        return true;
    // Solves p1 + t1 * d1 = p3 + t2 * d2, with t1 = along1 / n and t2 = along2 / n. For (0,
    // 0)-(10, 10) and (0, 10)-(10, 0), n is -200 and both alongs are -100, so the strings meet
    // halfway along each.
    int64_t n = crossOf(d1x, d1y, d2x, d2y), along1 = crossOf(ex, ey, d2x, d2y), along2 = crossOf(ex, ey, d1x, d1y);
    // Parallel lines that are not the same line never meet.
    if (n == 0)
        return false;
    // Turning all three signs keeps the fractions and gives keepsMargin the positive n it needs.
    if (n < 0)
        n = -n, along1 = -along1, along2 = -along2;
    return keepsMargin(along1, n, d1x * d1x + d1y * d1y) && keepsMargin(along2, n, d2x * d2x + d2y * d2y);
}

} // namespace

TEST(UntangleGeometry, CrossingsOfRandomWholePinsMatchTheExactRule) {
    // The fixed seed repeats the same pins on every run with the same library.
    std::mt19937 random(89);
    // The grid of 8 gives many shared pins, short strings and strings on one line; the grid of 300
    // gives mostly long ones.
    for (int grid : {8, 40, 300}) {
        std::uniform_int_distribution<int> place(0, grid - 1);
        for (int round = 0; round < 20000; ++round) {
            WholePin pins[4];
            for (WholePin& pin : pins)
                pin = {place(random), place(random)};
            if ((pins[0].x == pins[1].x && pins[0].y == pins[1].y) || (pins[2].x == pins[3].x && pins[2].y == pins[3].y))
                continue; // strings have two places; the table covers pins on one spot
            // Whole numbers below 300 are exact as floats, so a mismatch cannot come from this
            // conversion.
            const auto at = [&](int i) { return Point{float(pins[i].x), float(pins[i].y)}; };
            ASSERT_EQ(UntangleGeometry::crosses(at(0), at(1), at(2), at(3)),
                      wholeCrossing(pins[0], pins[1], pins[2], pins[3]))
                << "(" << pins[0].x << "," << pins[0].y << ")-(" << pins[1].x << "," << pins[1].y << ") with ("
                << pins[2].x << "," << pins[2].y << ")-(" << pins[3].x << "," << pins[3].y << ")";
        }
    }
}

TEST(UntangleGeometry, CrossingTable) {
    // Strings on one line count as crossing even with a gap between them. A shared pin alone does
    // not, because the meeting place is at an end, inside the margin.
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
        {"collinear on a diagonal, overlapping", {100, 100}, {160, 120}, {130, 110}, {190, 130}, true},
        {"collinear on a diagonal, one inside", {100, 100}, {190, 130}, {130, 110}, {160, 120}, true},
        {"collinear on a diagonal, apart", {0, 0}, {3, 7}, {30, 70}, {33, 77}, true},
        {"two short strings far apart", {100, 100}, {102, 100}, {300, 300}, {302, 300}, false},
        {"two short strings side by side", {100, 100}, {102, 100}, {100, 101}, {102, 101}, false},
        {"two short strings crossing", {100, 100}, {102, 102}, {100, 102}, {102, 100}, true},
        {"two short strings sharing a pin", {100, 100}, {102, 100}, {100, 100}, {100, 102}, false},
        {"a pin on one spot, off the other's line", {5, 5}, {5, 5}, {0, 0}, {10, 0}, false},
        {"two pins on one spot each, apart", {5, 5}, {5, 5}, {7, 7}, {7, 7}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UntangleGeometry::crosses(c.p1, c.p2, c.p3, c.p4), c.crossing) << c.what;
        // The answer must not depend on which string is passed first.
        EXPECT_EQ(UntangleGeometry::crosses(c.p3, c.p4, c.p1, c.p2), c.crossing) << c.what << ", swapped";
    }
}

TEST(UntangleGeometry, SharedPinAngleTable) {
    // Only the addresses of these matter; their equal values must not make two pins the same.
    int s = 0, a = 0, b = 0, c = 0; // pin identities
    const Point origin{0, 0};
    // The angle is measured at the shared pin, whichever end of each string it is. 1000 is the
    // answer when no pin is shared and also when both are. Two different pins on one spot give 0,
    // since a string without length has no direction.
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
        // A separate check, so that a division by zero length is reported as such and not just as
        // a wrong angle.
        EXPECT_FALSE(std::isnan(angle)) << k.what;
        EXPECT_NEAR(angle, k.angle, 0.05) << k.what;
    }
}
