/*
 * Loads skeletons from fixture files and inline JSON, poses them and compares the resulting bones,
 * vertices and slots with numbers worked out by hand. The usual path is atlas, then skeleton data
 * read through a loader that looks up regions in that atlas, then a Skeleton over the data. An
 * animation changes only the local pose and the slots, so updateWorldTransform() has to run before
 * world positions or mesh vertices are read. The last tests turn to input that must be refused
 * with a telling message, and to damaged files that must not bring the reader or the posing down.
 */
#include "Platform/Spine/Animation.h"
#include "Platform/Spine/Atlas.h"
#include "Platform/Spine/MathUtil.h"
#include "Platform/Spine/Skeleton.h"
#include "Platform/Spine/SkeletonJson.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace spine;

namespace {

// The sine and cosine of 45 degrees, about 0.7071; not one half but its square root.
const float kHalf = std::sqrt(0.5f);

// Keeps the atlas alive beside the data whose pictures refer to its regions. Members are destroyed
// in reverse order, so the data goes before the atlas.
struct Loaded {
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<SkeletonData> data;
};

// Uses EXPECT rather than ASSERT because a function that returns a value cannot use gtest's ASSERT
// macros. On failure data stays null, so callers have to check it before use.
Loaded load(const std::string& atlasPath, const std::string& jsonPath) {
    Loaded out;
    out.atlas = Atlas::createFromFile(atlasPath);
    EXPECT_TRUE(out.atlas) << atlasPath;
    if (!out.atlas)
        return out;
    SkeletonJson json(std::make_unique<AtlasAttachmentLoader>(*out.atlas));
    out.data = json.readSkeletonDataFile(jsonPath);
    EXPECT_TRUE(out.data) << json.error();
    return out;
}

// These paths are relative to the working directory, unlike those of the flower, which start at
// the source folder.
Loaded loadArm() { return load("fixtures/spine/arm.atlas", "fixtures/spine/arm.json"); }

Loaded loadFlower() {
    std::string folder = (testsupport::sourceDir() / "data/spine/flower").string();
    return load(folder + "/flower.atlas", folder + "/flower.json");
}

// World vertices of the slot's mesh after posing `animation` at `time`.
std::vector<float> meshAt(Skeleton& skeleton, const char* animation, float time, const char* slotName) {
    // Starting from the setup pose keeps an earlier call on the same skeleton from showing
    // through. The new pose stays in place afterwards, and several tests call this only to read
    // the bones next.
    skeleton.setToSetupPose();
    // A null animation asks for the plain setup pose.
    if (animation)
        skeleton.data().findAnimation(animation)->apply(skeleton, time, 1);
    // The mesh takes its vertices from the bones' world transforms, which still belong to the
    // previous pose until this runs.
    skeleton.updateWorldTransform();
    Slot* slot = skeleton.findSlot(slotName);
    auto* mesh = dynamic_cast<const MeshAttachment*>(slot->attachment());
    EXPECT_TRUE(mesh);
    if (!mesh)
        return {};
    // The length counts floats, not vertices: a mesh of four corners gives 8.
    std::vector<float> out(static_cast<size_t>(mesh->worldVerticesLength));
    mesh->computeWorldVertices(*slot, out.data());
    return out;
}

void expectVertices(const std::vector<float>& got, const std::vector<float>& want) {
    // Stops the helper here when the sizes differ, so that the loop cannot index past the end of
    // the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-3f) << "value " << i;
}

// The reader has no atlas loader here, so the JSON cases need no pictures to go with them.
std::string readSkeletonError(const std::string& json) {
    SkeletonJson reader;
    auto data = reader.readSkeletonData(json);
    EXPECT_FALSE(data) << json;
    return reader.error();
}

} // namespace

TEST(SpineSkeleton, demoSkeletonLoadsAndPoses) {
    Loaded flower = loadFlower();
    ASSERT_TRUE(flower.data);
    SkeletonData& data = *flower.data;
    EXPECT_EQ(data.version, "4.1.24");
    EXPECT_EQ(data.bones.size(), 5u);
    EXPECT_EQ(data.slots.size(), 6u);
    ASSERT_TRUE(data.defaultSkin);
    EXPECT_EQ(data.animations.size(), 3u);
    EXPECT_FLOAT_EQ(data.findAnimation("sway")->duration(), 2);

    Skeleton skeleton(data);
    skeleton.updateWorldTransform();
    // The stem stands upright on the root; the head sits on its tip, level again.
    Bone* head = skeleton.findBone("head");
    EXPECT_NEAR(head->worldX, 0, 1e-4f);
    EXPECT_NEAR(head->worldY, 96, 1e-4f);
    // The stem's 90 degrees and the head's own -90 cancel out.
    EXPECT_NEAR(head->worldRotationX(), 0, 1e-4f);

    // The stem picture lies sideways in the page but is drawn upright: its left-bottom corner
    // is at (-8, 0) and shows the picture's bottom-left pixel.
    auto* stem = dynamic_cast<const RegionAttachment*>(skeleton.findSlot("stem")->attachment());
    ASSERT_TRUE(stem);
    float corners[8];
    stem->computeWorldVertices(skeleton.findSlot("stem")->bone(), corners);
    EXPECT_NEAR(corners[0], -8, 1e-3f);
    EXPECT_NEAR(corners[1], 0, 1e-3f);
    // Corners run left-bottom, left-top, right-top, right-bottom with two floats each, so index 4
    // is the right-top one.
    EXPECT_NEAR(corners[4], 8, 1e-3f);
    EXPECT_NEAR(corners[5], 96, 1e-3f);
    EXPECT_NEAR(stem->uvs()[0], 98.0f / 256, 1e-5f);
    EXPECT_NEAR(stem->uvs()[1], 18.0f / 128, 1e-5f);

    // The sway's head key eases in and out symmetrically: half the 15 degrees at 0.5 s.
    data.findAnimation("sway")->apply(skeleton, 0.5f, 1);
    // Keys are offsets from the setup rotation, which is -90 for the head and 90 for the stem. The
    // local rotation can be read straight after apply(), without a world update.
    EXPECT_NEAR(head->rotation, -90 + 7.5f, 1e-3f);
    EXPECT_NEAR(skeleton.findBone("stem")->rotation, 90 - 2.5f, 1e-3f);

    // Wilting moves two leaf vertices 6 units down the leaf bone's y axis and the leaf in front.
    std::vector<float> wilted = meshAt(skeleton, "wilt", 1.0f, "leaf");
    Slot* leafSlot = skeleton.findSlot("leaf");
    const Bone& leafBone = leafSlot->bone();
    ASSERT_EQ(leafSlot->deform.size(), 8u);
    // With the deform emptied, the mesh falls back to its own vertices while the bones stay as
    // "wilt" posed them. The difference between the two results is then the deform key alone.
    leafSlot->deform.clear();
    std::vector<float> plain(8);
    dynamic_cast<const MeshAttachment*>(leafSlot->attachment())->computeWorldVertices(*leafSlot, plain.data());
    // The bone's y axis in world space is (b, d), so a move of -6 along it adds -6 * b to x and -6
    // * d to y. Only the second and third vertices move.
    expectVertices(wilted, {plain[0], plain[1], plain[2] - 6 * leafBone.b, plain[3] - 6 * leafBone.d,
                            plain[4] - 6 * leafBone.b, plain[5] - 6 * leafBone.d, plain[6], plain[7]});
    // The order runs from back to front, so the last slot is drawn over the others.
    EXPECT_EQ(skeleton.drawOrder().back()->data().name, "leaf");

    // The trimmed leaf maps its picture corners inside the packed rectangle.
    auto* leaf = dynamic_cast<const MeshAttachment*>(skeleton.findSlot("leaf")->attachment());
    ASSERT_TRUE(leaf);
    EXPECT_NEAR(leaf->uvs[0], 68.0f / 256, 1e-5f);
    EXPECT_NEAR(leaf->uvs[1], 20.0f / 128, 1e-5f);
}

TEST(SpineSkeleton, demoFlowerHasANightSkinAWeightedFrondAndTwoPetalsOnANestedBone) {
    Loaded flower = loadFlower();
    ASSERT_TRUE(flower.data);
    Skeleton skeleton(*flower.data);
    skeleton.updateWorldTransform();

    // The crown sits on the head, on the stem: three bones deep, carrying both petals.
    Bone* crown = skeleton.findBone("crown");
    ASSERT_TRUE(crown);
    // Both links are checked first because the next line follows them without a test.
    ASSERT_TRUE(crown->parent() && crown->parent()->parent());
    EXPECT_EQ(crown->parent()->parent()->data().name, "stem");
    EXPECT_NEAR(crown->worldX, 0, 1e-4f);
    EXPECT_NEAR(crown->worldY, 120, 1e-4f);
    for (const char* name : {"petal_left", "petal_right"}) {
        Slot* petal = skeleton.findSlot(name);
        ASSERT_TRUE(petal) << name;
        EXPECT_EQ(&petal->bone(), crown) << name;
        auto* picture = dynamic_cast<const RegionAttachment*>(petal->attachment());
        ASSERT_TRUE(picture && picture->region) << name;
        EXPECT_EQ(picture->region->name, "petal");
    }

    // The frond's root follows the stem; its tip is half the stem's and half the head's.
    expectVertices(meshAt(skeleton, nullptr, 0, "frond"), {0, 70, 30, 80, 30, 60, 0, 50});
    // Changes the local rotation by hand, as an animation would; the world transforms follow only
    // with the update below.
    skeleton.findBone("head")->rotation += 30;
    skeleton.updateWorldTransform();
    const Bone& head = *skeleton.findBone("head");
    // Averages two places for one vertex: where the stem puts it, given in world units, and where
    // the head puts it, given in the head's own frame and carried through its matrix. In the setup
    // pose the two agree: the head at (0, 96) takes (30, -16) to (30, 80).
    auto half = [&](float stemX, float stemY, float headX, float headY) {
        return std::vector<float>{(stemX + head.a * headX + head.b * headY + head.worldX) / 2,
                                  (stemY + head.c * headX + head.d * headY + head.worldY) / 2};
    };
    Slot* frondSlot = skeleton.findSlot("frond");
    auto* frond = dynamic_cast<const MeshAttachment*>(frondSlot->attachment());
    ASSERT_TRUE(frond);
    std::vector<float> bent(8);
    frond->computeWorldVertices(*frondSlot, bent.data());
    const std::vector<float> tip = half(30, 80, 30, -16), base = half(30, 60, 30, -36);
    // The first and last vertices hang on the stem alone, so they stay at (0, 70) and (0, 50).
    expectVertices(bent, {0, 70, tip[0], tip[1], base[0], base[1], 0, 50});
    // Guards against a check that passes because nothing moved: an unturned head would leave x at
    // 30.
    EXPECT_GT(std::fabs(bent[2] - 30), 1) << "the head's turn moves the tip";

    // The night skin gives the head its own picture and leaves the rest.
    auto regionOf = [&](const char* slot) {
        // Gives an empty name for a slot without a region picture, so a wrong attachment shows up
        // as a failed comparison instead of a null access.
        auto* picture = dynamic_cast<const RegionAttachment*>(skeleton.findSlot(slot)->attachment());
        return picture && picture->region ? picture->region->name : std::string();
    };
    EXPECT_EQ(regionOf("head"), "head");
    ASSERT_TRUE(skeleton.setSkin("night"));
    EXPECT_EQ(regionOf("head"), "head_night");
    // The night skin has no stem picture, so the slot keeps the one it had.
    EXPECT_EQ(regionOf("stem"), "stem");
}

TEST(SpineSkeleton, weightedMeshFollowsItsBones) {
    Loaded arm = loadArm();
    ASSERT_TRUE(arm.data);
    Skeleton skeleton(*arm.data);
    // Setup pose: the middle vertex is weighted half and half between the two bones.
    expectVertices(meshAt(skeleton, nullptr, 0, "arm"), {0, 10, 200, 10, 200, -10, 0, -10});

    // A 90-degree turn over one second on a linear curve is 45 degrees at 0.5 s.
    const float c = kHalf;
    // With the lower bone at (100, 0) and turned 45 degrees, its point (100, 10) lands at (100 +
    // 90c, 110c). The second vertex is the average of that and its place on the unturned bone,
    // (200, 10), about (181.8, 43.9). The third belongs wholly to the lower bone, whose point
    // (100, -10) lands at (100 + 110c, 90c).
    expectVertices(meshAt(skeleton, "bend", 0.5f, "arm"),
                   {0, 10, 0.5f * 200 + 0.5f * (100 + 90 * c), 0.5f * 10 + 0.5f * (110 * c), 100 + 110 * c, 90 * c, 0, -10});
    EXPECT_NEAR(skeleton.findBone("lower")->worldRotationX(), 45, 1e-3f);
    // A stepped key holds until the next key.
    meshAt(skeleton, "hold", 0.99f, "arm");
    // Just before the key at 1 s the old value must still hold in full; any blending would show as
    // nearly 90 degrees.
    EXPECT_NEAR(skeleton.findBone("lower")->rotation, 0, 1e-4f);
    meshAt(skeleton, "hold", 1.0f, "arm");
    EXPECT_NEAR(skeleton.findBone("lower")->rotation, 90, 1e-4f);
    // 3.x keys turn the short way: 170 to -170 passes through 180, not 0.
    meshAt(skeleton, "turn", 0.5f, "arm");
    // The halfway angle may come out as 180 or -180, which are the same direction, so only its
    // size is compared.
    EXPECT_NEAR(std::fabs(wrapDegrees(skeleton.findBone("lower")->rotation)), 180, 1e-3f);

    // Deform keys move one weighted influence.
    expectVertices(meshAt(skeleton, "flex", 1.0f, "arm"), {0, 10, 200, 12.5f, 200, -10, 0, -10});
}

// Both texts describe one curve from 0 to 80 degrees over 2 seconds. The old fractions scale to
// the new absolute handles: 0.1 * 2 = 0.2 s, 0.6 * 80 = 48 degrees, 0.3 * 2 = 0.6 s and 0.9 * 80 =
// 72 degrees. The newer text also leaves out the first key's time and value, which then count as
// 0.
TEST(SpineSkeleton, bezierKeysReadTheSameFromBothExportVersions) {
    // 3.8 gives the handles as fractions of the key span; 4.x in seconds and degrees.
    const char* forms[] = {
        R"({"skeleton":{"spine":"3.8.99"},"bones":[{"name":"root"}],"animations":{"a":{"bones":{"root":{"rotate":[)"
        R"({"time":0,"angle":0,"curve":0.1,"c2":0.6,"c3":0.3,"c4":0.9},{"time":2,"angle":80}]}}}}})",
        R"({"skeleton":{"spine":"4.0.64"},"bones":[{"name":"root"}],"animations":{"a":{"bones":{"root":{"rotate":[)"
        R"({"curve":[0.2,48,0.6,72]},{"time":2,"value":80}]}}}}})",
    };
    for (const char* json : forms) {
        SkeletonJson reader;
        auto data = reader.readSkeletonData(json);
        ASSERT_TRUE(data) << reader.error();
        Skeleton skeleton(*data);
        // Halfway along the curve: time 0.375 * (0.2 + 0.6) + 0.125 * 2, angle 0.375 * (48 + 72) + 0.125 * 80.
        data->animations[0]->apply(skeleton, 0.55f, 1);
        // The sums above give 0.3 + 0.25 = 0.55 s and 45 + 10 = 55 degrees. A straight line would
        // give only 22 at that time.
        EXPECT_NEAR(skeleton.bones()[0].rotation, 55, 0.01f) << json;
        data->animations[0]->apply(skeleton, 2, 1);
        EXPECT_NEAR(skeleton.bones()[0].rotation, 80, 1e-4f) << json;
    }
}

TEST(SpineSkeleton, slotTimelinesSwitchColourAttachmentAndOrder) {
    Loaded arm = loadArm();
    ASSERT_TRUE(arm.data);
    Skeleton skeleton(*arm.data);
    Slot* tip = skeleton.findSlot("tip");
    EXPECT_FLOAT_EQ(tip->color.a, 128.0f / 255);
    EXPECT_EQ(tip->data().blendMode, BlendMode::Additive);
    const Animation* flex = arm.data->findAnimation("flex");

    flex->apply(skeleton, 0.25f, 1);
    EXPECT_FLOAT_EQ(tip->color.r, 0.75f);
    EXPECT_EQ(tip->attachment()->name(), "tip");
    EXPECT_EQ(skeleton.drawOrder()[0]->data().name, "arm");

    // The skeleton is not reset between these calls, so each apply() has to set the attachment and
    // the order for its own time.
    flex->apply(skeleton, 0.6f, 1);
    EXPECT_EQ(tip->attachment()->type(), AttachmentType::Point);
    EXPECT_EQ(skeleton.drawOrder()[0]->data().name, "tip");
    flex->apply(skeleton, 0.8f, 1);
    // A key can also empty the slot, so code that reads a slot has to allow for a null attachment.
    EXPECT_EQ(tip->attachment(), nullptr);

    // Resets the draw order along with the attachments, which undoes what the animation left
    // behind.
    skeleton.setSlotsToSetupPose();
    EXPECT_EQ(tip->attachment()->name(), "tip");
    EXPECT_EQ(skeleton.drawOrder()[0]->data().name, "arm");
}

TEST(SpineSkeleton, skinsSwapAttachmentsByName) {
    Loaded arm = loadArm();
    ASSERT_TRUE(arm.data);
    Skeleton skeleton(*arm.data);
    // Kept from before the skin change, so that the swap can be proved by comparing pointers.
    const Attachment* plain = skeleton.findSlot("tip")->attachment();
    EXPECT_TRUE(skeleton.setSkin("gloved"));
    const auto* gloved = dynamic_cast<const RegionAttachment*>(skeleton.findSlot("tip")->attachment());
    ASSERT_TRUE(gloved);
    EXPECT_NE(gloved, plain);
    // The width tells the skin's own picture from the default one, as both sit in the slot under
    // the same name.
    EXPECT_FLOAT_EQ(gloved->width, 30);
    // The default skin still answers for names the skin lacks.
    EXPECT_TRUE(skeleton.setAttachment("tip", "dot"));
    // Unknown names are reported by the return value.
    EXPECT_FALSE(skeleton.setSkin("nonexistent"));
    EXPECT_FALSE(skeleton.setAttachment("tip", "nonexistent"));
}

TEST(SpineSkeleton, yDownAndFlipsMirrorThePose) {
    Loaded arm = loadArm();
    ASSERT_TRUE(arm.data);
    Skeleton skeleton(*arm.data);
    // This switch is static and affects the bones of all skeletons, so it goes back to false
    // before the next pose is taken. meshAt() updates the world transforms again, which is what
    // lets the switch take effect.
    Bone::setYDown(true);
    std::vector<float> down = meshAt(skeleton, "bend", 0.5f, "arm");
    Bone::setYDown(false);
    std::vector<float> up = meshAt(skeleton, "bend", 0.5f, "arm");
    skeleton.flipX = true;
    std::vector<float> flipped = meshAt(skeleton, "bend", 0.5f, "arm");
    skeleton.flipX = false;
    // Values come in x, y pairs. Y-down negates y and keeps x; flipX negates x and keeps y.
    for (size_t i = 0; i < up.size(); i += 2) {
        EXPECT_NEAR(down[i], up[i], 1e-3f);
        EXPECT_NEAR(down[i + 1], -up[i + 1], 1e-3f);
        EXPECT_NEAR(flipped[i], -up[i], 1e-3f);
        EXPECT_NEAR(flipped[i + 1], up[i + 1], 1e-3f);
    }
}

TEST(SpineSkeleton, transformModesDropWhatTheyShould) {
    // A parent turned 90 degrees and scaled 2 x 3; each child sits at (10, 0) with no turn.
    struct Case {
        const char* mode;
        // The child's world matrix: (a, c) is where its x axis points and (b, d) its y axis,
        // lengths included.
        float a, b, c, d;
    } cases[] = {
        {"normal", 0, -3, 2, 0},
        {"onlyTranslation", 1, 0, 0, 1},
        {"noRotationOrReflection", 3, 0, 0, 2},
        {"noScale", 0, -1, 1, 0},
        {"noScaleOrReflection", 0, -1, 1, 0},
    };
    // In normal mode the child takes over the parent's matrix: x axis (0, 2), y axis (-3, 0).
    // Without scale the same axes have length 1. Without rotation the scale stays where the turned
    // parent put it, 3 along world x and 2 along world y, hence 3, 0, 0, 2. The last two modes
    // agree because this parent has no reflection.
    for (const Case& k : cases) {
        std::string json = std::string(R"({"bones":[{"name":"root"},{"name":"p","parent":"root","rotation":90,"scaleX":2,"scaleY":3},)") +
                           R"({"name":"c","parent":"p","x":10,"transform":")" + k.mode + R"("}]})";
        SkeletonJson reader;
        auto data = reader.readSkeletonData(json);
        ASSERT_TRUE(data) << reader.error();
        Skeleton skeleton(*data);
        skeleton.updateWorldTransform();
        // Bones keep the order of the file: root, p, c.
        const Bone& child = skeleton.bones()[2];
        // The mode does not touch the position: (10, 0) goes through the parent's full matrix and
        // gives (0, 20) in each case.
        EXPECT_NEAR(child.worldX, 0, 1e-4f) << k.mode;
        EXPECT_NEAR(child.worldY, 20, 1e-4f) << k.mode;
        EXPECT_NEAR(child.a, k.a, 1e-4f) << k.mode;
        EXPECT_NEAR(child.b, k.b, 1e-4f) << k.mode;
        EXPECT_NEAR(child.c, k.c, 1e-4f) << k.mode;
        EXPECT_NEAR(child.d, k.d, 1e-4f) << k.mode;
    }
}

TEST(SpineSkeleton, refusesMalformedSkeletons) {
    // Valid pieces shared by the cases below, so that a refusal comes from the part a case adds.
    const std::string bones = R"("bones":[{"name":"root"},{"name":"b","parent":"root"}])";
    const std::string slot = R"("slots":[{"name":"s","bone":"b"}])";
    // Parents have to be listed before their children, so a loop of two bones is already caught at
    // the first one, whose parent is not known yet. Two uv pairs mean two vertices; a vertex list
    // that is not 4 numbers long is then read as weighted, with a bone count followed by bone, x,
    // y and weight for each influence. So [1,9,0,0,1,...] names bone 9 of 2, and [5,1,0,0,1]
    // promises five influences but holds one.
    struct Case {
        std::string json;
        // Only a fragment of the expected error, so the wording around it may change.
        const char* message;
    } cases[] = {
        {"{", "invalid JSON"},
        {"[]", "must be an object"},
        {"{}", "bones"},
        {R"({"bones":[]})", "no bones"},
        {R"({"bones":[{"parent":"root"}]})", "name"},
        {R"({"bones":[{"name":"root","x":"far"}]})", "x must be a number"},
        {R"({"bones":[{"name":"root"},{"name":"a","parent":"b"},{"name":"b","parent":"a"}]})", "Parent bone not found: b"},
        {R"({"bones":[{"name":"root"},{"name":"a","parent":"a"}]})", "Parent bone not found: a"},
        {R"({"bones":[{"name":"root","transform":"sideways"}]})", "transform mode"},
        {"{" + bones + R"(,"slots":[{"name":"s","bone":"nope"}]})", "Bone not found: nope"},
        {"{" + bones + R"(,"slots":[{"name":"s","bone":"b","color":"zz0000ff"}]})", "colour"},
        {"{" + bones + "," + slot + R"(,"skins":[{"name":"default","attachments":{"s":{"a":{"type":"hologram"}}}}]})",
         "Unknown attachment type: hologram"},
        {"{" + bones + "," + slot +
             R"(,"skins":[{"name":"default","attachments":{"s":{"m":{"type":"mesh","uvs":[0,0,1,0,1,1],"triangles":[0,1,3],"vertices":[0,0,1,0,1,1]}}}}]})",
         "Triangle index out of range"},
        {"{" + bones + "," + slot +
             R"(,"skins":[{"name":"default","attachments":{"s":{"m":{"type":"mesh","uvs":[0,0,1,0],"triangles":[],"vertices":[1,9,0,0,1,1,1,0,0,1]}}}}]})",
         "bone index out of range"},
        {"{" + bones + "," + slot +
             R"(,"skins":[{"name":"default","attachments":{"s":{"m":{"type":"mesh","uvs":[0,0,1,0],"triangles":[],"vertices":[5,1,0,0,1]}}}}]})",
         "run past"},
        {"{" + bones + "," + slot +
             R"(,"skins":[{"name":"default","attachments":{"s":{"m":{"type":"linkedmesh","parent":"ghost"}}}}]})",
         "Parent mesh not found"},
        {"{" + bones + R"(,"animations":{"a":{"bones":{"b":{"wiggle":[{}]}}}}})", "Invalid timeline type for a bone"},
        {"{" + bones + R"(,"animations":{"a":{"bones":{"b":{"rotate":[{"time":1},{"time":0.5}]}}}}})", "out of time order"},
        {"{" + bones + R"(,"animations":{"a":{"bones":{"b":{"rotate":[{"curve":"wobbly"},{"time":1}]}}}}})", "Unknown curve"},
        {"{" + bones + "," + slot + R"(,"animations":{"a":{"drawOrder":[{"offsets":[{"slot":"s","offset":4}]}]}}})",
         "Draw order offset out of range"},
        {"{" + bones + R"(,"animations":{"a":{"events":[{"name":"nothing"}]}}})", "Event not found"},
        {"{" + bones + R"(,"animations":{"a":{"deform":{"default":{"s":{"m":[{}]}}}}}})", "Skin not found"},
    };
    for (const Case& k : cases) {
        std::string error = readSkeletonError(k.json);
        EXPECT_NE(error.find(k.message), std::string::npos) << k.json << "\n  gave: " << error;
    }
    // A missing atlas region refuses the skeleton too.
    auto atlas = Atlas::parse("p.png\nsize: 4,4\nother\nbounds: 0,0,4,4\n");
    ASSERT_TRUE(atlas);
    SkeletonJson reader(std::make_unique<AtlasAttachmentLoader>(*atlas));
    // An attachment without a type counts as a region picture, and without a name or path it is
    // looked up under its key, "pic". The atlas holds only "other".
    EXPECT_FALSE(reader.readSkeletonData("{" + bones + "," + slot + R"(,"skins":[{"name":"default","attachments":{"s":{"pic":{}}}}]})"));
    EXPECT_NE(reader.error().find("Region not found in atlas: pic"), std::string::npos) << reader.error();
    EXPECT_FALSE(reader.readSkeletonDataFile("fixtures/spine/nothing.json"));
    // The same reader is used again, so this also shows that a new failure replaces the old
    // message.
    EXPECT_EQ(reader.error(), "Unable to read skeleton file: fixtures/spine/nothing.json");
}

TEST(SpineSkeleton, survivesEveryCutAndCorruption) {
    for (const std::filesystem::path& path :
         {std::filesystem::path("fixtures/spine/arm.json"), testsupport::sourceDir() / "data/spine/flower/flower.json"}) {
        std::string json = testsupport::readFile(path);
        ASSERT_FALSE(json.empty()) << path;
        // One reader takes all the damaged texts in turn, so a failed read must not spoil the next
        // one.
        SkeletonJson reader;
        // Every cut that loses the closing brace.
        for (size_t n = 0; n <= json.find_last_of('}'); n += 3)
            EXPECT_FALSE(reader.readSkeletonData(std::string_view(json).substr(0, n)));
        // Flip single characters: digits into letters, brackets into others, and so on.
        uint32_t seed = 11;
        for (int i = 0; i < 600; ++i) {
            // A fresh copy each round keeps the damage to a single character.
            std::string broken = json;
            seed = seed * 1103515245u + 12345u;
            // Different bits of the seed choose the place and the new character, and the fixed
            // seed makes the run repeatable.
            broken[(seed >> 8) % broken.size()] = "0x9]}{[\",:-ez"[(seed >> 20) % 13];
            auto data = reader.readSkeletonData(broken);
            // Either outcome is allowed, since a changed digit, for instance, may still leave
            // valid JSON. What the reader accepts must have indices and references good enough to
            // animate and pose.
            if (data) {
                // Whatever still reads must pose.
                Skeleton skeleton(*data);
                for (const auto& animation : data->animations)
                    animation->apply(skeleton, 0.5f, 1);
                skeleton.updateWorldTransform();
            }
        }
    }
}
