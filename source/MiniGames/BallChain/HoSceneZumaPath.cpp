// The ball-chain path: a Catmull-Rom spline through the control points, walked one pixel at a
// time, and the markers that stand for the control points in the draw order.
#include "MiniGames/BallChain/HoSceneZuma.h"

#include "Core/Base/ENumbers.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <cmath>
#include <cstring>

namespace {

// Longer paths are refused: the walk keeps one point per pixel.
constexpr float kZumaMaxPathLength = 1000000;
constexpr int kZumaSamplesPerSegment = 101;

} // namespace

std::vector<HoSceneZuma::PathPoint> HoSceneZuma::sampleSpline(const std::vector<PathPoint>& points) {
    std::vector<PathPoint> samples;
    if (points.size() < 2)
        return samples;
    std::vector<PathPoint> padded;
    padded.reserve(points.size() + 2);
    padded.push_back(points.front());
    padded.insert(padded.end(), points.begin(), points.end());
    padded.push_back(points.back());
    samples.reserve((points.size() - 1) * kZumaSamplesPerSegment);
    for (size_t segment = 0; segment + 1 < points.size(); ++segment) {
        const PathPoint* p = &padded[segment];
        // b is single precision and grows by 0.01 in double: 101 samples a segment.
        for (float b = 0; b < 1; b = float(double(b) + 0.01)) {
            const float b2 = b * b, b3 = b2 * b;
            const float w0 = -b3 + 2 * b2 - b, w1 = 3 * b3 - 5 * b2 + 2, w2 = -3 * b3 + 4 * b2 + b, w3 = b3 - b2;
            samples.push_back({0.5f * (p[0].x * w0 + p[1].x * w1 + p[2].x * w2 + p[3].x * w3),
                               0.5f * (p[0].y * w0 + p[1].y * w1 + p[2].y * w2 + p[3].y * w3)});
        }
    }
    return samples;
}

void HoSceneZuma::buildPath() {
    if (!controlPoints_ || controlPoints_->count() < 2)
        return;
    const int n = controlPoints_->count();
    std::vector<PathPoint> points;
    points.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const EValue* item = arrayItem(controlPoints_, i);
        const ESceneElement* element = item ? item->asElement() : nullptr;
        if (!element)
            return; // not ready: set-up tries again
        points.push_back({EValue::readNumber(&element->x), EValue::readNumber(&element->y)});
    }
    // Set-up asks again every tick until it succeeds: points that gave an unusable path give
    // it again until one of them moves. Compared bit by bit so that NaN matches itself.
    if (points.size() == unusablePoints_.size() &&
        std::memcmp(points.data(), unusablePoints_.data(), points.size() * sizeof(PathPoint)) == 0)
        return;
    const std::vector<PathPoint> samples = sampleSpline(points);
    float length = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        length += std::hypot(samples[i].x - samples[i - 1].x, samples[i].y - samples[i - 1].y);
    if (!(length <= kZumaMaxPathLength)) {
        if (!shortPathLogged_)
            KLog::print("zuma: a path of length %g is refused", double(length));
        shortPathLogged_ = true;
        unusablePoints_ = std::move(points);
        return;
    }
    pathLength_ = length;
    if (length == 0)
        unusablePoints_ = std::move(points);
    resamplePath(samples, length);
}

void HoSceneZuma::resamplePath(const std::vector<PathPoint>& samples, float length) {
    if (samples.empty() || !(length > 1))
        return;
    markers_.clear();
    const size_t n = size_t(length);
    path_.clear();
    directions_.clear();
    path_.reserve(n + 1);
    directions_.reserve(n + 1);
    path_.push_back(samples[0]);

    auto addMarker = [this](int controlPoint, int index) {
        const EValue* item = controlPoints_ ? arrayItem(controlPoints_, controlPoint) : nullptr;
        ESceneElement* element = item ? item->asElement() : nullptr;
        if (!element)
            return;
        FigurePtr marker = makeFigure(element, Figure::kPlaceholder, 0);
        marker->setX(EValue::readNumber(&element->transform.x));
        marker->setY(EValue::readNumber(&element->transform.y));
        marker->pathIndex = index;
        markers_.push_back(std::move(marker));
    };
    addMarker(0, 0);
    if (const EValue* first = controlPoints_ ? arrayItem(controlPoints_, 0) : nullptr)
        if (ESceneElement* element = first->asElement())
            element->setVisible(false, 0, false, nullptr);

    PathPoint cur = samples[0];
    size_t j = 1;
    while (j < samples.size()) {
        const float dx = samples[j].x - cur.x, dy = samples[j].y - cur.y;
        const float d = std::hypot(dx, dy);
        if (d >= 1) {
            const PathPoint next = {cur.x + dx / d, cur.y + dy / d};
            // Far from the origin a pixel step can vanish in rounding: then the sample is
            // taken as it is, so the walk always ends.
            cur = (next.x == cur.x && next.y == cur.y) ? samples[j] : next;
            path_.push_back(cur);
            directions_.push_back(std::atan2(dx, dy) * kDegreesPerRadian);
            continue;
        }
        if (j % kZumaSamplesPerSegment == 0) {
            const int controlPoint = int(j / kZumaSamplesPerSegment);
            addMarker(controlPoint, int(path_.size()));
            if (const EValue* item = controlPoints_ ? arrayItem(controlPoints_, controlPoint) : nullptr)
                if (ESceneElement* element = item->asElement())
                    element->z.setNumber(5000);
        }
        ++j;
    }
    // The last point has no step after it: it keeps the direction before it.
    directions_.push_back(directions_.empty() ? 0 : directions_.back());
}
