// The ball-chain path: a Catmull-Rom spline through the control points, walked one pixel at a
// time, and the markers that stand for the control points in the draw order.
#include "MiniGames/BallChain/HoSceneZuma.h"

#include "Core/Base/Text/ENumbers.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <cmath>
#include <cstring>

namespace {

// Longer paths are refused: the walk keeps one point per pixel, and 2^17 pixels cross a
// 1024 x 768 screen more than a hundred times.
constexpr float kZumaMaxPathLength = 131072;
constexpr int kZumaSamplesPerSegment = 101;

// The walk steps a pixel at a time, so it ends within its length; far from the origin the
// samples jitter by whole pixels and it could step many times more.
size_t walkLimit(float length) {
    return size_t(length) + size_t(length) / 64 + 2;
}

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
    const EValueArray* controlPoints = controlPoints_.get();
    if (!controlPoints || controlPoints->count() < 2)
        return;
    const int n = controlPoints->count();
    std::vector<PathPoint> points;
    points.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        // Its marker borrows the point: another scene's is refused as not ready.
        const ESceneElement* element = ownElement(arrayItem(controlPoints, i));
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
    const bool tooLong = !(length <= kZumaMaxPathLength);
    if (tooLong || !resamplePath(samples, length)) {
        if (toldCauses().first("zuma: path"))
            KLog::print(tooLong ? "zuma: a path of length %g is refused (scene %s)"
                                : "zuma: a path of length %g lies too far out to walk a pixel at a time; it is "
                                  "refused (scene %s)",
                        double(length), fullName ? fullName : "");
        unusablePoints_ = std::move(points);
        return;
    }
    pathLength_ = length;
    if (length == 0)
        unusablePoints_ = std::move(points);
}

bool HoSceneZuma::resamplePath(const std::vector<PathPoint>& samples, float length) {
    if (samples.empty() || !(length > 1))
        return true;
    const size_t n = size_t(length);
    const size_t limit = walkLimit(length);
    markers_.clear();
    path_.clear();
    directions_.clear();
    path_.reserve(n + 1);
    directions_.reserve(n + 1);
    path_.push_back(samples[0]);

    // Where the walk passes each control point; the markers and the points' depth follow once
    // the walk is known to end.
    std::vector<std::pair<int, int>> passed;
    PathPoint cur = samples[0];
    size_t j = 1;
    while (j < samples.size()) {
        const float dx = samples[j].x - cur.x, dy = samples[j].y - cur.y;
        const float d = std::hypot(dx, dy);
        if (d >= 1) {
            if (path_.size() >= limit) {
                path_.clear();
                directions_.clear();
                return false;
            }
            const PathPoint next = {cur.x + dx / d, cur.y + dy / d};
            // Far from the origin a pixel step can vanish in rounding: then the sample is
            // taken as it is, so the walk always ends.
            cur = (next.x == cur.x && next.y == cur.y) ? samples[j] : next;
            path_.push_back(cur);
            directions_.push_back(std::atan2(dx, dy) * kDegreesPerRadian);
            continue;
        }
        if (j % kZumaSamplesPerSegment == 0)
            passed.emplace_back(int(j / kZumaSamplesPerSegment), int(path_.size()));
        ++j;
    }
    // The last point has no step after it: it keeps the direction before it.
    directions_.push_back(directions_.empty() ? 0 : directions_.back());

    auto controlPoint = [this](int i) -> ESceneElement* {
        return ownElement(arrayItem(controlPoints_.get(), i));
    };
    auto addMarker = [this](ESceneElement* element, int index) {
        FigurePtr marker = makeFigure(element, Figure::kPlaceholder, 0);
        marker->setX(EValue::readNumber(&element->transform.x));
        marker->setY(EValue::readNumber(&element->transform.y));
        marker->pathIndex = index;
        markers_.push_back(std::move(marker));
    };
    if (ESceneElement* first = controlPoint(0)) {
        addMarker(first, 0);
        first->setVisible(false, 0, false, nullptr);
    }
    for (const auto& [point, index] : passed)
        if (ESceneElement* element = controlPoint(point)) {
            addMarker(element, index);
            element->z.setNumber(5000);
        }
    return true;
}
