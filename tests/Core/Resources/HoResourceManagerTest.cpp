/*
 * Drives the resource manager with TestResource objects that count what is done to them. Getting
 * or creating a resource only registers it under its name; the first addRef loads it and the last
 * release unloads it. On top of that the tests cover reload modes, the unloading and reloading of
 * graphics, the wait before first loads, sound lists and the final clean-up. The wait function and
 * the release total outlive a single manager, so the tests reset them by hand.
 */
#include "Core/Resources/HoResourceManager.h"

#include "Platform/System/KLog.h"
#include "Resources/TestResourceFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ResourceManager : public ::testing::Test {
protected:
    void SetUp() override {
        KLog::setEcho(false);
        KLog::clear();
    }
    void TearDown() override {
        // The wait function is shared by all managers and may capture locals of a test by
        // reference, so it must be gone before the next test loads anything.
        HoResourceManager::setForegroundWait(nullptr);
        KLog::clear();
        KLog::setEcho(true);
    }
    // Makes the resource at the first request and finds it afterwards. It takes no reference, so
    // loads stays 0 until addRef.
    TestResource* get(const char* name) { return manager.getResource<TestResource>(name, TestResource::kType); }

    HoResourceManager manager{nullptr};
};

TEST_F(ResourceManager, oneObjectPerNameLoadedOnFirstReferenceOnly) {
    TestResource* a = get("data/a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(get("data/a"), a);
    EXPECT_EQ(manager.findResource("data/a"), a);
    EXPECT_EQ(a->loads, 0);

    manager.addRef(a);
    manager.addRef(a);
    EXPECT_EQ(a->loads, 1);
    manager.release(a);
    EXPECT_EQ(a->unloads, 0);
    manager.release(a);
    EXPECT_EQ(a->unloads, 1);

    manager.addRef(a); // the last release forgot the stamp: read again
    EXPECT_EQ(a->loads, 2);
    EXPECT_EQ(a->faults, 0);
}

TEST_F(ResourceManager, countsNeverGoBelowZero) {
    TestResource* a = get("data/a");
    // Releases at 0 are ignored. If they counted down to -2, the addRef below would give -1 and
    // would not be seen as a first reference, so nothing would load.
    manager.release(a);
    manager.release(a);
    EXPECT_EQ(a->useCount, 0);
    manager.addRef(a);
    EXPECT_EQ(a->useCount, 1);
    EXPECT_EQ(a->loads, 1);
    manager.addRef(nullptr);
    manager.release(nullptr);
}

TEST_F(ResourceManager, reloadModes) {
    struct Case {
        int mode;
        int loadsAfterTwoFirstReferences;
    };
    // Mode 1 with no file behind the name: stamp 0 equals the recorded 0, so nothing loads.
    for (Case c : {Case{kReloadNever, 0}, Case{kReloadWhenChanged, 0}, Case{kReloadAlways, 2}}) {
        TestResource* r = get(("data/missing_mode_" + std::to_string(c.mode)).c_str());
        r->reloadMode = c.mode;
        // Each round takes the count from 0 to 1 and back, so both addRef calls are first
        // references: kReloadAlways loads twice, the other two modes not at all.
        for (int i = 0; i < 2; ++i) {
            manager.addRef(r);
            manager.release(r);
        }
        EXPECT_EQ(r->loads, c.loadsAfterTwoFirstReferences) << "mode " << c.mode;
    }
}

TEST_F(ResourceManager, anotherTypeUnderTheNameGivesNullAndALogLine) {
    TestResource* a = get("data/shared.cfg");
    EXPECT_EQ(manager.getConfiguration("data/shared.cfg", true), nullptr);
    EXPECT_NE(KLog::contents().find("Resource 'data/shared.cfg' is a resource, not a configuration"),
              std::string::npos)
        << KLog::contents();
    // Although true was passed, the refused request must not leave a reference on the object of
    // the other type.
    EXPECT_EQ(a->useCount, 0);
    // The C++ class is right this time and only the type code differs, so it is the code that
    // decides.
    EXPECT_EQ(manager.getResource<TestResource>("data/shared.cfg", kResourceTexture), nullptr);
}

TEST_F(ResourceManager, aNewerResourceHidesAnOlderOneOfTheSameName) {
    TestResource* older = get("data/pic");
    // createResource does not look for an existing name. The older object stays alive and its
    // pointer valid, but lookups by name now reach the newer one.
    TestResource* newer = manager.createResource<TestResource>("data/pic", TestResource::kType);
    EXPECT_NE(older, newer);
    EXPECT_EQ(manager.findResource("data/pic"), newer);
    EXPECT_EQ(newer->name, older->name); // names are interned
}

TEST_F(ResourceManager, archiveSwitchUnloadsAndReloadsReferencedGraphicsByType) {
    std::string journal;
    struct Made {
        const char* name;
        int32_t type;
        bool referenced;
    };
    // The unreferenced tex2 and the sound must not show up in the journal: only graphics in use
    // are switched.
    const Made made[] = {
        {"font", kResourceFont, true},     {"tex1", kResourceTexture, true},
        {"atlas", kResourceAtlasTexture, true}, {"tex2", kResourceTexture, false},
        {"sound", kResourceSound, true},   {"tex3", kResourceTexture, true},
    };
    for (const Made& m : made) {
        TestResource* r = manager.createResource<TestResource>(m.name, m.type);
        r->journal = &journal;
        if (m.referenced)
            manager.addRef(r);
    }
    // Drops what the first references wrote, so that the journal shows the unloads alone.
    journal.clear();
    manager.unloadTextures();
    // Atlas textures go first, then plain textures in the order they were made, then fonts. Coming
    // back, plain textures load before the atlas, and fonts are last again.
    EXPECT_EQ(journal, "-atlas -tex1 -tex3 -font ");
    journal.clear();
    manager.reloadChangedTextures();
    EXPECT_EQ(journal, "+tex1 +tex3 +atlas +font ");
    // Unloading for a switch leaves the use count alone; the holders keep their references and the
    // reload can tell what is still needed.
    EXPECT_EQ(manager.findResource("tex1")->useCount, 1);
}

TEST_F(ResourceManager, aReferencedResourceReloadsWhenItsFileStampChanged) {
    testsupport::TempDir dir;
    testsupport::BaseFolder base(dir.path());
    const std::filesystem::path file = dir.path() / "data/pic.png";
    testsupport::writeFile(file, "one");
    TestResource* picture = manager.createResource<TestResource>("data/pic.png", kResourceTexture);
    picture->reloadMode = kReloadWhenChanged;
    manager.addRef(picture);
    EXPECT_EQ(picture->loads, 1);
    EXPECT_NE(picture->fileStamp, 0);

    manager.reloadChangedTextures(); // unchanged: not read again
    EXPECT_EQ(picture->loads, 1);
    // The contents stay "one" and only the write time moves, so the stamp alone brings on the
    // second load. Setting the time outright avoids a rewrite so quick that the file system gives
    // it the same time.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    manager.reloadChangedTextures();
    EXPECT_EQ(picture->loads, 2);
}

TEST_F(ResourceManager, firstLoadsWaitForTheForegroundAndSkipWhenClosing) {
    int waits = 0;
    bool closing = false;
    // The function returns true to let the load go on and false to skip it. Capturing by reference
    // lets the test change closing later on.
    HoResourceManager::setForegroundWait([&] {
        ++waits;
        return !closing;
    });
    TestResource* a = get("data/a");
    manager.addRef(a);
    manager.addRef(a); // not a first reference: no wait
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(a->loads, 1);

    TestResource* sound = manager.createResource<TestResource>("data/s", kResourceSound);
    manager.addRef(sound); // sounds never wait
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(sound->loads, 1);

    closing = true;
    TestResource* b = get("data/b");
    manager.addRef(b);
    EXPECT_EQ(b->loads, 0);
    // The caller will still release once, so the count has to include a reference whose load was
    // skipped.
    EXPECT_EQ(b->useCount, 1); // the reference stays taken
}

TEST_F(ResourceManager, finishedSoundsDropTheirPlayReferences) {
    TestResource* sounds[3];
    for (int i = 0; i < 3; ++i) {
        sounds[i] = manager.createResource<TestResource>(("s" + std::to_string(i)).c_str(), kResourceSound);
        manager.addRef(sounds[i]);
        // The list takes no reference of its own; the addRef above is the one given back when the
        // sound is found finished.
        manager.oneShotSounds.append(sounds[i]);
    }
    sounds[0]->finished = sounds[2]->finished = true;

    // While runtime sound loading is off, finished sounds stay in the list with their references,
    // so none is unloaded.
    manager.setRuntimeSoundLoading(false);
    manager.releaseFinishedSounds();
    EXPECT_EQ(manager.oneShotSounds.count(), 3);

    manager.setRuntimeSoundLoading(true);
    manager.releaseFinishedSounds();
    // The first and last of three entries go in one pass, which would show up a loop that skips
    // entries while it removes them.
    ASSERT_EQ(manager.oneShotSounds.count(), 1);
    EXPECT_EQ(manager.oneShotSounds[0], sounds[1]);
    EXPECT_EQ(sounds[0]->useCount, 0);
    EXPECT_EQ(sounds[0]->unloads, 1);
    EXPECT_EQ(sounds[1]->useCount, 1);

    // sounds[1] is still in oneShotSounds as well, yet it gets a single volume update.
    manager.loopingSounds.append(sounds[1]);
    manager.updateSoundVolumes();
    EXPECT_EQ(sounds[1]->volumeUpdates, 1);
    manager.stopLoopingSounds();
    EXPECT_EQ(sounds[1]->stops, 1);
    EXPECT_EQ(manager.loopingSounds.count(), 0);
    EXPECT_EQ(sounds[1]->useCount, 1); // stopping keeps the reference
}

TEST_F(ResourceManager, pauseAndResumeReachVideosOnly) {
    TestResource* video = manager.createResource<TestResource>("v.ogv", kResourceVideo);
    TestResource* other = get("data/a");
    manager.pauseVideos();
    manager.resumeVideos();
    EXPECT_EQ(video->pauses, 1);
    EXPECT_EQ(video->resumes, 1);
    EXPECT_EQ(other->pauses + other->resumes, 0);
}

TEST(ResourceManagerLifetime, destructionReleasesEveryResourceOnce) {
    // The total is static and counts over all tests, so it has to start from 0 here.
    TestResource::releasedTotal = 0;
    {
        HoResourceManager manager(nullptr);
        for (int i = 0; i < 250; ++i) // more than one pool block
            manager.getResource<TestResource>(("r" + std::to_string(i)).c_str(), TestResource::kType);
        manager.createResource<TestResource>("r0", TestResource::kType); // a hidden twin too
    }
    // 250 named resources and the second "r0" make 251. The older "r0" can no longer be found by
    // name, so the destructor cannot rely on lookups to reach every object.
    EXPECT_EQ(TestResource::releasedTotal, 251);
}

} // namespace
