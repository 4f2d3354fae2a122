#include "Platform/Spine/IkConstraint.h"

#include "Platform/Spine/MathUtil.h"
#include "Platform/Spine/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace spine {

IkConstraint::IkConstraint(const IkConstraintData& data, Skeleton& skeleton)
    : data_(&data), target_(&skeleton.bones()[static_cast<size_t>(data.target)]) {
    for (int index : data.bones)
        bones_.push_back(&skeleton.bones()[static_cast<size_t>(index)]);
    setToSetupPose();
}

void IkConstraint::setToSetupPose() {
    mix = data_->mix;
    softness = data_->softness;
    bendDirection = data_->bendDirection;
    compress = data_->compress;
    stretch = data_->stretch;
}

void IkConstraint::update() {
    if (mix == 0 || bones_.empty())
        return;
    if (bones_.size() == 1)
        apply(*bones_[0], target_->worldX, target_->worldY, compress, stretch, data_->uniform, mix);
    else
        apply(*bones_[0], *bones_[1], target_->worldX, target_->worldY, bendDirection, stretch, data_->uniform, softness,
              mix);
}

void IkConstraint::apply(Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform,
                         float alpha) {
    // The target as seen from the bone's origin, in the space its local pose is given in.
    float px = 0, py = 0;
    bone.worldToParent(targetX, targetY, px, py);
    const float tx = px - bone.ax, ty = py - bone.ay;
    float turn = atan2Deg(ty, tx) - bone.ashearX - bone.arotation;
    if (bone.ascaleX < 0)
        turn += 180;
    turn = wrapDegrees(turn);
    float sx = bone.ascaleX, sy = bone.ascaleY;
    if (compress || stretch) {
        const float length = bone.data().length * sx;
        const float distance = std::sqrt(tx * tx + ty * ty);
        if (std::fabs(length) > 1e-4f && ((compress && distance < length) || (stretch && distance > length))) {
            const float s = (distance / length - 1) * alpha + 1;
            sx *= s;
            if (uniform)
                sy *= s;
        }
    }
    bone.updateWorldTransformWith(bone.ax, bone.ay, bone.arotation + turn * alpha, sx, sy, bone.ashearX, bone.ashearY);
}

void IkConstraint::apply(Bone& parent, Bone& child, float targetX, float targetY, int bendDirection, bool stretch,
                         bool uniform, float softness, float alpha) {
    // Everything in the space of the parent's local pose: its origin, the joint (the child's
    // origin), the child's end and the target.
    const float ox = parent.ax, oy = parent.ay;
    float jx = 0, jy = 0, ex = 0, ey = 0, tx = 0, ty = 0;
    parent.worldToParent(child.worldX, child.worldY, jx, jy);
    float endX = 0, endY = 0;
    child.localToWorld(child.data().length, 0, endX, endY);
    parent.worldToParent(endX, endY, ex, ey);
    parent.worldToParent(targetX, targetY, tx, ty);
    const float l1 = std::hypot(jx - ox, jy - oy), l2 = std::hypot(ex - jx, ey - jy);
    float dx = tx - ox, dy = ty - oy;
    float d = std::hypot(dx, dy);
    if (l1 < 1e-4f || d < 1e-4f) {
        child.updateWorldTransformWith(child.ax, child.ay, child.arotation, child.ascaleX, child.ascaleY, child.ashearX,
                                       child.ashearY);
        apply(child, targetX, targetY, false, stretch, uniform, alpha);
        return;
    }
    // Softness eases the reach near full extension: the last `softness` units before the chain
    // is straight are approached along a quadratic instead of snapping straight.
    float reach = 1; // fraction of the way to the target that the chain aims at
    const float soft = std::max(softness, 0.0f);
    if (soft > 0) {
        const float start = l1 + l2 - soft;
        if (d > start) {
            const float p = std::min(1.0f, (d - start) / (soft * 2)) - 1;
            const float aimed = start + soft * (1 - p * p);
            reach = aimed / d;
            dx *= reach;
            dy *= reach;
            d = aimed;
        }
    }
    float psx = parent.ascaleX, psy = parent.ascaleY;
    float bend = 0; // the angle between the parent's direction and the target's, at the origin
    if (stretch && d > l1 + l2 && l1 + l2 > 1e-4f) {
        const float s = (d / (l1 + l2) - 1) * alpha + 1;
        psx *= s;
        if (uniform)
            psy *= s;
    } else {
        const float cosine = std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.0f, 1.0f);
        bend = std::acos(cosine) / kDegRad * (bendDirection < 0 ? -1.0f : 1.0f);
    }
    const float wanted = atan2Deg(dy, dx) - bend;
    const float current = atan2Deg(jy - oy, jx - ox);
    parent.updateWorldTransformWith(parent.ax, parent.ay, parent.arotation + wrapDegrees(wanted - current) * alpha, psx,
                                    psy, parent.ashearX, parent.ashearY);
    child.updateWorldTransformWith(child.ax, child.ay, child.arotation, child.ascaleX, child.ascaleY, child.ashearX,
                                   child.ashearY);
    // The child then points at the (softened) target.
    const float pwx = parent.worldX, pwy = parent.worldY;
    apply(child, pwx + (targetX - pwx) * reach, pwy + (targetY - pwy) * reach, false, false, false, alpha);
}

} // namespace spine
