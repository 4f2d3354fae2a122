#pragma once

#include "SceneObjects/Particles/HoParticleOwner.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Renderables/HoSceneImage.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class HoResourceManager;

// An element as particles see it: every answer is a plain field.
class FakeParticleOwner : public HoParticleOwner {
public:
    void readParticleState(HoParticleOwnerState& out) const override { out = state; }
    HoParticleSystem* particleDefinition() const override { return definition; }
    HoRenderable* particleOwnerImage() const override { return image; }
    HoParticlePools* particlePools() const override { return pools; }
    void emitStarted() override { ++emitStartedCalls; }

    HoParticleOwnerState state;
    HoParticleSystem* definition = nullptr;
    HoRenderable* image = nullptr;
    HoParticlePools* pools = nullptr;
    int emitStartedCalls = 0;
};

// A sprite sheet that records the frame times it is asked for and counts its references.
class RecordingImage : public HoSceneImage {
public:
    void getFrameRect(int32_t time, float rect[4]) override;
    void acquire() override { ++acquired; }
    void release() override { --acquired; }

    std::vector<int32_t> frameTimes;
    int acquired = 0;
};

// Seeded generators, trigonometric tables, a quiet log; a game folder with data/particles/
// that the file layer reads from.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes data/particles/<name> into the game folder.
    void writeDefinition(const std::string& name, const std::string& text);
    std::string logText() const;

    testsupport::TempDir folder;
    HoParticlePools pools;

private:
    std::string oldBase_;
};
