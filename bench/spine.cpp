// Poses 200 skeletons of 30 bones and computes the world vertices of all their attachments,
// as one frame of a busy scene does. Goal: under 2 ms per frame on one core.
#include "Platform/Spine/Animation.h"
#include "Platform/Spine/AnimationState.h"
#include "Platform/Spine/Attachments.h"
#include "Platform/Spine/Skeleton.h"
#include "Platform/Spine/SkeletonJson.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSkeletons = 200;
constexpr int kBones = 30;

// A tree of 30 bones (each hangs from the one two places before it), one slot per bone, a
// region on even bones and a four-vertex mesh weighted between bone and parent on odd ones,
// and a looping animation that turns, moves and scales every bone along Bezier curves.
std::string skeletonJson() {
    std::string bones = R"({"name":"b0"})", slots, attachments, timelines;
    for (int i = 1; i < kBones; ++i) {
        std::string name = "b" + std::to_string(i);
        bones += R"(,{"name":")" + name + R"(","parent":"b)" + std::to_string(i < 2 ? 0 : i - 2) +
                 R"(","x":20,"rotation":)" + std::to_string(i * 7 % 40) + "}";
    }
    for (int i = 0; i < kBones; ++i) {
        std::string name = "b" + std::to_string(i);
        if (i)
            slots += ",", attachments += ",", timelines += ",";
        slots += R"({"name":"s)" + std::to_string(i) + R"(","bone":")" + name + R"(","attachment":"a"})";
        if (i % 2 == 0 || i < 2) {
            attachments += R"("s)" + std::to_string(i) + R"(":{"a":{"x":10,"width":20,"height":8}})";
        } else {
            std::string parent = std::to_string(i - 2);
            std::string self = std::to_string(i);
            attachments += R"("s)" + self + R"(":{"a":{"type":"mesh","uvs":[0,0,1,0,1,1,0,1],"triangles":[0,1,2,2,3,0],"vertices":[)" +
                           "1," + self + ",0,4,1, 2," + self + ",20,4,0.5," + parent + ",40,4,0.5, 2," + self + ",20,-4,0.5," +
                           parent + ",40,-4,0.5, 1," + self + ",0,-4,1]}}";
        }
        timelines += R"(")" + name + R"(":{"rotate":[{"value":0,"curve":[0.25,0,0.75,30]},{"time":1,"value":30,"curve":[1.25,30,1.75,0]},{"time":2,"value":0}],)"
                     R"("translate":[{"x":0,"y":0},{"time":1,"x":3,"y":-2},{"time":2,"x":0,"y":0}],)"
                     R"("scale":[{"x":1,"y":1},{"time":1,"x":1.1,"y":0.9},{"time":2,"x":1,"y":1}]})";
    }
    return R"({"skeleton":{"spine":"4.1.00"},"bones":[)" + bones + R"(],"slots":[)" + slots +
           R"(],"skins":[{"name":"default","attachments":{)" + attachments + R"(}}],"animations":{"wave":{"bones":{)" +
           timelines + "}}}}";
}

struct Scene {
    std::unique_ptr<spine::SkeletonData> data;
    std::unique_ptr<spine::AnimationStateData> stateData;
    std::vector<std::unique_ptr<spine::Skeleton>> skeletons;
    std::vector<std::unique_ptr<spine::AnimationState>> states;
    std::vector<float> vertices = std::vector<float>(1000);

    Scene() {
        spine::SkeletonJson reader;
        data = reader.readSkeletonData(skeletonJson());
        if (!data)
            throw std::runtime_error(reader.error());
        stateData = std::make_unique<spine::AnimationStateData>(*data);
        for (int i = 0; i < kSkeletons; ++i) {
            skeletons.push_back(std::make_unique<spine::Skeleton>(*data));
            states.push_back(std::make_unique<spine::AnimationState>(*stateData));
            states.back()->setAnimation(0, "wave", true);
            states.back()->update(0.013f * static_cast<float>(i));
        }
    }

    // One frame: advance, pose, world transforms and every attachment's world vertices.
    float frame() {
        float sum = 0;
        for (size_t i = 0; i < skeletons.size(); ++i) {
            spine::Skeleton& skeleton = *skeletons[i];
            states[i]->update(1.0f / 60);
            states[i]->apply(skeleton);
            skeleton.updateWorldTransform();
            for (const spine::Slot* slot : skeleton.drawOrder()) {
                const spine::Attachment* attachment = slot->attachment();
                if (!attachment)
                    continue;
                if (attachment->type() == spine::AttachmentType::Region)
                    static_cast<const spine::RegionAttachment*>(attachment)->computeWorldVertices(slot->bone(), vertices.data());
                else if (attachment->type() == spine::AttachmentType::Mesh)
                    static_cast<const spine::MeshAttachment*>(attachment)->computeWorldVertices(*slot, vertices.data());
                sum += vertices[0];
            }
        }
        return sum;
    }
};

void BM_SpineFrame200Skeletons(benchmark::State& state) {
    Scene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.frame());
    state.SetLabel("200 skeletons x 30 bones, per frame");
}
BENCHMARK(BM_SpineFrame200Skeletons)->Unit(benchmark::kMillisecond);

// The same frame without animation: the world transforms and vertices alone.
void BM_SpineWorldOnly200Skeletons(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        float sum = 0;
        for (auto& skeleton : scene.skeletons) {
            skeleton->updateWorldTransform();
            sum += skeleton->bones().back().worldX;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SpineWorldOnly200Skeletons)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
