/*
 * Lays bones along the path attachment that a slot currently shows. An update turns the path's
 * vertices into world-space cubic curves with measured lengths, works out a spacing for each bone,
 * then walks the bones in order, asking the path for a point and direction at a running distance.
 * The results are blended straight into the bones' world transforms, and the applied local values
 * are derived from those afterwards. The bones' world transforms must be current before the
 * update.
 */
#include "Platform/Spine/PathConstraint.h"

#include "Platform/Spine/MathUtil.h"
#include "Platform/Spine/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace spine {

namespace {

// Straight pieces per curve for measuring its length.
constexpr int kPieces = 16;

void bezier(const float* c, float t, float& x, float& y) {
    const float u = 1 - t;
    const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    x = w0 * c[0] + w1 * c[2] + w2 * c[4] + w3 * c[6];
    y = w0 * c[1] + w1 * c[3] + w2 * c[5] + w3 * c[7];
}

// The direction comes from the curve's derivative; only the ratio of dx and dy matters, not their
// size.
float bezierAngle(const float* c, float t) {
    const float u = 1 - t;
    float dx = 3 * u * u * (c[2] - c[0]) + 6 * u * t * (c[4] - c[2]) + 3 * t * t * (c[6] - c[4]);
    float dy = 3 * u * u * (c[3] - c[1]) + 6 * u * t * (c[5] - c[3]) + 3 * t * t * (c[7] - c[5]);
    if (std::fabs(dx) < 1e-6f && std::fabs(dy) < 1e-6f) { // a handle on its point: use the chord
        dx = c[6] - c[0];
        dy = c[7] - c[1];
    }
    return atan2Deg(dy, dx);
}

} // namespace

// Keeps pointers into the skeleton's bone and slot vectors, so both must be filled before this
// runs and must not reallocate later.
PathConstraint::PathConstraint(const PathConstraintData& data, Skeleton& skeleton)
    : data_(&data), target_(&skeleton.slots()[static_cast<size_t>(data.targetSlot)]) {
    for (int index : data.bones)
        bones_.push_back(&skeleton.bones()[static_cast<size_t>(index)]);
    setToSetupPose();
}

void PathConstraint::setToSetupPose() {
    position = data_->position;
    spacing = data_->spacing;
    mixRotate = data_->mixRotate;
    mixX = data_->mixX;
    mixY = data_->mixY;
}

bool PathConstraint::makeWorldPath(const PathAttachment& path, WorldPath& out) const {
    // Vertices come in threes: the handle before a point, the point, the handle after it.
    std::vector<float> world(static_cast<size_t>(path.worldVerticesLength));
    path.computeWorldVertices(*target_, world.data());
    // A knot is three x, y pairs, hence six floats. An open path needs two knots for one curve,
    // while a closed one can loop a single knot back onto itself.
    const size_t knots = world.size() / 6;
    if (knots < 2 && !(path.closed && knots == 1))
        return false;
    const size_t curves = path.closed ? knots : knots - 1;
    out.closed = path.closed;
    out.points.clear();
    out.curveLengths.clear();
    out.total = 0;
    for (size_t i = 0; i < curves; ++i) {
        // The modulo joins the last knot of a closed path to the first: with 3 knots, curve 2 runs
        // from knot 2 to knot 0.
        const size_t next = (i + 1) % knots;
        const float c[8] = {world[i * 6 + 2], world[i * 6 + 3], world[i * 6 + 4],    world[i * 6 + 5],
                            world[next * 6],  world[next * 6 + 1], world[next * 6 + 2], world[next * 6 + 3]};
        out.points.insert(out.points.end(), c, c + 8);
        float length = 0, px = c[0], py = c[1];
        // The length is a sum of chords. WorldPath::point walks the same kPieces chords, so both
        // must divide the curve alike for distances to match.
        for (int k = 1; k <= kPieces; ++k) {
            float x = 0, y = 0;
            bezier(c, static_cast<float>(k) / kPieces, x, y);
            length += std::hypot(x - px, y - py);
            px = x;
            py = y;
        }
        out.curveLengths.push_back(length);
        out.total += length;
    }
    return out.total > 1e-5f;
}

// The point at a distance along the path (arc length) and the direction it goes there. Open
// paths go on straight past their ends; closed ones wrap.
void PathConstraint::WorldPath::point(float distance, float& x, float& y, float& angle) const {
    const size_t curves = curveLengths.size();
    if (closed) {
        // fmod keeps the sign: -30 on a path 100 long stays -30, and adding the total gives 70.
        distance = std::fmod(distance, total);
        if (distance < 0)
            distance += total;
    } else if (distance < 0 || distance > total) {
        const bool before = distance < 0;
        const float* c = &points[before ? 0 : (curves - 1) * 8];
        const float t = before ? 0.0f : 1.0f;
        bezier(c, t, x, y);
        angle = bezierAngle(c, t);
        // Signed, so a negative distance moves backward along the start tangent; 105 on a path 100
        // long moves 5 forward from the end.
        const float over = before ? distance : distance - total;
        x += cosDeg(angle) * over;
        y += sinDeg(angle) * over;
        return;
    }
    size_t curve = 0;
    // The last curve takes whatever remains, so rounding cannot push the index past the table.
    while (curve + 1 < curves && distance > curveLengths[curve]) {
        distance -= curveLengths[curve];
        ++curve;
    }
    const float* c = &points[curve * 8];
    // Walk the curve's pieces to the one holding the distance.
    float px = c[0], py = c[1], walked = 0, t = 1;
    for (int k = 1; k <= kPieces; ++k) {
        float qx = 0, qy = 0;
        bezier(c, static_cast<float>(k) / kPieces, qx, qy);
        const float piece = std::hypot(qx - px, qy - py);
        if (walked + piece >= distance) {
            // Within a chord, t is taken as linear: halfway along the fifth piece gives (4 + 0.5)
            // / 16 = 0.28125. If rounding leaves no piece that fits, t stays 1, the curve's end.
            const float within = piece > 1e-6f ? (distance - walked) / piece : 0;
            t = (static_cast<float>(k - 1) + within) / kPieces;
            break;
        }
        walked += piece;
        px = qx;
        py = qy;
    }
    bezier(c, t, x, y);
    angle = bezierAngle(c, t);
}

void PathConstraint::update() {
    const auto* path = dynamic_cast<const PathAttachment*>(target_->attachment());
    if (!path || bones_.empty() || (mixRotate == 0 && mixX == 0 && mixY == 0))
        return;
    WorldPath world;
    if (!makeWorldPath(*path, world))
        return;
    const PathConstraintData& data = *data_;
    const size_t count = bones_.size();
    // Each bone's world length, and the distance from one bone's start to the next's.
    std::vector<float> lengths(count), spaces(count);
    float lengthSum = 0;
    for (size_t i = 0; i < count; ++i) {
        const Bone& bone = *bones_[i];
        // The length of the world x axis (a, c) brings in the scale: a bone 50 long at world scale
        // 2 counts as 100.
        lengths[i] = bone.data().length * std::hypot(bone.a, bone.c);
        lengthSum += lengths[i];
    }
    // For Proportional, lengths 30 and 10 with spacing 1 on a path 200 long give 150 and 50. In
    // Length mode a bone without length takes no room, not even the spacing.
    for (size_t i = 0; i < count; ++i) {
        switch (data.spacingMode) {
        case SpacingMode::Length: spaces[i] = lengths[i] < 1e-5f ? 0 : lengths[i] + spacing; break;
        case SpacingMode::Fixed: spaces[i] = spacing; break;
        case SpacingMode::Percent: spaces[i] = spacing * world.total; break;
        case SpacingMode::Proportional:
            spaces[i] = lengthSum > 1e-5f ? lengths[i] / lengthSum * spacing * world.total : 0;
            break;
        }
    }
    float distance = data.positionMode == PositionMode::Percent ? position * world.total : position;
    const bool tangents = data.rotateMode == RotateMode::Tangent;
    for (size_t i = 0; i < count; ++i) {
        Bone& bone = *bones_[i];
        float x = 0, y = 0, angle = 0;
        world.point(distance, x, y, angle);
        bone.worldX += (x - bone.worldX) * mixX;
        bone.worldY += (y - bone.worldY) * mixY;
        if (!tangents) {
            // Chains point each bone at where the next one starts.
            float nx = 0, ny = 0, unused = 0;
            world.point(distance + spaces[i], nx, ny, unused);
            // Both ends are path points, not the blended bone origin, so the angle does not depend
            // on mixX and mixY.
            angle = atan2Deg(ny - y, nx - x);
            if (data.rotateMode == RotateMode::ChainScale && lengths[i] > 1e-5f) {
                // Stretches the x axis alone, toward the gap: length 100, gap 150 and mixRotate
                // 0.5 give (1.5 - 1) * 0.5 + 1 = 1.25.
                const float s = (std::hypot(nx - x, ny - y) / lengths[i] - 1) * mixRotate + 1;
                bone.a *= s;
                bone.c *= s;
            }
        }
        if (mixRotate != 0) {
            // A negative determinant means the bone is mirrored, and its offset then turns the
            // other way.
            const float offset = bone.a * bone.d - bone.b * bone.c > 0 ? data.offsetRotation : -data.offsetRotation;
            // Wrapping before the mix takes the short way round: a difference of 350 becomes -10,
            // so half a mix turns by -5.
            bone.rotateWorld(wrapDegrees(angle + offset - bone.worldRotationX()) * mixRotate);
        }
        // Must come after the world values are final, since the applied pose is worked out from
        // them.
        bone.updateAppliedTransform();
        distance += spaces[i];
    }
}

} // namespace spine
