#include "Platform/Spine/Animation.h"
#include "Platform/Spine/MathUtil.h"
#include "Platform/Spine/Skeleton.h"
#include "Platform/Spine/SkeletonJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace spine;

namespace {

std::unique_ptr<SkeletonData> read(const std::string& json) {
    SkeletonJson reader;
    std::unique_ptr<SkeletonData> data = reader.readSkeletonData(json);
    EXPECT_TRUE(data) << reader.error();
    return data;
}

// The world position of a bone's end.
void tipOf(const Bone& bone, float& x, float& y) { bone.localToWorld(bone.data().length, 0, x, y); }

// A two-bone arm on a root that is turned and scaled, with a target bone the arm reaches for.
const char* kArm = R"({
  "skeleton": {"spine": "4.1.20"},
  "bones": [
    {"name": "root", "rotation": 10, "scaleX": 1.5, "scaleY": 1.5},
    {"name": "upper", "parent": "root", "length": 50, "x": 5, "y": 3},
    {"name": "lower", "parent": "upper", "length": 40, "x": 50},
    {"name": "hand", "parent": "lower", "length": 10, "x": 40},
    {"name": "target", "parent": "root", "x": 60, "y": 30}
  ],
  "ik": [{"name": "reach", "bones": ["upper", "lower"], "target": "target"%s}],
  "animations": {
    "loosen": {"ik": {"reach": [{"mix": 1}, {"time": 1, "mix": 0, "bendPositive": false}]}}
  }
})";

// The JSON text with its "%s" replaced by extra fields.
std::string with(const std::string& json, const std::string& extra) {
    std::string out = json;
    out.replace(out.find("%s"), 2, extra);
    return out;
}

std::string arm(const std::string& extra) { return with(kArm, extra); }

} // namespace

TEST(SpineConstraints, twoBoneIkReachesItsTargetOnEitherBend) {
    for (bool positive : {true, false}) {
        SCOPED_TRACE(positive);
        auto data = read(arm(positive ? "" : ", \"bendPositive\": false"));
        ASSERT_TRUE(data);
        Skeleton skeleton(*data);
        skeleton.updateWorldTransform();
        const Bone& lower = *skeleton.findBone("lower");
        const Bone& target = *skeleton.findBone("target");
        float x = 0, y = 0;
        tipOf(lower, x, y);
        EXPECT_NEAR(x, target.worldX, 0.5f);
        EXPECT_NEAR(y, target.worldY, 0.5f);
        // The child bone follows: the hand sits at the lower bone's end.
        EXPECT_NEAR(skeleton.findBone("hand")->worldX, x, 1e-3f);
        // The bend direction picks the side of the joint: the lower bone turns counter-clockwise
        // from the upper one when positive.
        const Bone& upper = *skeleton.findBone("upper");
        const float turn = wrapDegrees(lower.worldRotationX() - upper.worldRotationX());
        EXPECT_EQ(turn > 0, positive) << turn;
        // The local pose the animations set is left alone; the applied pose carries the result.
        EXPECT_EQ(upper.rotation, 0);
        EXPECT_NE(upper.arotation, 0);
    }
}

TEST(SpineConstraints, ikOutOfReachStretchesOrPointsAndMixes) {
    const char* far = R"({"skeleton": {"spine": "4.1"}, "bones": [{"name": "root"},
      {"name": "a", "parent": "root", "length": 10}, {"name": "b", "parent": "a", "length": 10, "x": 10},
      {"name": "t", "parent": "root", "x": 0, "y": 40}],
      "ik": [{"name": "straight", "bones": ["a", "b"], "target": "t"%s}]})";
    auto build = [&](const char* extra) { return read(with(far, extra)); };
    auto pointing = build("");
    ASSERT_TRUE(pointing);
    Skeleton straight(*pointing);
    straight.updateWorldTransform();
    float x = 0, y = 0;
    tipOf(*straight.findBone("b"), x, y);
    EXPECT_NEAR(x, 0, 1e-3f); // the chain points at the target, fully straight
    EXPECT_NEAR(y, 20, 1e-3f);

    auto stretching = build(", \"stretch\": true");
    ASSERT_TRUE(stretching);
    Skeleton stretched(*stretching);
    stretched.updateWorldTransform();
    tipOf(*stretched.findBone("b"), x, y);
    EXPECT_NEAR(x, 0, 0.5f);
    EXPECT_NEAR(y, 40, 0.5f);

    auto half = build(", \"mix\": 0.5");
    ASSERT_TRUE(half);
    Skeleton mixed(*half);
    mixed.updateWorldTransform();
    EXPECT_NEAR(mixed.findBone("a")->worldRotationX(), 45, 1e-3f);

    // One-bone IK turns the bone to face the target.
    auto single = read(R"({"bones": [{"name": "root"}, {"name": "a", "parent": "root", "length": 10},
      {"name": "t", "parent": "root", "x": -5, "y": -5}], "ik": [{"name": "look", "bones": ["a"], "target": "t"}]})");
    ASSERT_TRUE(single);
    Skeleton look(*single);
    look.updateWorldTransform();
    EXPECT_NEAR(look.findBone("a")->worldRotationX(), -135, 1e-3f);
}

TEST(SpineConstraints, ikTimelineMixesAndSwitchesBend) {
    auto data = read(arm(""));
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    const Animation& loosen = *data->findAnimation("loosen");
    loosen.apply(skeleton, 0.5f, 1);
    EXPECT_FLOAT_EQ(skeleton.ikConstraints()[0].mix, 0.5f);
    EXPECT_EQ(skeleton.ikConstraints()[0].bendDirection, 1);
    loosen.apply(skeleton, 1, 1);
    EXPECT_EQ(skeleton.ikConstraints()[0].bendDirection, -1);
    skeleton.updateWorldTransform();
    // Mix 0: the arm keeps its own pose, straight along the root.
    EXPECT_NEAR(skeleton.findBone("lower")->worldRotationX(), 10, 1e-3f);
    skeleton.setToSetupPose();
    EXPECT_EQ(skeleton.ikConstraints()[0].mix, 1);
    EXPECT_EQ(skeleton.ikConstraints()[0].bendDirection, 1);
}

TEST(SpineConstraints, transformConstraintsCopyTheTargetInOrder) {
    auto data = read(R"({"skeleton": {"spine": "4.0.64"}, "bones": [{"name": "root"},
      {"name": "leader", "parent": "root", "x": 30, "y": 10, "rotation": 40, "scaleX": 2},
      {"name": "follower", "parent": "root", "x": -10},
      {"name": "child", "parent": "follower", "x": 10},
      {"name": "local", "parent": "root", "rotation": 5, "x": 1}],
      "transform": [
        {"name": "copy", "order": 1, "bones": ["follower"], "target": "leader", "rotation": 10, "x": 5,
         "mixScaleX": 0.5, "mixShearY": 0},
        {"name": "nudge", "order": 0, "bones": ["local"], "target": "leader", "local": true, "relative": true,
         "mixRotate": 1, "mixX": 0, "mixScaleX": 0, "mixShearY": 0}],
      "animations": {"off": {"transform": {"copy": [{"mixRotate": 0, "mixX": 0, "mixScaleX": 0}]}}}})");
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    skeleton.updateWorldTransform();
    const Bone& follower = *skeleton.findBone("follower");
    EXPECT_NEAR(follower.worldRotationX(), 50, 1e-3f);
    // The offset is in the leader's frame: 5 along its turned, doubled x axis.
    EXPECT_NEAR(follower.worldX, 30 + 10 * cosDeg(40), 1e-3f);
    EXPECT_NEAR(follower.worldY, 10 + 10 * sinDeg(40), 1e-3f);
    EXPECT_NEAR(follower.worldScaleX(), 1.5f, 1e-3f);
    // Its child is updated after the constraint moved it.
    EXPECT_NEAR(skeleton.findBone("child")->worldX, follower.worldX + 10 * 1.5f * cosDeg(50), 1e-3f);
    // The applied pose matches the world the constraint made.
    EXPECT_NEAR(follower.arotation, 50, 1e-3f);
    EXPECT_NEAR(follower.ax, follower.worldX, 1e-3f);
    // Local and relative: the leader's rotation is added to the bone's own.
    EXPECT_NEAR(skeleton.findBone("local")->worldRotationX(), 45, 1e-3f);
    EXPECT_NEAR(skeleton.findBone("local")->worldX, 1, 1e-3f);

    data->findAnimation("off")->apply(skeleton, 0, 1);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(follower.worldRotationX(), 0, 1e-3f);
    EXPECT_NEAR(follower.worldX, -10, 1e-3f);
}

TEST(SpineConstraints, pathConstraintsLayBonesAlongThePath) {
    // A path of one curve: straight from (0, 0) to (100, 0), then a second bending up to
    // (100, 100); two bones of 20 that stand upright in their own pose.
    const std::string json = R"({"skeleton": {"spine": "4.1.20"}, "bones": [{"name": "root"},
      {"name": "b1", "parent": "root", "length": 20, "rotation": 90},
      {"name": "b2", "parent": "b1", "length": 20, "x": 20}],
      "slots": [{"name": "rail", "bone": "root", "attachment": "rail"}],
      "skins": [{"name": "default", "attachments": {"rail": {"rail": {"type": "path", "lengths": [100, 157],
        "vertexCount": 9, "vertices": [-33, 0, 0, 0, 33, 0, 66, 0, 100, 0, 155, 0, 100, 45, 100, 100, 100, 133]}}}}],
      "path": [{"name": "follow", "bones": ["b1", "b2"], "target": "rail", "positionMode": "fixed", "position": 10%s}],
      "animations": {"slide": {"path": {"follow": {"position": [{"value": 50}], "mix": [{"mixRotate": 0}]}}}}})";
    auto build = [&](const char* extra) { return read(with(json, extra)); };
    auto data = build("");
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    skeleton.updateWorldTransform();
    const Bone& b1 = *skeleton.findBone("b1");
    const Bone& b2 = *skeleton.findBone("b2");
    EXPECT_NEAR(b1.worldX, 10, 0.05f);
    EXPECT_NEAR(b1.worldY, 0, 0.05f);
    EXPECT_NEAR(b1.worldRotationX(), 0, 0.5f);
    EXPECT_NEAR(b2.worldX, 30, 0.05f); // spaced by b1's length
    EXPECT_NEAR(b2.worldRotationX(), 0, 0.5f);

    // The end of the second curve points straight up.
    auto percent = build(R"(, "positionMode": "percent", "position": 1, "spacingMode": "fixed", "spacing": 0)");
    ASSERT_TRUE(percent);
    Skeleton end(*percent);
    end.updateWorldTransform();
    EXPECT_NEAR(end.findBone("b1")->worldX, 100, 0.5f);
    EXPECT_NEAR(end.findBone("b1")->worldY, 100, 0.5f);
    EXPECT_NEAR(end.findBone("b1")->worldRotationX(), 90, 1);

    // Keys move the position; a rotate mix of 0 leaves the bones upright.
    data->findAnimation("slide")->apply(skeleton, 0, 1);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(b1.worldX, 50, 0.05f);
    EXPECT_NEAR(b1.worldRotationX(), 90, 1e-3f);
}

TEST(SpineConstraints, malformedConstraintsAreRefused) {
    const char* cases[] = {
        R"({"bones": [{"name": "r"}], "ik": [{"name": "c", "bones": [], "target": "r"}]})",
        R"({"bones": [{"name": "r"}], "ik": [{"name": "c", "bones": ["r"], "target": "nobody"}]})",
        R"({"bones": [{"name": "r"}, {"name": "a", "parent": "r"}, {"name": "b", "parent": "r"}],
            "ik": [{"name": "c", "bones": ["a", "b"], "target": "r"}]})",
        R"({"bones": [{"name": "r"}, {"name": "a", "parent": "r"}, {"name": "b", "parent": "a"}, {"name": "d", "parent": "b"}],
            "ik": [{"name": "c", "bones": ["a", "b", "d"], "target": "r"}]})",
        R"({"bones": [{"name": "r"}], "transform": [{"name": "c", "bones": ["r"]}]})",
        R"({"bones": [{"name": "r"}], "animations": {"a": {"ik": {"missing": [{}]}}}})",
        R"({"bones": [{"name": "r"}], "animations": {"a": {"transform": {"missing": [{}]}}}})",
        R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r"}],
            "path": [{"name": "c", "bones": ["r"], "target": "s", "rotateMode": "sideways"}]})",
        R"({"bones": [{"name": "r"}], "path": [{"name": "c", "bones": ["r"], "target": "no slot"}]})",
    };
    for (const char* json : cases) {
        SkeletonJson reader;
        EXPECT_EQ(reader.readSkeletonData(json), nullptr) << json;
        EXPECT_FALSE(reader.error().empty());
    }
}
