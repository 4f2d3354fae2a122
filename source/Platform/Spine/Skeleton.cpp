#include "Platform/Spine/Skeleton.h"

#include "Platform/Spine/MathUtil.h"

#include <atomic>

namespace spine {

namespace {
std::atomic<bool> yDownSwitch{false};
}

Bone::Bone(BoneData& data, Skeleton& skeleton, Bone* parent) : data_(&data), skeleton_(&skeleton), parent_(parent) {
    setToSetupPose();
}

void Bone::setYDown(bool yDown) { yDownSwitch = yDown; }
bool Bone::isYDown() { return yDownSwitch; }

void Bone::setToSetupPose() {
    x = data_->x;
    y = data_->y;
    rotation = data_->rotation;
    scaleX = data_->scaleX;
    scaleY = data_->scaleY;
    shearX = data_->shearX;
    shearY = data_->shearY;
}

void Bone::updateWorldTransform() {
    // The skeleton's flips (and the y-down switch) act as a final mirror of the whole pose.
    const float sx = skeleton_->flipX ? -1.0f : 1.0f;
    const float sy = (skeleton_->flipY ? -1.0f : 1.0f) * (isYDown() ? -1.0f : 1.0f);
    float la = cosDeg(rotation + shearX) * scaleX, lb = cosDeg(rotation + 90 + shearY) * scaleY;
    float lc = sinDeg(rotation + shearX) * scaleX, ld = sinDeg(rotation + 90 + shearY) * scaleY;

    if (!parent_) {
        a = la * sx;
        b = lb * sx;
        c = lc * sy;
        d = ld * sy;
        worldX = x * sx + skeleton_->x;
        worldY = y * sy + skeleton_->y;
        return;
    }
    const Bone& p = *parent_;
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
            s2 = std::fabs(pa * pd - pb * pc) / len;
            t = atan2Deg(pc, pa);
        } else {
            s1 = 0;
            s2 = std::sqrt(pb * pb + pd * pd);
            t = atan2Deg(pd, pb) - 90;
        }
        float ct = cosDeg(t), st = sinDeg(t);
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
        float ka = cosDeg(shearX) * scaleX, kb = cosDeg(90 + shearY) * scaleY;
        float kc = sinDeg(shearX) * scaleX, kd = sinDeg(90 + shearY) * scaleY;
        a = zx * ka - zy * m * kc;
        b = zx * kb - zy * m * kd;
        c = zy * ka + zx * m * kc;
        d = zy * kb + zx * m * kd;
        break;
    }
    }
    a *= sx;
    b *= sx;
    c *= sy;
    d *= sy;
}

float Bone::worldRotationX() const { return atan2Deg(c, a); }
float Bone::worldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::worldScaleY() const { return std::sqrt(b * b + d * d); }

Slot::Slot(SlotData& data, Bone& bone) : color(data.color), data_(&data), bone_(&bone) {}

void Slot::setAttachment(const Attachment* attachment) {
    if (attachment == attachment_)
        return;
    attachment_ = attachment;
    deform.clear();
}

void Slot::setToSetupPose() {
    color = data_->color;
    if (data_->attachmentName.empty())
        setAttachment(nullptr);
    else
        setAttachment(bone_->skeleton().getAttachment(data_->index, data_->attachmentName));
    deform.clear();
}

Skeleton::Skeleton(SkeletonData& data) : data_(&data) {
    bones_.reserve(data.bones.size());
    for (BoneData& boneData : data.bones)
        bones_.emplace_back(boneData, *this, boneData.parent >= 0 ? &bones_[static_cast<size_t>(boneData.parent)] : nullptr);
    slots_.reserve(data.slots.size());
    for (SlotData& slotData : data.slots)
        slots_.emplace_back(slotData, bones_[static_cast<size_t>(slotData.bone)]);
    drawOrder_.reserve(slots_.size());
    setToSetupPose();
}

void Skeleton::updateWorldTransform() {
    for (Bone& bone : bones_)
        bone.updateWorldTransform();
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& bone : bones_)
        bone.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    drawOrder_.clear();
    for (Slot& slot : slots_) {
        drawOrder_.push_back(&slot);
        slot.setToSetupPose();
    }
}

void Skeleton::setSkin(const Skin* skin) {
    if (skin == skin_)
        return;
    if (skin) {
        for (Slot& slot : slots_) {
            const Attachment* next = nullptr;
            if (skin_) {
                if (slot.attachment())
                    next = skin->find(slot.data().index, slot.attachment()->name());
            } else if (!slot.data().attachmentName.empty()) {
                next = skin->find(slot.data().index, slot.data().attachmentName);
            }
            if (next)
                slot.setAttachment(next);
        }
    }
    skin_ = skin;
}

bool Skeleton::setSkin(std::string_view name) {
    const Skin* skin = data_->findSkin(name);
    if (!skin)
        return false;
    setSkin(skin);
    return true;
}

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
