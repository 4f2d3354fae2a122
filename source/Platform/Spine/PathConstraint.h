#pragma once

#include "Platform/Spine/ConstraintData.h"

#include <vector>

namespace spine {

class Bone;
class PathAttachment;
class Skeleton;
class Slot;

// The posed state of one path constraint: its animated values, the bones it lays along the
// path and the slot whose path attachment it follows.
class PathConstraint {
public:
    PathConstraint(const PathConstraintData& data, Skeleton& skeleton);

    const PathConstraintData& data() const { return *data_; }
    const std::vector<Bone*>& bones() const { return bones_; }
    Slot& target() const { return *target_; }

    float position = 0, spacing = 0;
    float mixRotate = 1, mixX = 1, mixY = 1;

    void setToSetupPose();
    // Does nothing while the target slot shows no path attachment.
    void update();

private:
    // The path in world space, as cubic curves with a table of arc lengths.
    struct WorldPath {
        std::vector<float> points; // per curve: p0, c1, c2, p3 (x, y each)
        std::vector<float> curveLengths;
        float total = 0;
        bool closed = false;
        void point(float distance, float& x, float& y, float& angle) const;
    };
    bool makeWorldPath(const PathAttachment& path, WorldPath& out) const;

    const PathConstraintData* data_;
    std::vector<Bone*> bones_;
    Slot* target_;
};

} // namespace spine
