#pragma once

// The two tests that decide whether untangle strings are tangled. Pins are points; a string is
// the segment between its start and end pin.
namespace UntangleGeometry {

struct Point {
    float x, y;
};

// The segment moved in by one unit at both ends along its own direction, so that two strings
// that share a pin do not meet there.
void shorten(Point& start, Point& end);

// Whether the strings p1-p2 and p3-p4 cross once both are shortened by one unit at each end (a
// string shorter than 4 units by a quarter of its length at each end, so it stays a segment).
// Segments on one line count as crossing, wherever they lie on it and whatever its direction.
bool crosses(Point p1, Point p2, Point p3, Point p4);

// The angle in degrees at the pin the two strings share, between the other two pins; 1000 when
// they share none or join the same two pins. Pin identities are compared, positions measured.
// A zero-length side gives 0 (the pins sit on one spot, which tangles).
float sharedPinAngle(const void* start1, Point a1, const void* end1, Point b1, const void* start2, Point a2,
                     const void* end2, Point b2);

} // namespace UntangleGeometry
