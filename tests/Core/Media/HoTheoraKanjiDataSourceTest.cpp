/*
 * Checks the data source that feeds video clips from the game's resources. One test plays a whole
 * clip through it from a plain folder, a compressed archive and an uncompressed one, and expects
 * the same frames each time. The other reads a ten-byte file directly to pin down short reads,
 * seeking and a missing file.
 */
#include "Core/Media/HoTheoraKanjiDataSource.h"

#include "Platform/Files/KResource.h"
#include "Platform/Video/KVideoManager.h"

#include "support/ArchiveMaker.h"
#include "support/VideoFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

using testsupport::GameFolder;

enum class Place { Folder, Zip, StoredZip };

class HoVideoSource : public ::testing::TestWithParam<std::tuple<std::string, Place>> {};

// The clip plays the same, frame for frame, from the program's folder and from inside a ZIP
// data archive (deflated entries seek by decompressing again; stored ones directly).
TEST_P(HoVideoSource, clipsPlayFromTheFolderAndFromArchives) {
    const auto& [format, place] = GetParam();
    const std::string name = "data/movies/colours." + format;
    const std::string bytes = testsupport::readFile(testsupport::videoFixture("colours." + format));
    GameFolder game;
    testsupport::TempDir work;
    if (place == Place::Folder) {
        game.write(name, bytes);
    } else {
        testsupport::writeFile(work.path() / name, bytes);
        ASSERT_TRUE(testsupport::zipFolder(work.path(), game / "data.pak", place == Place::StoredZip ? "-0" : ""));
        ASSERT_EQ(KResource::addArchive(KResource::fullPath("data.pak")), KResource::kOk);
    }

    auto source = std::make_unique<HoTheoraKanjiDataSource>(name);
    ASSERT_TRUE(source->open());
    EXPECT_EQ(source->size(), bytes.size());
    EXPECT_EQ(source->description(), name);

    KVideoManager manager;
    // The manager takes over the source here, so the checks that use it directly have to come
    // before.
    KVideoClip* clip = manager.createClip(std::move(source), KVideoOutputMode::RGB);
    ASSERT_NE(clip, nullptr);
    std::vector<testsupport::Rgba> colours;
    auto shown = testsupport::playSteps(manager, clip, 200, &colours);
    // Each entry pairs a step with the frame that appeared in it. A frame lasts ten steps, so
    // frame 7 is due at step 70, and 200 steps show all 20.
    ASSERT_EQ(shown.size(), 20u);
    for (int n = 0; n < 20; ++n) {
        EXPECT_EQ(shown[n], std::make_pair(n * 10, n));
        testsupport::expectColourNear(colours[n], testsupport::expectedColour(n), "frame " + std::to_string(n));
    }
    // Seeking back works over the archive too.
    clip->restart();
    // The clip has played to its end, so getting frame 0 now means that the source really went
    // back to the start.
    KVideoFrame* frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->number, 0);
}

// Two formats in three places make six runs.
INSTANTIATE_TEST_SUITE_P(Video, HoVideoSource,
                         ::testing::Combine(::testing::Values("ogv", "mp4"),
                                            ::testing::Values(Place::Folder, Place::Zip, Place::StoredZip)));

TEST(HoTheoraKanjiDataSource, readsReportWhatArrived) {
    GameFolder game;
    game.write("data/movies/short.ogv", "0123456789");
    HoTheoraKanjiDataSource source("data/movies/short.ogv");
    ASSERT_TRUE(source.open());
    char buffer[16] = {};
    EXPECT_EQ(source.read(buffer, 4), 4u);
    EXPECT_EQ(source.position(), 4u);
    // Four of the ten bytes are gone, so a request for 16 gets the remaining 6, and the next one
    // gets 0 to mark the end. After seeking to 8, two bytes are left.
    EXPECT_EQ(source.read(buffer, 16), 6u) << "the rest of the file, not the whole request";
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(source.read(buffer, 16), 0u);
    source.seek(8);
    EXPECT_EQ(source.read(buffer, 16), 2u);

    HoTheoraKanjiDataSource missing("data/movies/none.ogv");
    EXPECT_FALSE(missing.open());
    // Reading and asking for the size after a failed open must give 0.
    EXPECT_EQ(missing.read(buffer, 4), 0u);
    EXPECT_EQ(missing.size(), 0u);
}

} // namespace
