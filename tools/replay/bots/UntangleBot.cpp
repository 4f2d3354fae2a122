/*
 * Searches for the best single pin move by trying it on a copy of the layout. Pins and strings are
 * read from the scene into parallel arrays, every pin is tried at every grid place, and the
 * tangled pairs are recounted each time. The winning move becomes one drag; later calls start
 * again from the scene, so the puzzle is worked on one pin at a time.
 */
#include "UntangleBot.h"

#include "MiniGames/Untangle/HoSceneUntangle.h"
#include "MiniGames/Untangle/UntangleGeometry.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using UntangleGeometry::Point;

// A string as indices into the layout's pins and places, so moving a place moves the ends of all
// strings tied there.
struct Tie {
    size_t start, end;
};

struct UntangleLayout {
    std::vector<const ESceneElement*> pins;
    std::vector<Point> places;
    std::vector<Tie> ties;
    float lowAngle = 0;

    // Checks each unordered pair of strings once, so four strings give six checks; a pair that
    // both crosses and has too sharp an angle still counts as one.
    int tangledPairs() const {
        int count = 0;
        for (size_t i = 0; i < ties.size(); ++i)
            for (size_t j = i + 1; j < ties.size(); ++j) {
                const Tie& a = ties[i];
                const Tie& b = ties[j];
                if (UntangleGeometry::crosses(places[a.start], places[a.end], places[b.start], places[b.end]) ||
                    lowAngle > UntangleGeometry::sharedPinAngle(pins[a.start], places[a.start], pins[a.end],
                                                                places[a.end], pins[b.start], places[b.start],
                                                                pins[b.end], places[b.end]))
                    ++count;
            }
        return count;
    }
};

// Returns pins.size() for a pin that is not in the list; the caller must test for that before
// using it as an index.
size_t pinIndex(const UntangleLayout& layout, const ESceneElement* pin) {
    return size_t(std::find(layout.pins.begin(), layout.pins.end(), pin) - layout.pins.begin());
}

} // namespace

bool UntangleBot::nextAction(HoScene& scene, BotAction& action) {
    auto* untangle = dynamic_cast<HoSceneUntangle*>(&scene);
    if (!untangle || !untangle->active())
        return false;
    UntangleLayout layout;
    layout.lowAngle = untangle->lowAngle();
    for (const ESceneElement* pin : untangle->pins()) {
        layout.pins.push_back(pin);
        layout.places.push_back({EValue::readNumber(&pin->x), EValue::readNumber(&pin->y)});
    }
    for (const auto& string : untangle->strings()) {
        const size_t start = pinIndex(layout, string->start.get()), end = pinIndex(layout, string->end.get());
        if (start < layout.pins.size() && end < layout.pins.size())
            layout.ties.push_back({start, end});
    }
    // With no pins, places[0] below would not exist; with no tangles, there is nothing to improve.
    if (layout.places.empty() || layout.tangledPairs() == 0)
        return false;
    // The candidates: a grid over the pins' spread, a little beyond it.
    float left = layout.places[0].x, right = left, top = layout.places[0].y, bottom = top;
    for (const Point& place : layout.places) {
        left = std::min(left, place.x);
        right = std::max(right, place.x);
        top = std::min(top, place.y);
        bottom = std::max(bottom, place.y);
    }
    constexpr int kGrid = 12;
    constexpr float kMargin = 40;
    // The margin also gives the grid some width when the pins stand in one line. Pins from x 100
    // to 340 give a grid from 60 to 380, with 13 columns about 26.7 apart.
    left -= kMargin, right += kMargin, top -= kMargin, bottom += kMargin;
    int best = -1;
    size_t bestPin = 0;
    Point bestPlace{};
    float bestDistance = 0;
    for (size_t pin = 0; pin < layout.places.size(); ++pin) {
        const Point was = layout.places[pin];
        for (int i = 0; i <= kGrid; ++i)
            for (int j = 0; j <= kGrid; ++j) {
                const Point place{left + (right - left) * float(i) / kGrid, top + (bottom - top) * float(j) / kGrid};
                const float distance = std::hypot(place.x - was.x, place.y - was.y);
                // A place less than one unit away would be no real move, so it is not a candidate.
                if (distance < 1)
                    continue;
                layout.places[pin] = place;
                const int tangles = layout.tangledPairs();
                // Fewer tangles win, then the shorter drag: 50 units leaving 2 tangles beats 90
                // leaving 2, but loses to 300 leaving 1. The first candidate is accepted whatever
                // its count.
                if (best < 0 || tangles < best || (tangles == best && distance < bestDistance)) {
                    best = tangles;
                    bestPin = pin;
                    bestPlace = place;
                    bestDistance = distance;
                }
            }
        // Put back before the next pin is tried, since tangledPairs reads the places; the drag's
        // starting point below also relies on it.
        layout.places[pin] = was;
    }
    if (best < 0)
        return false;
    // Pressed on the pin, dragged in steps, let go at the place.
    const Point from = layout.places[bestPin];
    action = BotAction();
    // Five points from the pin to the place, at quarters of the way, which fits within
    // BotAction::kMaxPoints.
    for (int step = 0; step <= 4; ++step)
        action.add(from.x + (bestPlace.x - from.x) * float(step) / 4, from.y + (bestPlace.y - from.y) * float(step) / 4);
    return true;
}
