#pragma once

#include <string>
#include <vector>

namespace spine {

// What every constraint shares: where it stands in the update order, and whether it only acts
// while a skin that lists it is on.
struct ConstraintData {
    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<int> bones; // constrained bones, by index
};

// Turns one bone, or a parent and its child, so that the chain's end reaches the target bone.
struct IkConstraintData : ConstraintData {
    int target = 0;
    float mix = 1;
    float softness = 0;
    int bendDirection = 1; // +1: the child turns counter-clockwise from its parent
    bool compress = false, stretch = false, uniform = false;
};

// Moves the bones toward the target bone's transform, by the mixes and offsets.
struct TransformConstraintData : ConstraintData {
    int target = 0;
    float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
    float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    bool relative = false; // adds the target's values instead of moving toward them
    bool local = false;    // works on the bones' local poses instead of their world transforms
};

enum class PositionMode { Fixed, Percent };
enum class SpacingMode { Length, Fixed, Percent, Proportional };
enum class RotateMode { Tangent, Chain, ChainScale };

// Lays the bones along the path attachment of the target slot.
struct PathConstraintData : ConstraintData {
    int targetSlot = 0;
    PositionMode positionMode = PositionMode::Percent;
    SpacingMode spacingMode = SpacingMode::Length;
    RotateMode rotateMode = RotateMode::Tangent;
    float offsetRotation = 0;
    float position = 0, spacing = 0;
    float mixRotate = 1, mixX = 1, mixY = 1;
};

} // namespace spine
