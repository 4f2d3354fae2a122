/*
 * Builds small skeletons from inline JSON against an atlas made in memory, and checks which atlas
 * region each attachment ends up with: by skin key, through a linked mesh, after a skin change and
 * through numbered sequence frames. The atlas text is parsed first, a loader over that atlas goes
 * into the JSON reader, and the resulting data is posed by a Skeleton and changed by applying
 * animations. Attachments point at regions inside the atlas, so the atlas has to outlive both. The
 * last test expects bad sequences to give no data at all.
 */
#include "Platform/Spine/Animation.h"
#include "Platform/Spine/Atlas.h"
#include "Platform/Spine/Skeleton.h"
#include "Platform/Spine/SkeletonJson.h"

#include <gtest/gtest.h>

#include <string>

using namespace spine;

namespace {

// One 64x64 page with pictures in 8x8 cells; each picture's region is found by its name.
std::unique_ptr<Atlas> pictures(std::initializer_list<const char*> names) {
    std::string text = "\nsheet.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    int cell = 0;
    for (const char* name : names) {
        // Cells fill row by row, eight to a row: cell 1 lands at 8, 0 and cell 9 at 8, 8.
        // Different cells in a row have different u, which is how the sequence test tells its four
        // frames apart.
        text += std::string(name) + "\n  rotate: false\n  xy: " + std::to_string(cell % 8 * 8) + ", " +
                std::to_string(cell / 8 * 8) + "\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n";
        ++cell;
    }
    std::string error;
    std::unique_ptr<Atlas> atlas = Atlas::parse(text, &error);
    // A function that returns a value cannot use ASSERT, so a failure is only recorded here and
    // null goes back; callers assert on the result before using it.
    EXPECT_TRUE(atlas) << error;
    return atlas;
}

// The reader and the loader it owns are gone when this returns; only the atlas must stay alive for
// the data. Like pictures(), it returns null on failure.
std::unique_ptr<SkeletonData> read(const Atlas& atlas, const std::string& json) {
    SkeletonJson reader(std::make_unique<AtlasAttachmentLoader>(atlas));
    std::unique_ptr<SkeletonData> data = reader.readSkeletonData(json);
    EXPECT_TRUE(data) << reader.error();
    return data;
}

} // namespace

// Exports that rename attachments: the skin's key is what slots, keys and linked meshes use; the
// attachment's own name only finds its atlas region.
TEST(SpineSkins, attachmentsAreFoundByTheirSkinKey) {
    auto atlas = pictures({"art/plain", "art/mesh", "art/other", "art/red"});
    ASSERT_TRUE(atlas);
    auto data = read(*atlas, R"({"skeleton": {"spine": "4.1.20"}, "bones": [{"name": "root"}],
      "slots": [{"name": "body", "bone": "root", "attachment": "look"}, {"name": "cloth", "bone": "root", "attachment": "copy"}],
      "skins": [
        {"name": "default", "attachments": {
          "body": {"look": {"name": "art/plain", "width": 8, "height": 8},
                   "shape": {"type": "mesh", "name": "art/mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
                             "vertices": [0, 0, 8, 0, 8, 8], "width": 8, "height": 8}},
          "cloth": {"shape": {"type": "mesh", "path": "art/mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
                              "vertices": [0, 0, 8, 0, 8, 8]},
                    "copy": {"type": "linkedmesh", "name": "art/other", "parent": "shape", "width": 8, "height": 8}}}},
        {"name": "red", "attachments": {"body": {"look": {"name": "art/red", "width": 8, "height": 8}}}}],
      "animations": {"swap": {"slots": {"body": {"attachment": [{"time": 0.5, "name": "shape"}]}}}}})");
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    // Kept as a reference, so the checks below see each change that setSkin() and apply() make to
    // the slot.
    Slot& body = *skeleton.findSlot("body");
    ASSERT_NE(body.attachment(), nullptr) << "the setup attachment is found by its key";
    EXPECT_EQ(body.attachment()->name(), "art/plain");
    // "look" gives no type and is read as a region attachment, which the static_cast relies on.
    EXPECT_EQ(static_cast<const RegionAttachment*>(body.attachment())->region, atlas->findRegion("art/plain"));

    const auto* copy = dynamic_cast<const MeshAttachment*>(skeleton.findSlot("cloth")->attachment());
    ASSERT_NE(copy, nullptr) << "the linked mesh found its parent by key";
    EXPECT_EQ(copy->region, atlas->findRegion("art/other"));
    // The linked mesh lists no triangles of its own: the three indices come from "shape", while
    // the region is the one it names itself.
    EXPECT_EQ(copy->triangles.size(), 3u);

    EXPECT_TRUE(skeleton.setSkin("red"));
    EXPECT_EQ(body.attachment()->name(), "art/red") << "the new skin's attachment under the same key";

    // Time 1 is past the only key at 0.5. The red skin has no "shape", so the key has to be found
    // in the default skin.
    data->findAnimation("swap")->apply(skeleton, 1, 1);
    ASSERT_NE(body.attachment(), nullptr);
    EXPECT_EQ(body.attachment()->name(), "art/mesh");
}

// 4.1 sequences: frames "<path><number>" in the atlas, a setup frame, and keys that step them.
TEST(SpineSkins, sequencesFindTheirFramesAndStepThem) {
    auto atlas = pictures({"fx/spark01", "fx/spark02", "fx/spark03", "fx/spark04"});
    ASSERT_TRUE(atlas);
    // With start 1 and digits 2, index 0 is fx/spark01 and index 3 is fx/spark04. The setup value
    // is such an index too, so setup 1 means fx/spark02.
    auto data = read(*atlas, R"({"skeleton": {"spine": "4.1.20"}, "bones": [{"name": "root"}],
      "slots": [{"name": "fx", "bone": "root", "attachment": "spark"}],
      "skins": [{"name": "default", "attachments": {"fx": {
        "spark": {"path": "fx/spark", "width": 8, "height": 8, "sequence": {"count": 4, "start": 1, "digits": 2, "setup": 1}}}}}],
      "animations": {
        "loop": {"attachments": {"default": {"fx": {"spark": {"sequence": [{"mode": "loop", "delay": 0.1}]}}}}},
        "pong": {"attachments": {"default": {"fx": {"spark": {"sequence": [{"time": 0.2, "mode": "pingpong", "index": 1, "delay": 0.1}]}}}}}
      }})");
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    Slot& fx = *skeleton.findSlot("fx");
    const auto* spark = dynamic_cast<const RegionAttachment*>(fx.attachment());
    ASSERT_NE(spark, nullptr);
    ASSERT_TRUE(spark->sequence);
    ASSERT_EQ(spark->sequence->regions.size(), 4u);
    EXPECT_EQ(spark->sequence->regions[2], atlas->findRegion("fx/spark03"));
    EXPECT_EQ(spark->region, atlas->findRegion("fx/spark02")) << "the setup frame";

    auto uOf = [&](const AtlasRegion* region) { return region->u; };
    // The uvs depend on the slot, since its sequenceIndex picks the frame; no key has been applied
    // yet, so the setup frame answers.
    EXPECT_FLOAT_EQ(spark->uvs(fx)[2], uOf(atlas->findRegion("fx/spark02")));
    const Animation& loop = *data->findAnimation("loop");
    // The key has no time and starts at 0. At 0.25 two whole delays of 0.1 have passed, giving
    // frame 2; at 0.45 four have, and 4 % 4 wraps to frame 0.
    const struct {
        float time;
        int frame;
    } loopSteps[] = {{0, 0}, {0.25f, 2}, {0.35f, 3}, {0.45f, 0}};
    for (const auto& step : loopSteps) {
        loop.apply(skeleton, step.time, 1);
        EXPECT_EQ(fx.sequenceIndex, step.frame) << step.time;
    }
    EXPECT_FLOAT_EQ(spark->uvs(fx)[2], uOf(atlas->findRegion("fx/spark01")));

    const Animation& pong = *data->findAnimation("pong");
    pong.apply(skeleton, 0.1f, 1);
    EXPECT_EQ(fx.sequenceIndex, -1) << "before the first key: the setup frame";
    // Over four frames pingpong runs 0 1 2 3 2 1 and repeats after six steps. The key starts at
    // index 1, so 0.5 is three steps on, position 4, frame 2; 0.7 is position 6, back at frame 0.
    // These times sit right on step boundaries, so float rounding must not lose a step.
    const struct {
        float time;
        int frame;
    } pongSteps[] = {{0.2f, 1}, {0.3f, 2}, {0.4f, 3}, {0.5f, 2}, {0.6f, 1}, {0.7f, 0}, {0.8f, 1}};
    for (const auto& step : pongSteps) {
        pong.apply(skeleton, step.time, 1);
        EXPECT_EQ(fx.sequenceIndex, step.frame) << step.time;
    }
}

// One bad sequence refuses the whole skeleton instead of dropping the attachment: two frames
// wanted where the atlas has one, no frames, and negative digits.
TEST(SpineSkins, sequencesWhoseFramesAreMissingAreRefused) {
    auto atlas = pictures({"fx/spark1"});
    ASSERT_TRUE(atlas);
    for (const char* sequence : {R"({"count": 2})", R"({"count": 0})", R"({"count": 1, "digits": -1})"}) {
        const std::string json = std::string(R"({"bones": [{"name": "root"}], "slots": [{"name": "fx", "bone": "root"}],
          "skins": [{"name": "default", "attachments": {"fx": {"spark": {"path": "fx/spark", "sequence": )") +
                                 sequence + "}}}}]}";
        // Uses the reader directly, because read() would report the expected failure as a test
        // failure.
        SkeletonJson reader(std::make_unique<AtlasAttachmentLoader>(*atlas));
        EXPECT_EQ(reader.readSkeletonData(json), nullptr) << sequence;
    }
}
