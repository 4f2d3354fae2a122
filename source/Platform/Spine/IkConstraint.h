#pragma once

#include "Platform/Spine/ConstraintData.h"

#include <vector>

namespace spine {

class Bone;
class Skeleton;

// The posed state of one IK constraint: its animated values and the bones it moves.
class IkConstraint {
public:
    IkConstraint(const IkConstraintData& data, Skeleton& skeleton);

    const IkConstraintData& data() const { return *data_; }
    const std::vector<Bone*>& bones() const { return bones_; }
    Bone& target() const { return *target_; }

    float mix = 1;
    float softness = 0;
    int bendDirection = 1;
    bool compress = false, stretch = false;

    void setToSetupPose();
    // Needs the world transforms of the target and the bones (and their parents) to be current.
    void update();

    // Turns one bone toward a world point, by alpha.
    static void apply(Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform, float alpha);
    // Turns a parent and its child so that the child's end reaches a world point, by alpha.
    static void apply(Bone& parent, Bone& child, float targetX, float targetY, int bendDirection, bool stretch,
                      bool uniform, float softness, float alpha);

private:
    const IkConstraintData* data_;
    std::vector<Bone*> bones_;
    Bone* target_;
};

} // namespace spine
