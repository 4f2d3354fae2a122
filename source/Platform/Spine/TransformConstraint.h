#pragma once

#include "Platform/Spine/ConstraintData.h"

#include <vector>

namespace spine {

class Bone;
class Skeleton;

// The posed state of one transform constraint: its animated mixes and the bones it moves.
class TransformConstraint {
public:
    TransformConstraint(const TransformConstraintData& data, Skeleton& skeleton);

    const TransformConstraintData& data() const { return *data_; }
    const std::vector<Bone*>& bones() const { return bones_; }
    Bone& target() const { return *target_; }

    float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;

    void setToSetupPose();
    void update();

private:
    void applyAbsoluteWorld();
    void applyRelativeWorld();
    void applyAbsoluteLocal();
    void applyRelativeLocal();

    const TransformConstraintData* data_;
    std::vector<Bone*> bones_;
    Bone* target_;
};

} // namespace spine
