/*
 * Checks how a Spine resource loads its atlas and skeleton together and drops them together.
 * Looking one up only creates it; the first reference reads the atlas, gives each page a texture
 * through the runtime hook, and then reads the JSON skeleton. If either part fails the resource
 * stays empty, and a skeleton that fails beside a readable atlas is also told to the error report.
 * The hooks and the report are set through static calls, so the fixture installs them before
 * building the manager and clears them after dropping it.
 */
#include "Core/Resources/HoResourceManager.h"
#include "Core/Media/HoSpineAtlasResource.h"
#include "Core/Graphics/HoTexture.h"
#include "Platform/System/KLog.h"
#include "Platform/Files/KResource.h"
#include "Platform/Spine/Atlas.h"
#include "Platform/Spine/Hooks.h"
#include "Platform/Spine/SkeletonData.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::writeFile;

// A game folder with the demo flower and a few skeletons of our own; the error report records
// what it is told.
class HoSpineAtlasResourceTest : public ::testing::Test {
protected:
    // Each folder lacks something different: small has only a half-size atlas, lonely has no
    // skeleton, broken has a skeleton cut off in the middle, and nojson has a skeleton but no
    // atlas. Only flower is complete under its plain name.
    void SetUp() override {
        KLog::setEcho(false);
        const auto& root = dir_.path();
        const auto demo = testsupport::sourceDir() / "data/spine/flower";
        std::string atlas = testsupport::readFile(demo / "flower.atlas");
        std::string json = testsupport::readFile(demo / "flower.json");
        writeFile(root / "data/spine/flower/flower.atlas", atlas);
        writeFile(root / "data/spine/flower/flower.json", json);
        writeFile(root / "data/spine/small/small0.5.atlas", atlas);
        writeFile(root / "data/spine/small/small.json", json);
        writeFile(root / "data/spine/lonely/lonely.atlas", atlas);
        writeFile(root / "data/spine/broken/broken.atlas", atlas);
        writeFile(root / "data/spine/broken/broken.json", json.substr(0, json.size() / 2));
        writeFile(root / "data/spine/nojson/nojson.json", json);
        KResource::setBaseFolder(root.string());
        HoSpineAtlasResource::installRuntimeHooks(nullptr);
        // The callback captures the fixture, so teardown must remove it before the fixture is
        // destroyed.
        HoSpineAtlasResource::setErrorReport([this](const char* text) { errors_.emplace_back(text); });
        manager_ = std::make_unique<HoResourceManager>(nullptr);
    }
    void TearDown() override {
        manager_.reset();
        HoSpineAtlasResource::setErrorReport(nullptr);
        spine::setHooks(spine::Hooks{});
        KLog::setEcho(true);
    }

    // Returns the resource with one reference held, which is the step that loads it. Whether the
    // load succeeded is left to the caller, since several tests expect it to fail.
    HoSpineAtlasResource* take(const char* name) {
        HoSpineAtlasResource* resource = manager_->getSpineAtlas(name);
        EXPECT_TRUE(resource);
        EXPECT_FALSE(resource->atlas) << "the getter never loads";
        manager_->addRef(resource);
        return resource;
    }

    testsupport::BaseFolder keptBase_;
    testsupport::TempDir dir_;
    std::vector<std::string> errors_;
    std::unique_ptr<HoResourceManager> manager_;
};

} // namespace

TEST_F(HoSpineAtlasResourceTest, loadsAtlasAndSkeletonOnEveryFirstReference) {
    HoSpineAtlasResource* flower = take("data/spine/flower/flower");
    EXPECT_EQ(flower->typeId, kResourceSpineAtlas);
    ASSERT_TRUE(flower->atlas);
    ASSERT_TRUE(flower->skeletonData);
    // The JSON reader is needed only while loading and is gone once the skeleton data exists.
    EXPECT_FALSE(flower->jsonReader);
    EXPECT_EQ(flower->skeletonData->bones.size(), 5u);
    // The page's texture is the manager's, found but not loaded.
    HoTexture* page = manager_->getTexture("data/spine/flower/flower.png", false);
    EXPECT_EQ(flower->atlas->pages()[0]->rendererObject, page);
    EXPECT_EQ(page->useCount, 0);
    EXPECT_EQ(manager_->getSpineAtlas("data/spine/flower/flower"), flower);

    manager_->release(flower);
    EXPECT_FALSE(flower->atlas);
    EXPECT_FALSE(flower->skeletonData);
    // After the last release the same object loads again from the files, and its page gets the
    // same texture object as before.
    manager_->addRef(flower);
    EXPECT_TRUE(flower->skeletonData);
    EXPECT_EQ(flower->atlas->pages()[0]->rendererObject, page);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(HoSpineAtlasResourceTest, fallsBackToTheHalfSizeAtlas) {
    // A page texture hook of the program's own replaces the manager's textures.
    std::vector<std::string> pages;
    // Must be installed before the first reference, because the hook runs while the atlas loads.
    HoSpineAtlasResource::installRuntimeHooks([&](spine::AtlasPage& page, const std::string& path) {
        pages.push_back(path);
        page.rendererObject = &pages;
    });
    HoSpineAtlasResource* small = take("data/spine/small/small");
    EXPECT_TRUE(small->atlas);
    EXPECT_TRUE(small->skeletonData);
    // The page path is the atlas's folder plus the page name written inside the atlas, here
    // flower.png. The 0.5 belongs to the atlas file name alone: the skeleton is still read from
    // small.json.
    EXPECT_EQ(pages, std::vector<std::string>{"data/spine/small/flower.png"});
    EXPECT_EQ(small->atlas->pages()[0]->rendererObject, &pages);
}

TEST_F(HoSpineAtlasResourceTest, unreadableSkeletonsLeaveTheResourceEmpty) {
    struct Case {
        const char* name;
        const char* error; // "" when nothing is reported
    } cases[] = {
        {"data/spine/lonely/lonely",
         "Error parsing animation: data/spine/lonely/lonely.atlas (Unable to read skeleton file: data/spine/lonely/lonely.json)"},
        {"data/spine/broken/broken", "Error parsing animation: data/spine/broken/broken.atlas (invalid JSON)"},
        {"data/spine/nojson/nojson", ""},
        {"data/spine/nothing/nothing", ""},
    };
    // Reporting depends on the atlas. With lonely and broken it is readable and the skeleton
    // fails, which gives one message; with nojson and nothing there is no atlas, which counts as
    // absent and gives none. An atlas already read is dropped again when its skeleton fails.
    for (const Case& k : cases) {
        errors_.clear();
        HoSpineAtlasResource* resource = take(k.name);
        EXPECT_FALSE(resource->atlas) << k.name;
        EXPECT_FALSE(resource->skeletonData) << k.name;
        EXPECT_FALSE(resource->jsonReader) << k.name;
        if (*k.error) {
            ASSERT_EQ(errors_.size(), 1u) << k.name;
            EXPECT_EQ(errors_[0], k.error);
        } else {
            EXPECT_TRUE(errors_.empty()) << k.name;
        }
    }
    // Without an error report the failure is silent.
    HoSpineAtlasResource::setErrorReport(nullptr);
    // Only a first reference loads, so the one held since the loop has to go before the failure
    // can be repeated.
    manager_->release(manager_->getSpineAtlas("data/spine/lonely/lonely"));
    manager_->addRef(manager_->getSpineAtlas("data/spine/lonely/lonely"));
}

TEST_F(HoSpineAtlasResourceTest, longErrorsAreCut) {
    const std::string part(200, 'x');
    // The name alone has 11 + 200 + 1 + 200 + 1 + 200 = 613 characters, more than the message may
    // hold. It is split into three parts because common file systems limit a single file name to
    // about 255.
    std::string name = "data/spine/" + part + "/" + part + "/" + part;
    writeFile(dir_.path() / (name + ".atlas"), testsupport::readFile(dir_.path() / "data/spine/flower/flower.atlas"));
    // There is no skeleton beside this atlas, so the load fails and builds a message around the
    // long path.
    take(name.c_str());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].size(), 499u);
}
