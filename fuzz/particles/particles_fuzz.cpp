// Reads any bytes as a ".particles" definition, as the engine loads one: lines, keys, ranges,
// images and sub-systems. Sub-system names are looked up in the (empty) current folder. Then runs
// it as an element does: start, pre-emission, and steps in every mode within a time budget, so
// that counts and lives from the file that make a scene's set-up hang show as slow inputs.
#include "FuzzSupport.h"

#include "Core/Resources/HoResourceManager.h"
#include "SceneObjects/Particles/HoParticleOwner.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Particles/HoParticleSystem.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

class FuzzParticleOwner : public HoParticleOwner {
public:
    void readParticleState(HoParticleOwnerState& state) const override {
        state = {};
        state.absX = 400;
        state.absY = 300;
    }
    HoParticleSystem* particleDefinition() const override { return nullptr; }
    HoRenderable* particleOwnerImage() const override { return nullptr; }
    HoParticlePools* particlePools() const override { return pools; }
    void emitStarted() override {}
    HoParticlePools* pools = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    // Kept across inputs as a content set keeps them: recycled particles are what a scene reuses.
    static HoParticlePools pools;
    // The manager too (making one reads its configuration from disk), but made anew now and
    // then: it keeps a resource object for every name it was asked for, and names come from
    // the inputs.
    static std::unique_ptr<HoResourceManager> keptManager;
    static int uses = 0;
    if (!keptManager || ++uses % 256 == 0)
        keptManager = std::make_unique<HoResourceManager>(nullptr);
    HoResourceManager& manager = *keptManager;
    HoParticleSystem system;
    const std::string text(reinterpret_cast<const char*>(data), size);
    system.parse(manager, text.c_str(), "data/particles/");
    system.parse(manager, text.c_str(), "data/particles/"); // a reload over the first reading

    FuzzParticleOwner owner;
    owner.pools = &pools;
    HoParticleSystemInstance instance(&system);
    // The budget counts the pre-emission too: an input that fills the instance there gains
    // nothing from more steps of the same.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
    instance.start(&owner, true, nullptr, &owner, 0, 0, -1);
    instance.preEmit();
    for (int step = 0; step < 120 && std::chrono::steady_clock::now() < deadline; ++step)
        instance.update(step % 20 == 0 ? step / 20 % 3 : 2);
    instance.render(1, false);
    instance.clear();
    return 0;
}
