#pragma once

#include "Platform/Spine/IkConstraint.h"
#include "Platform/Spine/PathConstraint.h"
#include "Platform/Spine/SkeletonData.h"
#include "Platform/Spine/TransformConstraint.h"

#include <string_view>
#include <vector>

namespace spine {

class Skeleton;

class Bone {
public:
    Bone(BoneData& data, Skeleton& skeleton, Bone* parent);

    // The setup values are shared by every skeleton made from the same data.
    BoneData& data() const { return *data_; }
    Skeleton& skeleton() const { return *skeleton_; }
    Bone* parent() const { return parent_; }

    // This skeleton's own change to the shared setup rotation (the data is shared by every
    // skeleton of that file, so one skeleton must not turn the others).
    float setupRotationOffset = 0;
    float setupRotation() const { return data_->rotation + setupRotationOffset; }

    // Local pose, as the animations leave it.
    float x = 0, y = 0, rotation = 0;
    float scaleX = 1, scaleY = 1;
    float shearX = 0, shearY = 0;
    // Applied pose: the local pose the world transform was made from, after constraints.
    float ax = 0, ay = 0, arotation = 0;
    float ascaleX = 1, ascaleY = 1;
    float ashearX = 0, ashearY = 0;
    // World transform: a b / c d and the origin, in skeleton space.
    float a = 1, b = 0, c = 0, d = 1;
    float worldX = 0, worldY = 0;

    void setToSetupPose();
    // From the local pose. Needs the parent's world transform to be up to date.
    void updateWorldTransform() { updateWorldTransformWith(x, y, rotation, scaleX, scaleY, shearX, shearY); }
    // From the given pose, which becomes the applied pose.
    void updateWorldTransformWith(float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                                  float shearY);
    // Derives the applied pose from the world transform, after a constraint changed it.
    void updateAppliedTransform();
    // Turns the world axes by `degrees` (constraints then call updateAppliedTransform).
    void rotateWorld(float degrees);
    // A world point in the space of this bone's parent (where its local pose is given).
    void worldToParent(float worldX, float worldY, float& outX, float& outY) const;

    float worldRotationX() const;
    float worldScaleX() const;
    float worldScaleY() const;
    void localToWorld(float localX, float localY, float& outX, float& outY) const {
        outX = a * localX + b * localY + worldX;
        outY = c * localX + d * localY + worldY;
    }

    // Process-wide: world y grows downward (screen coordinates) when set.
    static void setYDown(bool yDown);
    static bool isYDown();

private:
    BoneData* data_;
    Skeleton* skeleton_;
    Bone* parent_;
};

class Slot {
public:
    Slot(SlotData& data, Bone& bone);

    SlotData& data() const { return *data_; }
    Bone& bone() const { return *bone_; }

    Color color;
    // Vertex offsets of the current attachment (empty: none).
    std::vector<float> deform;
    // The frame of the attachment's sequence to show; -1: the sequence's setup frame.
    int sequenceIndex = -1;

    const Attachment* attachment() const { return attachment_; }
    // A different attachment drops the deform.
    void setAttachment(const Attachment* attachment);
    void setToSetupPose();

private:
    SlotData* data_;
    Bone* bone_;
    const Attachment* attachment_ = nullptr;
};

// One posable instance of skeleton data.
class Skeleton {
public:
    explicit Skeleton(SkeletonData& data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    SkeletonData& data() const { return *data_; }
    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }
    // Slots in drawing order, back to front.
    std::vector<Slot*>& drawOrder() { return drawOrder_; }
    const std::vector<Slot*>& drawOrder() const { return drawOrder_; }
    Bone* rootBone() { return bones_.empty() ? nullptr : &bones_.front(); }

    Color color;
    float x = 0, y = 0;
    bool flipX = false, flipY = false;
    // Seconds advanced by update().
    float time = 0;

    void update(float seconds) { time += seconds; }
    // Bones and constraints in their update order (see updateCache).
    void updateWorldTransform();
    void setToSetupPose();
    // Bones and constraints.
    void setBonesToSetupPose();
    void setSlotsToSetupPose();

    std::vector<IkConstraint>& ikConstraints() { return ikConstraints_; }
    const std::vector<IkConstraint>& ikConstraints() const { return ikConstraints_; }
    std::vector<TransformConstraint>& transformConstraints() { return transformConstraints_; }
    const std::vector<TransformConstraint>& transformConstraints() const { return transformConstraints_; }
    std::vector<PathConstraint>& pathConstraints() { return pathConstraints_; }
    const std::vector<PathConstraint>& pathConstraints() const { return pathConstraints_; }
    IkConstraint* findIkConstraint(std::string_view name);
    TransformConstraint* findTransformConstraint(std::string_view name);
    PathConstraint* findPathConstraint(std::string_view name);

    const Skin* skin() const { return skin_; }
    // Keeps the attachments that the new skin has under the same names; without a skin
    // before, attaches the new skin's setup attachments.
    void setSkin(const Skin* skin);
    bool setSkin(std::string_view name);

    // From the current skin, else from the default skin.
    const Attachment* getAttachment(int slotIndex, std::string_view name) const;
    // False when there is no such slot or attachment (an empty name clears the slot).
    bool setAttachment(std::string_view slotName, std::string_view attachmentName);

    Bone* findBone(std::string_view name);
    Slot* findSlot(std::string_view name);

private:
    // One step of the world update: a bone, or a constraint by kind and index.
    struct UpdateStep {
        enum Kind : uint8_t { BoneStep, Ik, Transform, Path } kind;
        int index;
    };
    // Orders the steps: constraints by their order, each after the bones it reads and before
    // the children of the bones it moves; bones no constraint touches follow their parents.
    // Rebuilt when the skin changes (a skin may switch constraints on).
    void updateCache();
    void sortBone(int bone);
    void sortReset(int bone);
    // The bones a path attachment's vertices follow.
    void sortPathBones(const Attachment* attachment, int slotBone);

    SkeletonData* data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<Slot*> drawOrder_;
    std::vector<IkConstraint> ikConstraints_;
    std::vector<TransformConstraint> transformConstraints_;
    std::vector<PathConstraint> pathConstraints_;
    std::vector<std::vector<int>> children_;
    std::vector<UpdateStep> cache_;
    std::vector<bool> sorted_;
    const Skin* skin_ = nullptr;
};

} // namespace spine
