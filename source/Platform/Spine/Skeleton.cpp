/*
 * Poses a skeleton: bones turn local values into world matrices, slots carry what is shown, and
 * constraints adjust bones in between. The update cache puts bones and active constraints into one
 * list of steps, in which a constraint follows the bones it reads and the bones below the ones it
 * moved come after it; the world update then just plays that list. A matrix keeps the x axis in a
 * and c and the y axis in b and d. The skeleton's mirror enters at the root, so code that takes a
 * parent's matrix apart has to factor it out first.
 */
#include "Platform/Spine/Skeleton.h"

#include "Platform/Spine/MathUtil.h"

#include <algorithm>
#include <atomic>

namespace spine {

namespace {
// Shared by all skeletons. Bones read it one by one while they are posed, so it should change
// between updates and not during one.
std::atomic<bool> yDownSwitch{false};
}

Bone::Bone(BoneData& data, Skeleton& skeleton, Bone* parent) : data_(&data), skeleton_(&skeleton), parent_(parent) {
    setToSetupPose();
}

void Bone::setYDown(bool yDown) { yDownSwitch = yDown; }
bool Bone::isYDown() { return yDownSwitch; }

// Resets the local values only; the world matrix stays as it was until the next world update.
void Bone::setToSetupPose() {
    x = data_->x;
    y = data_->y;
    rotation = setupRotation();
    scaleX = data_->scaleX;
    scaleY = data_->scaleY;
    shearX = data_->shearX;
    shearY = data_->shearY;
}

namespace {

// The skeleton's flips (and the y-down switch) act as a final mirror of the whole pose.
float mirrorX(const Skeleton& skeleton) { return skeleton.flipX ? -1.0f : 1.0f; }
// The two mirrors cancel: flipY together with y-down gives 1.
float mirrorY(const Skeleton& skeleton) { return (skeleton.flipY ? -1.0f : 1.0f) * (Bone::isYDown() ? -1.0f : 1.0f); }

} // namespace

// Builds the world matrix from the values passed in, which hide the bone's own fields of the same
// names, and records them as the applied pose. The parent's world transform must already be
// current.
void Bone::updateWorldTransformWith(float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                                    float shearY) {
    ax = x;
    ay = y;
    arotation = rotation;
    ascaleX = scaleX;
    ascaleY = scaleY;
    ashearX = shearX;
    ashearY = shearY;
    const float sx = mirrorX(*skeleton_), sy = mirrorY(*skeleton_);
    // The x axis points along rotation + shearX and the y axis 90 degrees further on. Rotation 90
    // with scaleX 2 gives la = 0, lc = 2.
    float la = cosDeg(rotation + shearX) * scaleX, lb = cosDeg(rotation + 90 + shearY) * scaleY;
    float lc = sinDeg(rotation + shearX) * scaleX, ld = sinDeg(rotation + 90 + shearY) * scaleY;

    if (!parent_) {
        // The mirror enters here once, and children inherit it through the parent's matrix. That
        // is why Normal mode below returns without applying it again.
        a = la * sx;
        b = lb * sx;
        c = lc * sy;
        d = ld * sy;
        worldX = x * sx + skeleton_->x;
        worldY = y * sy + skeleton_->y;
        return;
    }
    const Bone& p = *parent_;
    // The position goes through the parent's full matrix whatever the transform mode; the modes
    // change only the axes.
    worldX = p.a * x + p.b * y + p.worldX;
    worldY = p.c * x + p.d * y + p.worldY;

    // The parent's linear part without the skeleton's mirror (which is its own inverse).
    const float pa = p.a * sx, pb = p.b * sx, pc = p.c * sy, pd = p.d * sy;
    switch (data_->transformMode) {
    case TransformMode::Normal:
        a = p.a * la + p.b * lc;
        b = p.a * lb + p.b * ld;
        c = p.c * la + p.d * lc;
        d = p.c * lb + p.d * ld;
        return;
    case TransformMode::OnlyTranslation:
        a = la;
        b = lb;
        c = lc;
        d = ld;
        break;
    case TransformMode::NoRotationOrReflection: {
        // Keep the parent's scale, taken along its own axes, but none of its rotation or mirror:
        // M = R(t) * diag(s1, s2) * R(-t), with t the parent's x-axis direction.
        float len = std::sqrt(pa * pa + pc * pc);
        float s1, s2, t;
        if (len > 1e-4f) {
            s1 = len;
            // The determinant is the area spanned by the parent's axes, so dividing by the x
            // length leaves the y scale across it; fabs drops the mirror. A parent turned by 90
            // degrees with scales 2 and 3 has pb = -3 and pc = 2, so the area is 6, s1 = 2 and s2
            // = 3.
            s2 = std::fabs(pa * pd - pb * pc) / len;
            t = atan2Deg(pc, pa);
        } else {
            // With the x axis collapsed, the direction comes from the y axis, 90 degrees back.
            s1 = 0;
            s2 = std::sqrt(pb * pb + pd * pd);
            t = atan2Deg(pd, pb) - 90;
        }
        float ct = cosDeg(t), st = sinDeg(t);
        // With t = 90, s1 = 2 and s2 = 3 this gives m00 = 3, m11 = 2 and m01 = 0: the parent's y
        // scale acts along world x, yet nothing is turned.
        float m00 = s1 * ct * ct + s2 * st * st, m11 = s1 * st * st + s2 * ct * ct;
        float m01 = (s1 - s2) * ct * st;
        a = m00 * la + m01 * lc;
        b = m00 * lb + m01 * ld;
        c = m01 * la + m11 * lc;
        d = m01 * lb + m11 * ld;
        break;
    }
    case TransformMode::NoScale:
    case TransformMode::NoScaleOrReflection: {
        // The parent turns this bone's x axis; its length and the parent's scale are dropped.
        float cr = cosDeg(rotation), sr = sinDeg(rotation);
        // The bone's rotated x axis as the parent would turn it, reduced to a unit vector below.
        // If the parent flattens it to nothing, the bone's own rotation stands in.
        float zx = pa * cr + pb * sr, zy = pc * cr + pd * sr;
        float len = std::sqrt(zx * zx + zy * zy);
        if (len > 1e-5f) {
            zx /= len;
            zy /= len;
        } else {
            zx = cr;
            zy = sr;
        }
        // The y axis is perpendicular, mirrored only when the parent mirrors and that is kept.
        float m = (data_->transformMode == TransformMode::NoScale && pa * pd - pb * pc < 0) ? -1.0f : 1.0f;
        // Rotation is already in zx and zy, so only shear and scale are left for the local matrix.
        float ka = cosDeg(shearX) * scaleX, kb = cosDeg(90 + shearY) * scaleY;
        float kc = sinDeg(shearX) * scaleX, kd = sinDeg(90 + shearY) * scaleY;
        a = zx * ka - zy * m * kc;
        b = zx * kb - zy * m * kd;
        c = zy * ka + zx * m * kc;
        d = zy * kb + zx * m * kd;
        break;
    }
    }
    // Puts back the mirror that was left out of pa to pd. The root and Normal mode have returned
    // by now, as their matrices already contain it.
    a *= sx;
    b *= sx;
    c *= sy;
    d *= sy;
}

// Turns both axes about the bone's own origin. The world position, the applied pose and the
// children stay as they are, so callers follow up with updateAppliedTransform.
void Bone::rotateWorld(float degrees) {
    const float cr = cosDeg(degrees), sr = sinDeg(degrees);
    // The old values are copied because each axis needs both of its components from before the
    // turn.
    const float a0 = a, b0 = b, c0 = c, d0 = d;
    a = cr * a0 - sr * c0;
    b = cr * b0 - sr * d0;
    c = sr * a0 + cr * c0;
    d = sr * b0 + cr * d0;
}

void Bone::worldToParent(float wx, float wy, float& outX, float& outY) const {
    if (!parent_) {
        outX = (wx - skeleton_->x) * mirrorX(*skeleton_);
        outY = (wy - skeleton_->y) * mirrorY(*skeleton_);
        return;
    }
    const Bone& p = *parent_;
    const float det = p.a * p.d - p.b * p.c;
    // A parent squashed flat has no inverse; 0 then yields the point (0, 0) instead of infinities.
    // Normally, a parent at (10, 0) with scale 2 maps the world point (14, 6) to (2, 3).
    const float inverse = std::fabs(det) > 1e-12f ? 1 / det : 0;
    const float dx = wx - p.worldX, dy = wy - p.worldY;
    outX = (dx * p.d - dy * p.b) * inverse;
    outY = (dy * p.a - dx * p.c) * inverse;
}

// Works back from the world matrix to local values: it removes the mirror, divides out what the
// parent contributes in this transform mode, and splits the rest into rotation, scale and shear.
// Needed after a constraint has written world values directly. Different local poses can give the
// same matrix, so the result may differ from the values the bone was posed with.
void Bone::updateAppliedTransform() {
    worldToParent(worldX, worldY, ax, ay);
    // The world axes without the skeleton's mirror and without what the parent contributes.
    const float sx = mirrorX(*skeleton_), sy = mirrorY(*skeleton_);
    float wa = a * sx, wb = b * sx, wc = c * sy, wd = d * sy;
    float qa = 1, qb = 0, qc = 0, qd = 1; // the parent's part, which the local pose multiplies
    // A root counts as OnlyTranslation, because in both cases the parent's part of the axes is the
    // identity.
    const TransformMode mode = parent_ ? data_->transformMode : TransformMode::OnlyTranslation;
    const float pa = parent_ ? parent_->a * sx : 1, pb = parent_ ? parent_->b * sx : 0;
    const float pc = parent_ ? parent_->c * sy : 0, pd = parent_ ? parent_->d * sy : 1;
    if (mode == TransformMode::Normal) {
        qa = pa;
        qb = pb;
        qc = pc;
        qd = pd;
    } else if (mode == TransformMode::NoScale || mode == TransformMode::NoScaleOrReflection) {
        // The parent only turns the x axis there (taken as free of shear here).
        const float len = std::sqrt(pa * pa + pc * pc);
        const float m = (mode == TransformMode::NoScale && pa * pd - pb * pc < 0) ? -1.0f : 1.0f;
        // If the parent's x axis has collapsed, q stays the identity. Otherwise it is a pure turn,
        // with the y column negated when a mirror is kept.
        if (len > 1e-5f) {
            const float zx = pa / len, zy = pc / len;
            qa = zx;
            qb = -zy * m;
            qc = zy;
            qd = zx * m;
        }
    } else if (mode == TransformMode::NoRotationOrReflection) {
        // The same symmetric scale matrix, with the same thresholds, as in
        // updateWorldTransformWith. The two have to change together, or the applied pose stops
        // matching the world one.
        const float len = std::sqrt(pa * pa + pc * pc);
        const float s2 = len > 1e-4f ? std::fabs(pa * pd - pb * pc) / len : std::sqrt(pb * pb + pd * pd);
        const float t = len > 1e-4f ? atan2Deg(pc, pa) : atan2Deg(pd, pb) - 90;
        const float s1 = len > 1e-4f ? len : 0;
        const float ct = cosDeg(t), st = sinDeg(t);
        qa = s1 * ct * ct + s2 * st * st;
        qd = s1 * st * st + s2 * ct * ct;
        qb = qc = (s1 - s2) * ct * st;
    }
    const float det = qa * qd - qb * qc;
    const float inverse = std::fabs(det) > 1e-12f ? 1 / det : 0;
    // The inverse of q times the world axes. When q cannot be inverted everything here is 0, and
    // so are both scales below.
    const float ra = (qd * wa - qb * wc) * inverse, rb = (qd * wb - qb * wd) * inverse;
    const float rc = (qa * wc - qc * wa) * inverse, rd = (qa * wd - qc * wb) * inverse;
    // Split the local axes into rotation, scale and y shear (no x shear).
    ashearX = 0;
    ascaleX = std::sqrt(ra * ra + rc * rc);
    if (ascaleX > 1e-4f) {
        arotation = atan2Deg(rc, ra);
        float yScale = std::sqrt(rb * rb + rd * rd), yx = rb, yy = rd;
        // A mirrored result is expressed as a negative y scale, and the y axis is turned round
        // before its shear is measured. Axes (1, 0) and (0, -1) give scaleY -1 and shear 0, not a
        // shear of 180.
        if (ra * rd - rb * rc < 0) {
            yScale = -yScale;
            yx = -rb;
            yy = -rd;
        }
        ascaleY = yScale;
        ashearY = wrapDegrees(atan2Deg(yy, yx) - arotation - 90);
    } else {
        ascaleX = 0;
        ascaleY = std::sqrt(rb * rb + rd * rd);
        ashearY = 0;
        arotation = 90 - atan2Deg(rd, rb);
    }
}

float Bone::worldRotationX() const { return atan2Deg(c, a); }
// An axis length is never negative, so a mirrored bone does not show in this or in worldScaleY.
float Bone::worldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::worldScaleY() const { return std::sqrt(b * b + d * d); }

Slot::Slot(SlotData& data, Bone& bone) : color(data.color), data_(&data), bone_(&bone) {}

void Slot::setAttachment(const Attachment* attachment) {
    // Setting the attachment already shown keeps its deform and sequence index.
    if (attachment == attachment_)
        return;
    attachment_ = attachment;
    // The deform belongs to the previous attachment's vertices and must not reach the new one.
    deform.clear();
    sequenceIndex = -1;
}

void Slot::setToSetupPose() {
    color = data_->color;
    if (data_->attachmentName.empty())
        setAttachment(nullptr);
    else
        setAttachment(bone_->skeleton().getAttachment(data_->index, data_->attachmentName));
    // Needed even after setAttachment, which returns early and keeps the deform when the
    // attachment has not changed.
    deform.clear();
}

// The order matters: slots point to bones, and constraints look up bones and slots, so each vector
// is complete before the next one uses it.
Skeleton::Skeleton(SkeletonData& data) : data_(&data) {
    // Children and slots keep pointers to bones; without the reserve, a growing vector would move
    // the bones and leave those pointers dangling.
    bones_.reserve(data.bones.size());
    // A parent must come before its children in the data, since its address is taken here.
    for (BoneData& boneData : data.bones)
        bones_.emplace_back(boneData, *this, boneData.parent >= 0 ? &bones_[static_cast<size_t>(boneData.parent)] : nullptr);
    slots_.reserve(data.slots.size());
    for (SlotData& slotData : data.slots)
        slots_.emplace_back(slotData, bones_[static_cast<size_t>(slotData.bone)]);
    drawOrder_.reserve(slots_.size());
    children_.resize(bones_.size());
    for (const BoneData& boneData : data.bones)
        if (boneData.parent >= 0)
            children_[static_cast<size_t>(boneData.parent)].push_back(boneData.index);
    ikConstraints_.reserve(data.ikConstraints.size());
    for (const IkConstraintData& constraint : data.ikConstraints)
        ikConstraints_.emplace_back(constraint, *this);
    transformConstraints_.reserve(data.transformConstraints.size());
    for (const TransformConstraintData& constraint : data.transformConstraints)
        transformConstraints_.emplace_back(constraint, *this);
    pathConstraints_.reserve(data.pathConstraints.size());
    for (const PathConstraintData& constraint : data.pathConstraints)
        pathConstraints_.emplace_back(constraint, *this);
    // Comes before updateCache, which looks at the attachments the slots show to find the bones a
    // path depends on.
    setToSetupPose();
    updateCache();
}

// Goes through the constraints in order: it queues the bones one needs, then the constraint, then
// unmarks the bones below so that they are queued again. A mark in sorted_ means the bone's queued
// step still holds. With bones 0 > 1 > 2, a path on bone 0's slot and bone 1 constrained to it,
// the list becomes bone 0, bone 1, path, bone 2.
void Skeleton::updateCache() {
    cache_.clear();
    sorted_.assign(bones_.size(), false);
    struct Entry {
        const ConstraintData* data;
        UpdateStep step;
    };
    std::vector<Entry> constraints;
    for (size_t i = 0; i < ikConstraints_.size(); ++i)
        constraints.push_back({&ikConstraints_[i].data(), {UpdateStep::Ik, static_cast<int>(i)}});
    for (size_t i = 0; i < transformConstraints_.size(); ++i)
        constraints.push_back({&transformConstraints_[i].data(), {UpdateStep::Transform, static_cast<int>(i)}});
    for (size_t i = 0; i < pathConstraints_.size(); ++i)
        constraints.push_back({&pathConstraints_[i].data(), {UpdateStep::Path, static_cast<int>(i)}});
    // Being stable, it leaves constraints of equal order as IK, transform, path, each kind in its
    // data order.
    std::stable_sort(constraints.begin(), constraints.end(),
                     [](const Entry& x, const Entry& y) { return x.data->order < y.data->order; });
    for (const Entry& entry : constraints) {
        const ConstraintData& data = *entry.data;
        // Such a constraint runs only while the current skin lists its name; with no skin set it
        // is left out.
        if (data.skinRequired &&
            !(skin_ && std::find(skin_->constraints.begin(), skin_->constraints.end(), data.name) != skin_->constraints.end()))
            continue;
        if (data.bones.empty())
            continue;
        if (entry.step.kind == UpdateStep::Ik) {
            const IkConstraintData& ik = ikConstraints_[static_cast<size_t>(entry.step.index)].data();
            sortBone(ik.target);
            const int parent = ik.bones.front();
            sortBone(parent);
            if (ik.bones.size() > 1)
                sortBone(ik.bones.back());
            cache_.push_back(entry.step);
            for (int child : children_[static_cast<size_t>(parent)])
                sortReset(child);
            // The last IK bone was just unmarked along with what lies below the first, but the
            // constraint has posed it and another bone step would overwrite that. For bones 0 > 1
            // > 2 > 3 with IK on 1 and 2, only bone 3 is queued after the constraint.
            sorted_[static_cast<size_t>(ik.bones.back())] = true;
        } else if (entry.step.kind == UpdateStep::Path) {
            const PathConstraintData& path = pathConstraints_[static_cast<size_t>(entry.step.index)].data();
            const int slotBone = data_->slots[static_cast<size_t>(path.targetSlot)].bone;
            // Every path attachment the slot may show, in the skin and the default skin.
            for (const Skin* skin : {skin_, static_cast<const Skin*>(data_->defaultSkin)})
                if (skin)
                    skin->forEach([&](int slot, const Attachment& attachment) {
                        if (slot == path.targetSlot)
                            sortPathBones(&attachment, slotBone);
                    });
            // Covers an attachment that is in neither skin, as shown at the moment the cache is
            // built.
            sortPathBones(slots_[static_cast<size_t>(path.targetSlot)].attachment(), slotBone);
            for (int bone : path.bones)
                sortBone(bone);
            cache_.push_back(entry.step);
            for (int bone : path.bones)
                for (int child : children_[static_cast<size_t>(bone)])
                    sortReset(child);
            // A separate loop, because one constrained bone can be the child of another. Marking
            // inside the loop above would let a later bone's reset remove the mark, and the bone's
            // own step would then undo the constraint.
            for (int bone : path.bones)
                sorted_[static_cast<size_t>(bone)] = true;
        } else {
            const TransformConstraintData& transform =
                transformConstraints_[static_cast<size_t>(entry.step.index)].data();
            sortBone(transform.target);
            for (int bone : transform.bones) {
                // sortBone stops at a marked bone without looking at its parent. The parent may
                // have been unmarked by an earlier constraint, so it is queued explicitly.
                if (transform.local && data_->bones[static_cast<size_t>(bone)].parent >= 0)
                    sortBone(data_->bones[static_cast<size_t>(bone)].parent);
                sortBone(bone);
            }
            cache_.push_back(entry.step);
            for (int bone : transform.bones)
                for (int child : children_[static_cast<size_t>(bone)])
                    sortReset(child);
            for (int bone : transform.bones)
                sorted_[static_cast<size_t>(bone)] = true;
        }
    }
    // Queues what is left: bones no constraint needed, and those unmarked since their last step.
    for (size_t i = 0; i < bones_.size(); ++i)
        sortBone(static_cast<int>(i));
}

void Skeleton::sortPathBones(const Attachment* attachment, int slotBone) {
    const auto* path = dynamic_cast<const PathAttachment*>(attachment);
    if (!path)
        return;
    // Without weights, the vertices depend on the slot's bone alone.
    if (!path->weighted()) {
        sortBone(slotBone);
        return;
    }
    // Per vertex: a bone count, then that many bone indices.
    for (size_t i = 0; i < path->bones.size();) {
        // The list 2, 0, 3, 1, 5 means a vertex on bones 0 and 3, then one on bone 5.
        const size_t count = static_cast<size_t>(path->bones[i++]);
        for (size_t k = 0; k < count && i < path->bones.size(); ++k)
            sortBone(path->bones[i++]);
    }
}

// The recursion queues unmarked ancestors first, so a bone's step finds its parent's world
// transform ready.
void Skeleton::sortBone(int bone) {
    if (sorted_[static_cast<size_t>(bone)])
        return;
    const int parent = data_->bones[static_cast<size_t>(bone)].parent;
    if (parent >= 0)
        sortBone(parent);
    sorted_[static_cast<size_t>(bone)] = true;
    cache_.push_back({UpdateStep::BoneStep, bone});
}

// Only removes marks: steps already queued stay, so a bone can appear in the list more than once,
// before and after a constraint.
void Skeleton::sortReset(int bone) {
    // Updated again after the constraint that moved an ancestor; so are its children.
    if (!sorted_[static_cast<size_t>(bone)])
        return;
    for (int child : children_[static_cast<size_t>(bone)])
        sortReset(child);
    sorted_[static_cast<size_t>(bone)] = false;
}

// Local values and constraint mixes have to be set beforehand. A bone step rebuilds the matrix
// from local values, so the list's order alone protects what a constraint has written.
void Skeleton::updateWorldTransform() {
    for (const UpdateStep& step : cache_) {
        switch (step.kind) {
        case UpdateStep::BoneStep:
            bones_[static_cast<size_t>(step.index)].updateWorldTransform();
            break;
        case UpdateStep::Ik:
            ikConstraints_[static_cast<size_t>(step.index)].update();
            break;
        case UpdateStep::Transform:
            transformConstraints_[static_cast<size_t>(step.index)].update();
            break;
        case UpdateStep::Path:
            pathConstraints_[static_cast<size_t>(step.index)].update();
            break;
        }
    }
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

// Also resets the constraints' animated values, not just the bones.
void Skeleton::setBonesToSetupPose() {
    for (Bone& bone : bones_)
        bone.setToSetupPose();
    for (IkConstraint& constraint : ikConstraints_)
        constraint.setToSetupPose();
    for (TransformConstraint& constraint : transformConstraints_)
        constraint.setToSetupPose();
    for (PathConstraint& constraint : pathConstraints_)
        constraint.setToSetupPose();
}

// Restores the draw order to slot order as well, dropping any reordering.
void Skeleton::setSlotsToSetupPose() {
    drawOrder_.clear();
    for (Slot& slot : slots_) {
        drawOrder_.push_back(&slot);
        slot.setToSetupPose();
    }
}

// Swaps attachments for their counterparts in the new skin. Passing null changes the skin but
// leaves the slots showing what they did.
void Skeleton::setSkin(const Skin* skin) {
    if (skin == skin_)
        return;
    if (skin) {
        for (Slot& slot : slots_) {
            const Attachment* next = nullptr;
            if (skin_) {
                // The attachment the old skin (or the default skin) holds keeps its key.
                const std::string* key = slot.attachment() ? skin_->keyOf(slot.data().index, slot.attachment()) : nullptr;
                if (!key && slot.attachment() && data_->defaultSkin)
                    key = data_->defaultSkin->keyOf(slot.data().index, slot.attachment());
                if (key)
                    next = skin->find(slot.data().index, *key);
            } else if (!slot.data().attachmentName.empty()) {
                // With no previous skin, the setup attachment's name is looked up instead,
                // whatever the slot shows now.
                next = skin->find(slot.data().index, slot.data().attachmentName);
            }
            // A slot without a counterpart in the new skin keeps its attachment.
            if (next)
                slot.setAttachment(next);
        }
    }
    skin_ = skin;
    // The skin decides which skin-bound constraints run and which path attachments count, so the
    // step list has to be rebuilt.
    updateCache();
}

bool Skeleton::setSkin(std::string_view name) {
    const Skin* skin = data_->findSkin(name);
    if (!skin)
        return false;
    setSkin(skin);
    return true;
}

// The current skin wins over the default skin, so a skin needs to hold only the attachments it
// replaces.
const Attachment* Skeleton::getAttachment(int slotIndex, std::string_view name) const {
    if (skin_)
        if (const Attachment* found = skin_->find(slotIndex, name))
            return found;
    if (data_->defaultSkin && data_->defaultSkin != skin_)
        return data_->defaultSkin->find(slotIndex, name);
    return nullptr;
}

bool Skeleton::setAttachment(std::string_view slotName, std::string_view attachmentName) {
    Slot* slot = findSlot(slotName);
    if (!slot)
        return false;
    // An empty name clears the slot and counts as success, while an unknown name returns false and
    // leaves the slot unchanged.
    if (attachmentName.empty()) {
        slot->setAttachment(nullptr);
        return true;
    }
    const Attachment* attachment = getAttachment(slot->data().index, attachmentName);
    if (!attachment)
        return false;
    slot->setAttachment(attachment);
    return true;
}

namespace {
// Returns the first match, as a pointer into the vector itself, so changes through it affect the
// live constraint.
template <typename T> T* findConstraint(std::vector<T>& constraints, std::string_view name) {
    for (T& constraint : constraints)
        if (constraint.data().name == name)
            return &constraint;
    return nullptr;
}
} // namespace

IkConstraint* Skeleton::findIkConstraint(std::string_view name) { return findConstraint(ikConstraints_, name); }

TransformConstraint* Skeleton::findTransformConstraint(std::string_view name) {
    return findConstraint(transformConstraints_, name);
}

PathConstraint* Skeleton::findPathConstraint(std::string_view name) { return findConstraint(pathConstraints_, name); }

// Scans the bones by name on each call, so code that runs every frame does better to keep the
// pointer.
Bone* Skeleton::findBone(std::string_view name) {
    for (Bone& bone : bones_)
        if (bone.data().name == name)
            return &bone;
    return nullptr;
}

Slot* Skeleton::findSlot(std::string_view name) {
    for (Slot& slot : slots_)
        if (slot.data().name == name)
            return &slot;
    return nullptr;
}

} // namespace spine
