/*
 * Runs the same resource calls from two threads at once and checks afterwards that the counts add
 * up. Both tests do the work on the main thread and on a second one, each with its own seed, and
 * join before they look at a result. Resources are counted by load and unload; configuration files
 * carry their own number, which tells whether the right one was loaded.
 */
#include "Core/Resources/HoConfiguration.h"
#include "Core/Resources/HoResourceManager.h"

#include "Resources/TestResourceFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kResources = 1000;
constexpr int kRounds = 100000;

// Two threads (the main thread and the content-change thread) create, count, load and unload
// the same resources at once.
class ResourceThreads : public ::testing::Test {
protected:
    ResourceThreads() {
        for (int i = 0; i < kResources; ++i)
            names.push_back("data/shared/" + std::to_string(i) + ".res");
    }
    TestResource* get(int i) { return manager.getResource<TestResource>(names[i].c_str(), TestResource::kType); }

    // The join comes before the return, so the captured work outlives the other thread and the
    // caller may read the plain counters without a lock.
    template <class Work>
    void onTwoThreads(Work work) {
        std::thread other([&] { work(1); });
        work(0);
        other.join();
    }
    // 7 shares no factor with 1000, so each run of 1000 rounds meets every name once. Seed 0
    // starts at name 0 and seed 1 at name 501.
    void churn(int seed) {
        for (int k = 0; k < kRounds; ++k) {
            TestResource* r = get((k * 7 + seed * 501) % kResources);
            manager.addRef(r);
            manager.release(r);
        }
    }

    HoResourceManager manager{nullptr};
    std::vector<std::string> names;
};

TEST_F(ResourceThreads, heldResourcesLoadOnceAndChurnFreeOnesLoadPerFirstReference) {
    // Both threads create and hold every resource: one object per name, one load each.
    onTwoThreads([&](int seed) {
        for (int i = 0; i < kResources; ++i)
            manager.addRef(get((i + seed * 500) % kResources));
    });
    onTwoThreads([&](int seed) { churn(seed); });
    onTwoThreads([&](int) {
        for (int i = 0; i < kResources; ++i)
            manager.release(get(i));
    });
    int extra = 0;
    for (int i = 0; i < kResources; ++i) {
        TestResource* r = get(i);
        EXPECT_EQ(r->useCount, 0);
        // get takes no reference, so looking here adds no load: the one load came with the first
        // holder and the one unload with the last release.
        EXPECT_EQ(r->loads, 1);
        EXPECT_EQ(r->unloads, 1);
        extra += r->faults;
    }
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(manager.resourceCount(), kResources + 1); // and the volumes file

    // Without a lasting reference, every first reference loads and every last one unloads.
    onTwoThreads([&](int seed) { churn(seed); });
    for (int i = 0; i < kResources; ++i) {
        TestResource* r = get(i);
        EXPECT_EQ(r->useCount, 0);
        EXPECT_FALSE(r->loaded);
        EXPECT_EQ(r->faults, 0);
        EXPECT_EQ(r->loads, r->unloads);
        EXPECT_GE(r->loads, 2);
    }
}

TEST(ConfigurationThreads, configurationsLoadAndUnloadOnTwoThreads) {
    testsupport::TempDir dir;
    constexpr int kFiles = 50;
    for (int i = 0; i < kFiles; ++i)
        testsupport::writeFile(dir.path() / ("data/c" + std::to_string(i) + ".cfg"),
                               "index=" + std::to_string(i) + "\nkey" + std::to_string(i) + "=x\n");
    testsupport::BaseFolder base(dir.path());
    HoResourceManager manager(nullptr);
    int wrong[2] = {0, 0};
    auto work = [&](int seed) {
        for (int k = 0; k < 4000; ++k) {
            // 3 shares no factor with 50, so each thread visits all the files in every 50 rounds,
            // 80 times each.
            int i = (k * 3 + seed * 17) % kFiles;
            std::string name = "data/c" + std::to_string(i) + ".cfg";
            HoConfiguration* configuration = manager.getConfiguration(name.c_str(), true);
            const HoConfigurationValue* index = configuration->find("index");
            if (!index || index->integer != i)
                ++wrong[seed];
            // No addRef stands in this loop: the release answers the getConfiguration call, and
            // index is read before it.
            manager.release(configuration);
        }
    };
    std::thread other([&] { work(1); });
    work(0);
    other.join();
    EXPECT_EQ(wrong[0] + wrong[1], 0);
}

} // namespace
