/*
 * Checks video resources from loading through playing, pausing and unloading, with real clips and
 * a real video manager. A reference loads a video and shows its first frame without running it;
 * play starts the clip's clock, and updateFrame takes the frame that is due and converts it to
 * pixels. Time moves only in the helper's steps of 0.01 s. The clips have 20 frames of 0.1 s, and
 * lastFrame holds the frame number plus one, so 0.55 s of playing gives 6.
 */
#include "Core/Resources/HoResourceManager.h"
#include "Core/Media/HoVideo.h"

#include "Platform/Graphics/KGraphic.h"
#include "Platform/System/KLog.h"
#include "Platform/Video/KVideoManager.h"

#include "support/ArchiveMaker.h"
#include "support/VideoFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::GameFolder;

class VideoResource : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string colours = testsupport::readFile(testsupport::videoFixture("colours.ogv"));
        const std::string alphaOgv = testsupport::readFile(testsupport::videoFixture("colours_a.ogv"));
        const std::string alphaMp4 = testsupport::readFile(testsupport::videoFixture("colours_a.mp4"));
        // One file under an "_a" name and a plain one.
        game.write("data/movies/intro_a.ogv", alphaOgv);
        game.write("data/movies/intro.ogv", alphaOgv);
        game.write("data/movies/intro_a.mp4", alphaMp4);
        game.write("data/movies/intro.mp4", alphaMp4);
        for (const char* name : {"a", "b", "c"})
            game.write(std::string("data/movies/") + name + ".ogv", colours);
        game.write("data/movies/broken.ogv", "OggS and then nothing of use");
        HoVideo::setVideoManager(&videos);
    }
    void TearDown() override {
        // The resources go first, while the video manager that holds their clips is still set.
        resources.reset();
        HoVideo::setVideoManager(nullptr);
        // A test's callback may refer to its local variables, so it must not outlive the test.
        HoVideo::setMessageReport(nullptr);
    }

    // The reference does the loading; getVideo alone leaves the clip empty.
    HoVideo* load(const char* name) {
        HoVideo* video = resources->getVideo(name);
        resources->addRef(video);
        return video;
    }
    // Game steps: the clip clocks advance, then each video takes its due frame.
    void steps(int count, std::initializer_list<HoVideo*> shown) {
        for (int i = 0; i < count; ++i) {
            // The clock has to move first. The other way round, each video would show the frame of
            // the step before.
            videos.update(0.01);
            for (HoVideo* video : shown)
                video->updateFrame();
        }
    }

    GameFolder game;
    KVideoManager videos;
    // Declared after the video manager, so it is destroyed before it even without the reset in
    // teardown.
    std::unique_ptr<HoResourceManager> resources = std::make_unique<HoResourceManager>(nullptr);
};

TEST_F(VideoResource, alphaFollowsTheName) {
    struct Case {
        const char* name;
        bool alpha;
        int width;
    } cases[] = {{"data/movies/intro_a.ogv", true, 64},
                 {"data/movies/intro.ogv", false, 128},
                 {"data/movies/intro_a.mp4", true, 64},
                 {"data/movies/intro.mp4", false, 128}};
    for (const Case& c : cases) {
        HoVideo* video = load(c.name);
        ASSERT_NE(video->clip, nullptr) << c.name;
        EXPECT_EQ(video->hasAlpha, c.alpha) << c.name;
        // The files hold the colour picture and its mask side by side, 128 pixels wide. With alpha
        // the mask is folded into the colour and 64 × 48 = 3072 pixels remain; without it the
        // whole 128 × 48 = 6144 are shown.
        EXPECT_EQ(video->pixelCount, c.width * 48) << c.name;
        video->updateFrame();
        ASSERT_TRUE(video->frameReady) << c.name;
        EXPECT_EQ(video->lastFrame, 1.0f);
        std::vector<uint32_t> uploaded;
        ASSERT_TRUE(video->graphic->readPixels(uploaded)) << c.name;
        EXPECT_EQ(uploaded, video->pixels) << c.name << ": the graphic shows the converted frame";
        // Row 5 lies in the upper half of the 48 rows and row 40 in the lower. Column 20 is in the
        // colour picture at either width.
        const uint32_t top = video->pixels[5 * c.width + 20];
        const uint32_t bottom = video->pixels[40 * c.width + 20];
        // Pixels are packed as alpha, red, green, blue from the highest byte down. The tolerance
        // of 24 allows for lossy compression.
        EXPECT_NEAR(int(top >> 16 & 0xFF), 255, 24) << c.name << ": frame 0 is red";
        EXPECT_NEAR(int(top & 0xFFFF), 0, 24 * 256 + 24) << c.name;
        EXPECT_EQ(top >> 24, 255u) << c.name;
        if (c.alpha) {
            EXPECT_LE(bottom >> 24, 24u) << c.name << ": the mask's black half is clear";
        } else {
            for (uint32_t pixel : video->pixels)
                ASSERT_EQ(pixel >> 24, 255u) << c.name << ": opaque everywhere";
        }
    }
}

TEST_F(VideoResource, loadedVideosWaitForPlayAndPausedOnesContinue) {
    HoVideo* video = load("data/movies/a.ogv");
    ASSERT_NE(video->clip, nullptr);
    steps(100, {video});
    EXPECT_EQ(video->lastFrame, 1.0f) << "frame 0 shows, the clip does not run";
    EXPECT_FALSE(video->isPlaying());

    video->play();
    EXPECT_TRUE(video->isPlaying());
    // 55 steps are 0.55 s, which falls in frame 5.
    steps(55, {video});
    EXPECT_EQ(video->lastFrame, 6.0f);

    video->pause();
    EXPECT_TRUE(video->pausedMark);
    EXPECT_FALSE(video->isPlaying());
    steps(100, {video});
    EXPECT_EQ(video->lastFrame, 6.0f);

    video->play();
    // Five more steps reach 0.60 s and frame 6. Had the pause let the clock run, or had play
    // started over, the result would differ.
    steps(5, {video});
    EXPECT_EQ(video->lastFrame, 7.0f) << "continues from 0.55 s";
}

TEST_F(VideoResource, playingAFinishedVideoStartsItOver) {
    HoVideo* video = load("data/movies/a.ogv");
    video->play();
    // 2.5 s is past the clip's 2 s, so the last frame, number 19, stays on show.
    steps(250, {video});
    EXPECT_EQ(video->lastFrame, 20.0f);
    EXPECT_TRUE(video->clip->isDone());
    EXPECT_FALSE(video->isPlaying());

    video->finished = true; // as the video element marks it
    video->play();
    EXPECT_FALSE(video->finished);
    EXPECT_TRUE(video->isPlaying());
    // No step is taken before this, so the 1 below comes from the restart itself and not from time
    // passing.
    video->updateFrame();
    EXPECT_EQ(video->lastFrame, 1.0f);
    steps(10, {video});
    EXPECT_EQ(video->lastFrame, 2.0f);
}

TEST_F(VideoResource, theGamesPauseHoldsExactlyThePlayingVideos) {
    HoVideo* running = load("data/movies/a.ogv");
    HoVideo* stopped = load("data/movies/b.ogv");
    HoVideo* ended = load("data/movies/c.ogv");
    ended->play();
    steps(250, {ended});
    ASSERT_TRUE(ended->clip->isDone());
    running->play();
    stopped->play();
    steps(30, {running, stopped});
    stopped->pause();
    steps(10, {running, stopped});
    EXPECT_EQ(running->lastFrame, 5.0f);
    EXPECT_EQ(stopped->lastFrame, 4.0f);

    // Cleared by hand, so that a mark found after pauseVideos could only have come from that call.
    stopped->pausedMark = false;
    resources->pauseVideos();
    EXPECT_TRUE(running->pausedByGame);
    EXPECT_TRUE(running->pausedMark);
    // The video still counts as started while it is held. Only isPlaying reports the hold, and
    // that difference lets the resume pick it up again.
    EXPECT_TRUE(running->playing);
    EXPECT_FALSE(running->isPlaying());
    EXPECT_FALSE(stopped->pausedByGame);
    EXPECT_FALSE(stopped->pausedMark);
    EXPECT_FALSE(ended->pausedByGame);
    steps(200, {running, stopped});
    EXPECT_EQ(running->lastFrame, 5.0f);

    // Only videos that the game's pause had marked start again, so the one stopped earlier keeps
    // its clock paused.
    resources->resumeVideos();
    EXPECT_FALSE(running->pausedByGame);
    EXPECT_TRUE(running->isPlaying());
    EXPECT_FALSE(stopped->isPlaying());
    EXPECT_TRUE(stopped->clip->timer().isPaused());
    // The running clip stood at 0.40 s, and ten steps bring it to 0.50 s and frame 5. The 200
    // steps during the pause added nothing.
    steps(10, {running, stopped});
    EXPECT_EQ(running->lastFrame, 6.0f);
    EXPECT_EQ(stopped->lastFrame, 4.0f);
}

TEST_F(VideoResource, lastReferenceUnloadsAndTheNextLoadsFromTheStart) {
    HoVideo* video = load("data/movies/a.ogv");
    video->play();
    steps(42, {video});
    EXPECT_EQ(video->lastFrame, 5.0f);
    resources->release(video);
    EXPECT_EQ(video->clip, nullptr);
    EXPECT_EQ(video->graphic, nullptr);
    EXPECT_TRUE(video->pixels.empty());
    EXPECT_FALSE(video->frameReady);
    EXPECT_FALSE(video->playing);
    // Unloading also removes the clip from the video manager, so none is left there to be
    // advanced.
    EXPECT_EQ(videos.clipCount(), 0u);

    resources->addRef(video);
    ASSERT_NE(video->clip, nullptr);
    EXPECT_FALSE(video->playing);
    // The clip had reached frame 4 before the release, so frame 0 here shows a fresh load and not
    // a continued one.
    video->updateFrame();
    EXPECT_EQ(video->lastFrame, 1.0f);
}

TEST_F(VideoResource, failuresReachOnlyAnInstalledMessageCallback) {
    KLog::setEcho(false);
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {{"data/movies/missing.ogv", "Can't open video."},
                 {"data/movies/broken.ogv", "Can't create video although its open."}};
    // The first pass has no callback and must simply get through the failures. The second collects
    // one message per file, in order: the missing file fails to open, while the broken one opens
    // but yields no clip.
    for (bool installed : {false, true}) {
        std::vector<std::string> messages;
        if (installed)
            HoVideo::setMessageReport([&](const char* text) { messages.push_back(text); });
        for (const Case& c : cases) {
            // Called directly: the manager itself never loads a file that is missing.
            HoVideo* video = resources->getVideo(c.name);
            video->load(*resources);
            EXPECT_EQ(video->clip, nullptr);
            EXPECT_EQ(video->source, nullptr);
            // With no clip, updating, playing and unloading must all do nothing harmful, and play
            // must not leave the video counted as playing.
            video->updateFrame();
            video->play();
            EXPECT_FALSE(video->isPlaying());
            video->unload(*resources);
        }
        if (installed) {
            EXPECT_EQ(messages, (std::vector<std::string>{cases[0].message, cases[1].message}));
        }
    }
    KLog::setEcho(true);
}

} // namespace
