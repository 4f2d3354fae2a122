/*
 * Drives the save writer, which queues jobs and zips each text into its file, and reads the
 * results back with minizip, so the zip layout is checked independently of the loader. The
 * beforeWrite hook lets a test record, slow down or hold a write before it happens. Once the
 * writer is started the hook runs away from the test's thread, so what it shares is atomic, locked
 * or read after the stop. Stopping, explicitly or through the destructor, writes what is still
 * queued, and most tests use that as the point after which files may be read.
 */
#include "Game/Content/Saves/HoSaveWriter.h"

#include "ContentFixture.h"
#include "Core/Saves/HoSaveDocument.h"
#include "Game/Content/HoContent.h"
#include "SceneObjects/Scene/HoScene.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

// The one entry of a save file as minizip reads it back.
struct ZipEntry {
    int entries = 0;
    std::string name;
    unsigned long method = 0;
    unsigned long comment = 0, fileComment = 0, extra = 0;
    std::string data;
};

// A file that cannot be opened gives a default ZipEntry, so a missing save shows up as empty data
// in the caller's comparison. Only the first entry is read, and the entry count reveals any
// others.
ZipEntry readZip(const std::filesystem::path& path) {
    ZipEntry entry;
    unzFile zip = unzOpen64(path.c_str());
    if (!zip)
        return entry;
    unz_global_info64 global{};
    unzGetGlobalInfo64(zip, &global);
    entry.entries = static_cast<int>(global.number_entry);
    entry.comment = global.size_comment;
    unz_file_info64 info{};
    char name[256] = {};
    if (unzGoToFirstFile(zip) == UNZ_OK && unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK) {
        entry.name = name;
        entry.method = info.compression_method;
        entry.extra = info.size_file_extra;
        entry.fileComment = info.size_file_comment;
        if (unzOpenCurrentFile(zip) == UNZ_OK) {
            // Sized from the entry's header first, so that a single read call can take the whole
            // text.
            entry.data.resize(info.uncompressed_size);
            unzReadCurrentFile(zip, entry.data.data(), static_cast<unsigned>(entry.data.size()));
            unzCloseCurrentFile(zip);
        }
    }
    unzClose(zip);
    return entry;
}

// A null owner makes it a job of the set, which raises the writer's own saving flag; a scene as
// owner raises that scene's flag instead.
std::unique_ptr<HoSaveJob> job(const std::filesystem::path& path, std::string text, HoScene* owner = nullptr) {
    return std::make_unique<HoSaveJob>(path.string(), std::move(text), owner);
}

} // namespace

TEST(SaveWriter, RepeatedSavesOfAFileMergeAndTheNewestIsWrittenFirst) {
    testsupport::TempDir dir;
    const auto a = dir.path() / "a.sav", b = dir.path() / "b.sav";
    std::vector<std::string> order;
    {
        HoSaveWriter writer; // not started: the jobs wait in the queue
        writer.beforeWrite = [&](const HoSaveJob& j) { order.push_back(j.path); };
        for (const char* text : {"<one/>", "<two/>", "<three/>"})
            writer.queue(job(a, text));
        writer.queue(job(b, "<b/>"));
        // Three jobs for a.sav collapse into one holding the last text, and b.sav adds the second.
        // Being newer, b.sav is written first.
        EXPECT_EQ(writer.queuedCount(), 2);
        writer.start();
        writer.stop();
    }
    EXPECT_EQ(order, (std::vector<std::string>{b.string(), a.string()}));
    ZipEntry entry = readZip(a);
    EXPECT_EQ(entry.data, "<three/>");
    EXPECT_EQ(entry.entries, 1);
    EXPECT_EQ(entry.name, "data.xml");
    // Method 8 is deflate in the zip format.
    EXPECT_EQ(entry.method, 8u);
    EXPECT_EQ(entry.comment + entry.fileComment + entry.extra, 0u);
}

TEST(SaveWriter, WaitingForIdleReturnsOnceEveryQueuedFileIsWritten) {
    testsupport::TempDir dir;
    HoSaveWriter writer;
    writer.waitIdle(); // no thread: nothing to wait for
    // The delay keeps files outstanding when waitIdle is called, so a wait that returned too early
    // would find some of them missing.
    writer.beforeWrite = [](const HoSaveJob&) { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    writer.start();
    for (const char* name : {"a.sav", "b.sav", "c.sav"})
        writer.queue(job(dir.path() / name, "<x/>"));
    writer.waitIdle();
    // An empty queue alone would not show that the last file is finished, so the files are read
    // back too.
    EXPECT_EQ(writer.queuedCount(), 0);
    for (const char* name : {"a.sav", "b.sav", "c.sav"})
        EXPECT_EQ(readZip(dir.path() / name).data, "<x/>") << name;
    writer.stop();
    writer.waitIdle(); // stopped: returns at once
}

// A load of a file that a running writer holds waits until it is written, so it never reads an
// older text; what a writer without a running thread holds (not yet started, or stopped) is
// written when it stops and never makes a load wait.
TEST(SaveWriter, ALoadWaitsForTheFileARunningWriterHoldsAndForNothingElse) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "a.sav").string();
    pugi::xml_document document;
    {
        // Leaving this block destroys the writer, which writes <idle/> to the path. That gives the
        // next part an older text on disk: a load that failed to wait would return "idle" instead
        // of "new".
        HoSaveWriter idle;
        idle.queue(job(path, "<idle/>"));
        EXPECT_FALSE(loadZippedXml(document, path)) << "not written yet, and not waited for";
    }
    HoSaveWriter writer;
    std::promise<void> release;
    // The hook is stored as a copyable callable, which a plain future would prevent. It also runs
    // again for the <late/> job, and waiting on a shared future that is already set returns at
    // once.
    std::shared_future<void> released = release.get_future().share();
    writer.beforeWrite = [released](const HoSaveJob&) { released.wait(); };
    writer.start();
    writer.queue(job(path, "<new/>"));
    // The release has to come from another thread, because the test's own thread is blocked inside
    // the load until the file is written.
    std::thread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
    });
    EXPECT_TRUE(loadZippedXml(document, path));
    EXPECT_STREQ(document.first_child().name(), "new");
    releaser.join();
    writer.stop();
    writer.queue(job(path, "<late/>"));
    EXPECT_TRUE(loadZippedXml(document, path));
    EXPECT_STREQ(document.first_child().name(), "new") << "the stopped writer's job waits for its stop";
}

TEST(SaveWriter, AWriteThatFailsMidwayLeavesTheOldFileWhole) {
    testsupport::TempDir dir;
    const auto path = dir.path() / "global.sav";
    HoSaveWriter().queue(job(path, "<old/>")); // written by the destructor's stop
    ASSERT_EQ(readZip(path).data, "<old/>");

    // Text that deflate cannot shrink much, and a file size limit far below it: the write
    // stops partway with EFBIG.
    std::string text = "<x>";
    // A fixed seed gives the same text on each run, and the unsigned arithmetic wraps by
    // definition. The first step gives 1015568748, whose top byte is 60, and 60 % 26 = 8 adds 'i'.
    // Random letters carry about 4.7 bits each, so 100000 of them need somewhere near 59000 bytes,
    // far over the 4096 allowed.
    uint32_t state = 1;
    for (int i = 0; i < 100000; ++i) {
        state = state * 1664525u + 1013904223u;
        text += static_cast<char>('a' + (state >> 24) % 26);
    }
    text += "</x>";
    // By default this signal ends the process when the limit is passed; ignored, it lets the write
    // return an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. It applies to
    // the whole process, hence the restore before the checks.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    {
        // The destructor's stop finishes the write attempt while the small limit is still in
        // force.
        HoSaveWriter writer;
        writer.start();
        writer.queue(job(path, text));
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(readZip(path).data, "<old/>");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
    // Counting the directory's entries also catches a leftover under a name other than .tmp.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(SaveWriter, OnlyTheFlagOfWhatIsWrittenIsSetWhileLoadersPoll) {
    testsupport::TempDir dir;
    HoScene scene(nullptr);
    HoSaveWriter writer;
    std::atomic<int> seen{0};
    std::mutex lock;
    std::vector<std::string> wrong;
    writer.beforeWrite = [&](const HoSaveJob& j) {
        std::lock_guard<std::mutex> guard(lock);
        // Each kind of job must see its own flag set and the other one clear at the moment of
        // writing.
        if (j.owner && (!scene.saving || writer.saving()))
            wrong.push_back("scene job " + j.path);
        if (!j.owner && (scene.saving || !writer.saving()))
            wrong.push_back("set job " + j.path);
        ++seen;
    };
    writer.start();
    for (int i = 0; i < 10; ++i)
        writer.queue(job(dir.path() / ("f" + std::to_string(i) + ".sav"), "<f/>", i % 2 ? &scene : nullptr));
    // The main thread polls the flags meanwhile, as a loader does.
    for (int polls = 0; seen < 10 && polls < 100000; ++polls)
        (void)(scene.saving.load() || writer.saving());
    writer.stop();
    EXPECT_EQ(seen, 10);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(wrong.empty()) << wrong.front();
    EXPECT_FALSE(scene.saving || writer.saving());
}

TEST(SaveWriter, ASetWritesEveryQueuedFileBeforeItGoes) {
    // Declared outside the block so that the directory outlives the fixture, whose destruction has
    // to write the queued files.
    testsupport::TempDir out;
    {
        ContentFixture fixture;
        fixture.write("data/content.cfg", "main=c\n");
        fixture.write("data/game.cfg", "serialization.xml=1\n");
        fixture.startEngine();
        HoContent& content = fixture.current();
        ASSERT_NE(content.host().xmlSaveArchive(), nullptr) << "XML saves start the writer";
        // The jobs point at a scene the set owns, and writing a job changes its owner's saving
        // flag, so the queue has to be emptied while the scenes still exist.
        HoScene* owner = content.scenes().all().front().get();
        for (int i = 0; i < 20; ++i)
            content.saveResolver().queueSave(job(out.path() / (std::to_string(i) + ".sav"), "<s/>", owner));
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(readZip(out.path() / (std::to_string(i) + ".sav")).data, "<s/>") << i;
}
