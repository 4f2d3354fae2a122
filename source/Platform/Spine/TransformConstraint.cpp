/*
 * Pulls a set of bones toward a target bone, with separate mixes for rotation, x, y, scale x,
 * scale y and shear y. The data's local and relative flags pick one of four methods. The world
 * pair edits each bone's matrix and position in place and finishes with updateAppliedTransform;
 * the local pair computes new local values and passes them to updateWorldTransformWith. All four
 * read the target's current transform, so the target has to be posed before update runs. The mixes
 * start from the data and can be changed between updates, as TransformConstraintTimeline does.
 */
#include "Platform/Spine/TransformConstraint.h"

#include "Platform/Spine/MathUtil.h"
#include "Platform/Spine/Skeleton.h"

#include <cmath>

namespace spine {

// Keeps pointers to the data and into the skeleton's bones, so both must outlive the constraint
// and the bones must not move in memory. Indices are used unchecked.
TransformConstraint::TransformConstraint(const TransformConstraintData& data, Skeleton& skeleton)
    : data_(&data), target_(&skeleton.bones()[static_cast<size_t>(data.target)]) {
    for (int index : data.bones)
        bones_.push_back(&skeleton.bones()[static_cast<size_t>(index)]);
    setToSetupPose();
}

void TransformConstraint::setToSetupPose() {
    mixRotate = data_->mixRotate;
    mixX = data_->mixX;
    mixY = data_->mixY;
    mixScaleX = data_->mixScaleX;
    mixScaleY = data_->mixScaleY;
    mixShearY = data_->mixShearY;
}

void TransformConstraint::update() {
    // With all mixes at 0 no bone is touched, not even recomputed.
    if (mixRotate == 0 && mixX == 0 && mixY == 0 && mixScaleX == 0 && mixScaleY == 0 && mixShearY == 0)
        return;
    if (data_->local) {
        if (data_->relative)
            applyRelativeLocal();
        else
            applyAbsoluteLocal();
    } else {
        if (data_->relative)
            applyRelativeWorld();
        else
            applyAbsoluteWorld();
    }
}

namespace {

// Offsets given in the target's frame turn the other way when the target is mirrored.
float mirrored(const Bone& target, float degrees) {
    // The sign of the determinant tells mirroring: a = 1, d = 1 keeps 30, while a = -1, d = 1
    // gives -30. A determinant of 0 also flips the sign.
    return target.a * target.d - target.b * target.c > 0 ? degrees : -degrees;
}

} // namespace

void TransformConstraint::applyAbsoluteWorld() {
    const TransformConstraintData& data = *data_;
    const Bone& target = *target_;
    const float offsetRotation = mirrored(target, data.offsetRotation);
    const float offsetShearY = mirrored(target, data.offsetShearY);
    // The columns (a, c) and (b, d) are the world x and y axes; their lengths are the world
    // scales.
    const float targetScaleX = std::hypot(target.a, target.c), targetScaleY = std::hypot(target.b, target.d);
    for (Bone* bone : bones_) {
        if (mixRotate != 0)
            bone->rotateWorld(wrapDegrees(target.worldRotationX() - bone->worldRotationX() + offsetRotation) * mixRotate);
        if (mixX != 0 || mixY != 0) {
            float x = 0, y = 0;
            // The offset is a point in the target's own frame, so it turns and scales with the
            // target.
            target.localToWorld(data.offsetX, data.offsetY, x, y);
            bone->worldX += (x - bone->worldX) * mixX;
            bone->worldY += (y - bone->worldY) * mixY;
        }
        if (mixScaleX != 0) {
            const float s = std::hypot(bone->a, bone->c);
            // A nearly collapsed axis has no usable direction and would divide by about zero, so
            // it is left alone.
            if (s > 1e-5f) {
                // The ratio of new to old length: from 2 toward 4 at mix 0.5 the length becomes 3,
                // so k is 1.5 and the direction stays.
                const float k = (s + (targetScaleX - s + data.offsetScaleX) * mixScaleX) / s;
                bone->a *= k;
                bone->c *= k;
            }
        }
        if (mixScaleY != 0) {
            const float s = std::hypot(bone->b, bone->d);
            if (s > 1e-5f) {
                const float k = (s + (targetScaleY - s + data.offsetScaleY) * mixScaleY) / s;
                bone->b *= k;
                bone->d *= k;
            }
        }
        if (mixShearY != 0) {
            // The angle between the y and x axes moves toward the target's.
            const float by = atan2Deg(bone->d, bone->b);
            // Measured after the rotation and scale steps above, so the bone's gap is that of its
            // updated axes. With a gap of 90 against the target's 60, mix 0.5 turns the y axis by
            // -15.
            const float targetGap = atan2Deg(target.d, target.b) - atan2Deg(target.c, target.a);
            const float boneGap = by - atan2Deg(bone->c, bone->a);
            const float r = by + wrapDegrees(targetGap - boneGap + offsetShearY) * mixShearY;
            // The old length is taken before b and d are overwritten, so the shear changes only
            // the direction.
            const float s = std::hypot(bone->b, bone->d);
            bone->b = cosDeg(r) * s;
            bone->d = sinDeg(r) * s;
        }
        // Has to follow the last edit of the world values.
        bone->updateAppliedTransform();
    }
}

// Adds the target's transform on top of the bone's own instead of closing the gap between them, so
// the bone's current values do not enter the differences.
void TransformConstraint::applyRelativeWorld() {
    const TransformConstraintData& data = *data_;
    const Bone& target = *target_;
    const float offsetRotation = mirrored(target, data.offsetRotation);
    const float offsetShearY = mirrored(target, data.offsetShearY);
    for (Bone* bone : bones_) {
        if (mixRotate != 0)
            bone->rotateWorld(wrapDegrees(target.worldRotationX() + offsetRotation) * mixRotate);
        if (mixX != 0 || mixY != 0) {
            float x = 0, y = 0;
            target.localToWorld(data.offsetX, data.offsetY, x, y);
            bone->worldX += x * mixX;
            bone->worldY += y * mixY;
        }
        if (mixScaleX != 0) {
            // The target's departure from scale 1 becomes a factor: 1.5 at mix 0.5 gives 1.25.
            // Nothing is divided by the bone's length, so no guard is needed.
            const float k = (std::hypot(target.a, target.c) - 1 + data.offsetScaleX) * mixScaleX + 1;
            bone->a *= k;
            bone->c *= k;
        }
        if (mixScaleY != 0) {
            const float k = (std::hypot(target.b, target.d) - 1 + data.offsetScaleY) * mixScaleY + 1;
            bone->b *= k;
            bone->d *= k;
        }
        if (mixShearY != 0) {
            const float targetGap = atan2Deg(target.d, target.b) - atan2Deg(target.c, target.a);
            // Unsheared axes are 90 degrees apart, so only the target's departure from that is
            // added.
            const float r = atan2Deg(bone->d, bone->b) + wrapDegrees(targetGap - 90 + offsetShearY) * mixShearY;
            const float s = std::hypot(bone->b, bone->d);
            bone->b = cosDeg(r) * s;
            bone->d = sinDeg(r) * s;
        }
        bone->updateAppliedTransform();
    }
}

// Works on the applied local values, so each bone is compared with the target in terms of its own
// parent and not in world space.
void TransformConstraint::applyAbsoluteLocal() {
    const TransformConstraintData& data = *data_;
    const Bone& target = *target_;
    for (Bone* bone : bones_) {
        float rotation = bone->arotation;
        if (mixRotate != 0)
            rotation += wrapDegrees(target.arotation - rotation + data.offsetRotation) * mixRotate;
        float x = bone->ax, y = bone->ay;
        // No test of the mix is needed, as 0 adds nothing.
        x += (target.ax - x + data.offsetX) * mixX;
        y += (target.ay - y + data.offsetY) * mixY;
        float scaleX = bone->ascaleX, scaleY = bone->ascaleY;
        // A scale of exactly 0 stays 0, so a bone collapsed on an axis is not brought back.
        if (mixScaleX != 0 && scaleX != 0)
            scaleX += (target.ascaleX - scaleX + data.offsetScaleX) * mixScaleX;
        if (mixScaleY != 0 && scaleY != 0)
            scaleY += (target.ascaleY - scaleY + data.offsetScaleY) * mixScaleY;
        float shearY = bone->ashearY;
        if (mixShearY != 0)
            shearY += wrapDegrees(target.ashearY - shearY + data.offsetShearY) * mixShearY;
        // Shear x has no mix and passes through unchanged.
        bone->updateWorldTransformWith(x, y, rotation, scaleX, scaleY, bone->ashearX, shearY);
    }
}

void TransformConstraint::applyRelativeLocal() {
    const TransformConstraintData& data = *data_;
    const Bone& target = *target_;
    for (Bone* bone : bones_) {
        // The angle is not wrapped: a target at 270 with mix 0.5 adds 135, not -45.
        const float rotation = bone->arotation + (target.arotation + data.offsetRotation) * mixRotate;
        const float x = bone->ax + (target.ax + data.offsetX) * mixX;
        const float y = bone->ay + (target.ay + data.offsetY) * mixY;
        // Mix 0 makes the factor 1. A target scale of 2 at mix 0.5 makes it 1.5, taking a bone
        // scale of 3 to 4.5.
        const float scaleX = bone->ascaleX * (((target.ascaleX - 1 + data.offsetScaleX) * mixScaleX) + 1);
        const float scaleY = bone->ascaleY * (((target.ascaleY - 1 + data.offsetScaleY) * mixScaleY) + 1);
        const float shearY = bone->ashearY + (target.ashearY + data.offsetShearY) * mixShearY;
        bone->updateWorldTransformWith(x, y, rotation, scaleX, scaleY, bone->ashearX, shearY);
    }
}

} // namespace spine
