/*
 * Turns keyed animation data into changes to a skeleton's bones, slots, draw order and
 * constraints. Numeric timelines share one path: ValueTimeline samples the keys, or takes setup
 * values before the first one, and passes the result to the subclass's setTo, which blends it in
 * by alpha. Attachment, deform, draw order and sequence timelines find the key for the time
 * themselves and write to the slot or the draw order directly. Deform and sequence timelines act
 * only while the slot shows their attachment, so an attachment change due at the same time has to
 * be applied before them. Key vectors kept here are appended to unsorted and then binary-searched,
 * so keys must be added in ascending time.
 */
#include "Platform/Spine/Timelines.h"

#include "Platform/Spine/MathUtil.h"
#include "Platform/Spine/Skeleton.h"

#include <algorithm>

namespace spine {

namespace {

// The value fills the top byte of a property id, which keeps ids of different families apart.
// Counting from 1 leaves 0 free for the fallback in boneId.
enum Family : uint64_t {
    kRotate = 1, kTranslate, kScale, kShear, kColor, kAttachment, kDeform, kDrawOrder, kEvent, kIk, kTransform, kSequence, kPath
};

// Packs an id as family in bits 56 and up, mask in bits 52 to 55, index in bits 32 to 51 and extra
// in the low 32. TranslateY on bone 5 gives 0x0220000500000000. The mask is not trimmed, so a
// value above 15 would spill into the family.
uint64_t makeId(uint64_t family, uint64_t mask, uint64_t index, uint64_t extra = 0) {
    return family << 56 | mask << 52 | (index & 0xFFFFFu) << 32 | (extra & 0xFFFFFFFFu);
}

// The mask has bit 1 for x and bit 2 for y, so a two-axis property gets 3. Its id therefore
// differs from that of either single axis on the same bone.
uint64_t boneId(BoneProperty p, int bone) {
    auto index = static_cast<uint64_t>(bone);
    switch (p) {
    case BoneProperty::Rotate: return makeId(kRotate, 1, index);
    case BoneProperty::Translate: return makeId(kTranslate, 3, index);
    case BoneProperty::TranslateX: return makeId(kTranslate, 1, index);
    case BoneProperty::TranslateY: return makeId(kTranslate, 2, index);
    case BoneProperty::Scale: return makeId(kScale, 3, index);
    case BoneProperty::ScaleX: return makeId(kScale, 1, index);
    case BoneProperty::ScaleY: return makeId(kScale, 2, index);
    case BoneProperty::Shear: return makeId(kShear, 3, index);
    case BoneProperty::ShearX: return makeId(kShear, 1, index);
    case BoneProperty::ShearY: return makeId(kShear, 2, index);
    }
    // Reached only by a value outside the enum; no id built above is 0.
    return 0;
}

// At alpha 1 or more the target is assigned outright, so it is hit exactly with no rounding and no
// overshoot. Below that, 10 toward 20 at 0.25 gives 12.5.
void mix(float& current, float target, float alpha) {
    current = alpha >= 1 ? target : current + (target - current) * alpha;
}

// Turns the short way round.
void mixAngle(float& current, float target, float alpha) {
    // From 350 toward 10 the difference of -340 wraps to 20, so alpha 0.5 gives 360. The result
    // itself is not wrapped back.
    current = alpha >= 1 ? target : current + wrapDegrees(target - current) * alpha;
}

// Index of the last key at or before the time, or -1 before the first key or with no keys. With
// times 0, 1, 2, time 1 gives 1: a key counts from its own moment on. Among keys of equal time the
// last one wins.
int discreteFrame(const std::vector<float>& times, float time) {
    return static_cast<int>(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
}

} // namespace

// Sizes the Keyframes in the constructor, so it has to agree with how many entries of v setTo
// reads for the property.
int BoneTimeline::channelsOf(BoneProperty p) {
    switch (p) {
    case BoneProperty::Translate:
    case BoneProperty::Scale:
    case BoneProperty::Shear:
        return 2;
    default:
        return 1;
    }
}

void ValueTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    float values[Keyframes::kMaxChannels];
    // Before the first key the setup values stand in, still blended by alpha. The empty check
    // comes first because keys.time(0) needs a key to exist.
    if (keys.count() == 0 || time < keys.time(0))
        setupValues(skeleton, values);
    else
        keys.sample(time, values);
    setTo(skeleton, values, alpha);
}

// Same blend as apply, but with the setup values whatever the keys hold.
void ValueTimeline::toSetup(Skeleton& skeleton, float alpha) const {
    float values[Keyframes::kMaxChannels];
    setupValues(skeleton, values);
    setTo(skeleton, values, alpha);
}

BoneTimeline::BoneTimeline(BoneProperty property, int boneIndex)
    : ValueTimeline(boneId(property, boneIndex), channelsOf(property)), property_(property), bone_(boneIndex) {}

void BoneTimeline::setupValues(const Skeleton&, float* out) const {
    bool scale = property_ == BoneProperty::Scale || property_ == BoneProperty::ScaleX || property_ == BoneProperty::ScaleY;
    // These are neutral key values, not the pose itself: setTo adds 0 to the setup value or
    // multiplies it by 1. Both entries are written even for one channel, so the buffer needs room
    // for two.
    out[0] = out[1] = scale ? 1.0f : 0.0f;
}

void BoneTimeline::setTo(Skeleton& skeleton, const float* v, float alpha) const {
    Bone& bone = skeleton.bones()[static_cast<size_t>(bone_)];
    const BoneData& setup = bone.data();
    // Rotation, translation and shear keys are offsets from the setup pose; scale keys factors.
    switch (property_) {
    // The only property here that blends as an angle; its base comes from the bone, not from its
    // data.
    case BoneProperty::Rotate: mixAngle(bone.rotation, bone.setupRotation() + v[0], alpha); break;
    case BoneProperty::Translate:
        mix(bone.x, setup.x + v[0], alpha);
        mix(bone.y, setup.y + v[1], alpha);
        break;
    case BoneProperty::TranslateX: mix(bone.x, setup.x + v[0], alpha); break;
    // A single-axis timeline has one channel, so y is read from v[0], not v[1].
    case BoneProperty::TranslateY: mix(bone.y, setup.y + v[0], alpha); break;
    case BoneProperty::Scale:
        // With a setup scale of 2, a key of 1.5 aims at 3.
        mix(bone.scaleX, setup.scaleX * v[0], alpha);
        mix(bone.scaleY, setup.scaleY * v[1], alpha);
        break;
    case BoneProperty::ScaleX: mix(bone.scaleX, setup.scaleX * v[0], alpha); break;
    case BoneProperty::ScaleY: mix(bone.scaleY, setup.scaleY * v[0], alpha); break;
    case BoneProperty::Shear:
        mix(bone.shearX, setup.shearX + v[0], alpha);
        mix(bone.shearY, setup.shearY + v[1], alpha);
        break;
    case BoneProperty::ShearX: mix(bone.shearX, setup.shearX + v[0], alpha); break;
    case BoneProperty::ShearY: mix(bone.shearY, setup.shearY + v[0], alpha); break;
    }
}

// The channel count doubles as the id's mask, so colour, colour without alpha and alpha-only
// timelines of one slot have different ids.
ColorTimeline::ColorTimeline(int slotIndex, int channels)
    : ValueTimeline(makeId(kColor, static_cast<uint64_t>(channels), static_cast<uint64_t>(slotIndex)), channels),
      slot_(slotIndex) {}

void ColorTimeline::setupValues(const Skeleton& skeleton, float* out) const {
    const Color& c = skeleton.slots()[static_cast<size_t>(slot_)].data().color;
    const float rgba[4] = {c.r, c.g, c.b, c.a};
    // An alpha-only timeline has its single value in channel 0, so copying starts at the fourth
    // component.
    const float* from = keys.channels() == 1 ? rgba + 3 : rgba;
    for (int i = 0; i < keys.channels(); ++i)
        out[i] = from[i];
}

void ColorTimeline::setTo(Skeleton& skeleton, const float* v, float alpha) const {
    Color& c = skeleton.slots()[static_cast<size_t>(slot_)].color;
    // With one channel v[0] is alpha, not red, so this case must leave before the colour writes.
    if (keys.channels() == 1) {
        mix(c.a, v[0], alpha);
        return;
    }
    mix(c.r, v[0], alpha);
    mix(c.g, v[1], alpha);
    mix(c.b, v[2], alpha);
    // Three-channel keys leave the slot's alpha as it is, free for a separate alpha timeline.
    if (keys.channels() == 4)
        mix(c.a, v[3], alpha);
}

AttachmentTimeline::AttachmentTimeline(int slotIndex)
    : Timeline(makeId(kAttachment, 0, static_cast<uint64_t>(slotIndex))), slot_(slotIndex) {}

void AttachmentTimeline::add(float time, std::string name) {
    // Times and names are parallel: the frame found in times_ indexes names_, so both must grow
    // together.
    times_.push_back(time);
    names_.push_back(std::move(name));
}

void AttachmentTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    // An attachment cannot be blended: any alpha above 0 switches it fully, and 0 or less leaves
    // it alone.
    if (alpha <= 0)
        return;
    int frame = discreteFrame(times_, time);
    if (frame < 0) {
        toSetup(skeleton, alpha);
        return;
    }
    Slot& slot = skeleton.slots()[static_cast<size_t>(slot_)];
    const std::string& name = names_[static_cast<size_t>(frame)];
    // An empty name skips the lookup and clears the slot.
    slot.setAttachment(name.empty() ? nullptr : skeleton.getAttachment(slot_, name));
}

void AttachmentTimeline::toSetup(Skeleton& skeleton, float alpha) const {
    if (alpha <= 0)
        return;
    Slot& slot = skeleton.slots()[static_cast<size_t>(slot_)];
    const std::string& name = slot.data().attachmentName;
    slot.setAttachment(name.empty() ? nullptr : skeleton.getAttachment(slot_, name));
}

// The attachment's id goes into the property id, so deforms of different attachments on one slot
// are told apart.
DeformTimeline::DeformTimeline(int slotIndex, const VertexAttachment& attachment)
    : Timeline(makeId(kDeform, 0, static_cast<uint64_t>(slotIndex), attachment.id)), keys(1), slot_(slotIndex),
      attachment_(&attachment) {}

void DeformTimeline::add(float time, std::vector<float> offsets) {
    // The offsets live in offsets_. The dummy value only gives keys one frame per entry there, so
    // that times, curves and offsets share an index.
    const float zero = 0;
    keys.add(time, &zero);
    offsets_.push_back(std::move(offsets));
}

void DeformTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    Slot& slot = skeleton.slots()[static_cast<size_t>(slot_)];
    // The cast gives null both for an empty slot and for an attachment without vertices.
    auto* current = dynamic_cast<const VertexAttachment*>(slot.attachment());
    // The comparison is with deformAttachment rather than the attachment itself, so an attachment
    // that names this one as its deform source is posed by the same keys.
    if (!current || current->deformAttachment != attachment_)
        return;
    int frame = keys.frameAt(time);
    if (frame < 0) {
        toSetup(skeleton, alpha);
        return;
    }
    const std::vector<float>& from = offsets_[static_cast<size_t>(frame)];
    const size_t n = from.size();
    // A deform of another length, such as one that was cleared, holds nothing to blend from. It is
    // resized to zeros and the keyed offsets are then set in full, whatever alpha was passed.
    if (slot.deform.size() != n) {
        slot.deform.assign(n, 0.0f);
        alpha = 1;
    }
    // The last key has no successor to interpolate toward, so its offsets hold.
    if (frame + 1 >= keys.count()) {
        for (size_t i = 0; i < n; ++i)
            mix(slot.deform[i], from[i], alpha);
        return;
    }
    // The loop below indexes both keys by the length of the first, so the next key must have at
    // least as many offsets.
    const std::vector<float>& to = offsets_[static_cast<size_t>(frame + 1)];
    // Asking for a value between 0 and 1 yields the curve's progress, which then serves for every
    // offset. From 2 to 6 at progress 0.5 the target is 4.
    float p = keys.interpolate(frame, 0, time, 0.0f, 1.0f);
    for (size_t i = 0; i < n; ++i)
        mix(slot.deform[i], from[i] + (to[i] - from[i]) * p, alpha);
}

void DeformTimeline::toSetup(Skeleton& skeleton, float alpha) const {
    Slot& slot = skeleton.slots()[static_cast<size_t>(slot_)];
    auto* current = dynamic_cast<const VertexAttachment*>(slot.attachment());
    if (!current || current->deformAttachment != attachment_)
        return;
    if (alpha >= 1) {
        // An empty deform stands for no offsets. A later apply then finds a length mismatch and
        // sets its keys in full.
        slot.deform.clear();
        return;
    }
    // Shrinks each offset toward 0: 8 at alpha 0.25 becomes 6.
    for (float& v : slot.deform)
        v -= v * alpha;
}

// The draw order belongs to the whole skeleton, so the id needs no index and is the same for all
// timelines of this type.
DrawOrderTimeline::DrawOrderTimeline() : Timeline(makeId(kDrawOrder, 0, 0)) {}

void DrawOrderTimeline::add(float time, std::vector<int> order) {
    times_.push_back(time);
    orders_.push_back(std::move(order));
}

void DrawOrderTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    if (alpha <= 0)
        return;
    int frame = discreteFrame(times_, time);
    // No key yet and an empty key both end in the setup order.
    const std::vector<int>* order = frame < 0 ? nullptr : &orders_[static_cast<size_t>(frame)];
    if (!order || order->empty()) {
        toSetup(skeleton, alpha);
        return;
    }
    std::vector<Slot*>& drawOrder = skeleton.drawOrder();
    // Stops at the shorter of the two lists; entries beyond a short key keep their slots. The
    // indices must be valid, as they are used unchecked.
    for (size_t i = 0; i < order->size() && i < drawOrder.size(); ++i)
        drawOrder[i] = &skeleton.slots()[static_cast<size_t>((*order)[i])];
}

void DrawOrderTimeline::toSetup(Skeleton& skeleton, float alpha) const {
    if (alpha <= 0)
        return;
    std::vector<Slot*>& drawOrder = skeleton.drawOrder();
    // The setup order is the order of the slots themselves.
    for (size_t i = 0; i < drawOrder.size(); ++i)
        drawOrder[i] = &skeleton.slots()[i];
}

EventTimeline::EventTimeline() : Timeline(makeId(kEvent, 0, 0)) {}

SequenceTimeline::SequenceTimeline(int slotIndex, const Attachment& attachment, int frameCount)
    : Timeline(makeId(kSequence, 0, static_cast<uint64_t>(slotIndex), reinterpret_cast<uintptr_t>(&attachment))),
      slot_(slotIndex), attachment_(&attachment), frameCount_(frameCount) {}

// Sequence keys apply only while their attachment is visible, either directly or through one that
// shares its deform source.
bool SequenceTimeline::showsAttachment(const Skeleton& skeleton) const {
    const Attachment* current = skeleton.slots()[static_cast<size_t>(slot_)].attachment();
    if (current == attachment_)
        return true;
    // Linked meshes share their parent's keys.
    auto* vertices = dynamic_cast<const VertexAttachment*>(current);
    return vertices && vertices->deformAttachment == attachment_;
}

void SequenceTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    if (alpha <= 0 || !showsAttachment(skeleton))
        return;
    // Finds the first key later than the time, so the one before it is in force; if that is the
    // first key, none has started.
    auto after = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Key& k) { return t < k.time; });
    if (after == keys_.begin()) {
        toSetup(skeleton, alpha);
        return;
    }
    const Key& key = *(after - 1);
    int64_t index = key.index;
    const int64_t count = frameCount_;
    // Without a positive delay or any frames there is nothing to step through, and the key's own
    // index is shown. The count check also keeps the modulos below from dividing by zero.
    if (key.mode != SequenceMode::Hold && key.delay > 0 && count > 0) {
        // The small addition keeps a quotient that rounds just under a whole number from showing
        // the previous frame. The cap keeps the conversion to an integer in range after very long
        // times.
        index += static_cast<int64_t>(std::min((time - key.time) / key.delay + 0.0001f, 1e9f));
        const int64_t bounce = count * 2 - 2; // frames in one ping-pong round trip
        switch (key.mode) {
        case SequenceMode::Hold: break;
        case SequenceMode::Once: index = std::min(count - 1, index); break;
        case SequenceMode::Loop: index %= count; break;
        case SequenceMode::PingPong:
            // Four frames give a bounce of 6 and run 0 1 2 3 2 1, then repeat. A single frame
            // gives a bounce of 0, which must not reach the modulo.
            index = bounce == 0 ? 0 : index % bounce;
            if (index >= count)
                index = bounce - index;
            break;
        // Counts down from the last frame and stays at 0: 3 2 1 0 0 for four frames.
        case SequenceMode::OnceReverse: index = std::max<int64_t>(count - 1 - index, 0); break;
        case SequenceMode::LoopReverse: index = count - 1 - index % count; break;
        case SequenceMode::PingPongReverse:
            // The shift by count - 1 starts the round trip at its far end: four frames run 3 2 1 0
            // 1 2.
            index = bounce == 0 ? 0 : (index + count - 1) % bounce;
            if (index >= count)
                index = bounce - index;
            break;
        }
    }
    // The lower bound of -1 is the value toSetup writes; the upper one keeps the result within
    // int.
    skeleton.slots()[static_cast<size_t>(slot_)].sequenceIndex = static_cast<int>(std::clamp<int64_t>(index, -1, 1 << 30));
}

void SequenceTimeline::toSetup(Skeleton& skeleton, float alpha) const {
    if (alpha > 0 && showsAttachment(skeleton))
        skeleton.slots()[static_cast<size_t>(slot_)].sequenceIndex = -1;
}

IkConstraintTimeline::IkConstraintTimeline(int constraintIndex)
    : ValueTimeline(makeId(kIk, 0, static_cast<uint64_t>(constraintIndex)), 2), constraint_(constraintIndex) {}

void IkConstraintTimeline::add(float time, float mix, float softness, const Switches& switches) {
    const float values[2] = {mix, softness};
    keys.add(time, values);
    // Parallel to the frames in keys, so keys must be added through this method and not on keys
    // directly.
    switches_.push_back(switches);
}

void IkConstraintTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    ValueTimeline::apply(skeleton, time, alpha);
    const int frame = keys.frameAt(time);
    // A negative frame means no key has started, so there are no switches to index.
    if (alpha <= 0 || frame < 0)
        return;
    // The switches take the key's values as soon as the animation mixes in.
    IkConstraint& constraint = skeleton.ikConstraints()[static_cast<size_t>(constraint_)];
    const Switches& s = switches_[static_cast<size_t>(frame)];
    constraint.bendDirection = s.bendDirection;
    constraint.compress = s.compress;
    constraint.stretch = s.stretch;
}

void IkConstraintTimeline::toSetup(Skeleton& skeleton, float alpha) const {
    ValueTimeline::toSetup(skeleton, alpha);
    // Switches cannot be blended, so they return to setup only with the full reset; a partial one
    // leaves them.
    if (alpha < 1)
        return;
    IkConstraint& constraint = skeleton.ikConstraints()[static_cast<size_t>(constraint_)];
    constraint.bendDirection = constraint.data().bendDirection;
    constraint.compress = constraint.data().compress;
    constraint.stretch = constraint.data().stretch;
}

void IkConstraintTimeline::setupValues(const Skeleton& skeleton, float* out) const {
    const IkConstraintData& data = skeleton.ikConstraints()[static_cast<size_t>(constraint_)].data();
    out[0] = data.mix;
    out[1] = data.softness;
}

void IkConstraintTimeline::setTo(Skeleton& skeleton, const float* values, float alpha) const {
    IkConstraint& constraint = skeleton.ikConstraints()[static_cast<size_t>(constraint_)];
    mix(constraint.mix, values[0], alpha);
    mix(constraint.softness, values[1], alpha);
}

TransformConstraintTimeline::TransformConstraintTimeline(int constraintIndex)
    : ValueTimeline(makeId(kTransform, 0, static_cast<uint64_t>(constraintIndex)), 6), constraint_(constraintIndex) {}

void TransformConstraintTimeline::setupValues(const Skeleton& skeleton, float* out) const {
    const TransformConstraintData& data =
        skeleton.transformConstraints()[static_cast<size_t>(constraint_)].data();
    // The same order as in setTo, and the order the key channels must have.
    const float values[6] = {data.mixRotate, data.mixX, data.mixY, data.mixScaleX, data.mixScaleY, data.mixShearY};
    std::copy(values, values + 6, out);
}

void TransformConstraintTimeline::setTo(Skeleton& skeleton, const float* values, float alpha) const {
    TransformConstraint& c = skeleton.transformConstraints()[static_cast<size_t>(constraint_)];
    float* mixes[6] = {&c.mixRotate, &c.mixX, &c.mixY, &c.mixScaleX, &c.mixScaleY, &c.mixShearY};
    for (int i = 0; i < 6; ++i)
        mix(*mixes[i], values[i], alpha);
}

// The property's number is the id's mask, so position, spacing and mix timelines of one constraint
// do not collide. Only the mix has three channels.
PathConstraintTimeline::PathConstraintTimeline(Property property, int constraintIndex)
    : ValueTimeline(makeId(kPath, static_cast<uint64_t>(property), static_cast<uint64_t>(constraintIndex)),
                    property == Mix ? 3 : 1),
      property_(property), constraint_(constraintIndex) {}

void PathConstraintTimeline::setupValues(const Skeleton& skeleton, float* out) const {
    const PathConstraintData& data = skeleton.pathConstraints()[static_cast<size_t>(constraint_)].data();
    switch (property_) {
    case Position: out[0] = data.position; break;
    case Spacing: out[0] = data.spacing; break;
    case Mix:
        out[0] = data.mixRotate;
        out[1] = data.mixX;
        out[2] = data.mixY;
        break;
    }
}

// Writes only the field or fields of its own property, so the three kinds can run together on one
// constraint.
void PathConstraintTimeline::setTo(Skeleton& skeleton, const float* values, float alpha) const {
    PathConstraint& constraint = skeleton.pathConstraints()[static_cast<size_t>(constraint_)];
    switch (property_) {
    case Position: mix(constraint.position, values[0], alpha); break;
    case Spacing: mix(constraint.spacing, values[0], alpha); break;
    case Mix:
        mix(constraint.mixRotate, values[0], alpha);
        mix(constraint.mixX, values[1], alpha);
        mix(constraint.mixY, values[2], alpha);
        break;
    }
}

} // namespace spine
