/*
 * Tests the script commands that start, seek and pause the video of a scene element. Each test
 * builds a VideoStage, runs script text in its scene, then reads back the lamp element, its
 * HoVideo and the clip's timer. The commands take effect while the text runs, except that a
 * requested frame range reaches the clip only at the next step of the stage.
 */
#include "Core/Media/HoVideo.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Files/KResource.h"
#include "Platform/Video/KVideoClip.h"
#include "Platform/Video/KVideoManager.h"
#include "SceneCommandsFixture.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Runtime/HoScriptContext.h"
#include "support/TestEnvironment.h"
#include "support/VideoFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using scenecommands::SceneStage;

namespace {

// Runs text alone: the init blocks of earlier runs are dropped first, so they do not run again.
void runAlone(SceneStage& stage, const std::string& text) {
    stage.scene->scriptContext()->topBlock()->commands.clear();
    stage.run(text);
}

// The room scene whose lamp shows the "colours" clip (20 frames at 10 a second); the clip is
// loaded only when asked.
struct VideoStage {
    VideoStage(bool loaded) {
        // The manager is set on the class, not on one video, so it outlives this stage unless the
        // destructor sets it back to null.
        HoVideo::setVideoManager(&videos);
        testsupport::writeFile(dir.path() / "data/movies/lamp.ogv",
                               testsupport::readFile(testsupport::videoFixture("colours.ogv")));
        // The scene was already read from the source folder when the stage member was built; from
        // here on relative paths lead to the temporary folder with the copied clip. The stage's
        // own base member puts the old folder back.
        KResource::setBaseFolder(dir.path().string());
        video = resources->getVideo("data/movies/lamp.ogv");
        if (loaded)
            resources->addRef(video);
        lamp.video = video;
    }
    ~VideoStage() {
        // The lamp lives in stage, which is destroyed last, so its pointer is cleared before the
        // resources that gave the video go. The resources go while the manager is still set.
        lamp.video = nullptr;
        resources.reset();
        HoVideo::setVideoManager(nullptr);
    }
    // Needs a loaded clip. Rounding keeps a time a hair under 0.7 s at 10 frames a second at frame
    // 7 instead of 6.
    int clipFrame() const { return static_cast<int>(std::lround(video->clip->timer().time() * video->clip->fps())); }

    SceneStage stage;
    // Bound from stage, so stage has to stay declared before it.
    ESceneElement& lamp = stage.element("lamp");
    testsupport::TempDir dir;
    KVideoManager videos;
    std::unique_ptr<HoResourceManager> resources = std::make_unique<HoResourceManager>(nullptr);
    HoVideo* video = nullptr;
};

} // namespace

TEST(HoVideoCommands, speedBeforeTheClipLoadsIsReported) {
    VideoStage video(false);
    runAlone(video.stage, "init {\n video lamp 0 0 1\n}\n");
    EXPECT_TRUE(video.stage.takeErrors().empty());
    EXPECT_EQ(video.lamp.active.number(), 1);
    // Speed 1 passes without a clip, as above; a speed of 2 is reported.
    runAlone(video.stage, "init {\n video lamp 0 0 2\n}\n");
    EXPECT_EQ(video.stage.takeErrors(),
              std::vector<std::string>{"Error: lamp: Video not loaded. Video speed cannot be set until video is loaded."});
    // 3 is a number, yet without a loaded clip the seek gives the same message as a bad one.
    runAlone(video.stage, "init {\n video_seek lamp 3\n}\n");
    EXPECT_EQ(video.stage.takeErrors(), std::vector<std::string>{"Error: Missing or invalid frame number"});
}

TEST(HoVideoCommands, videoSetsLoopingSpeedAndRestart) {
    VideoStage video(true);
    KVideoClip& clip = *video.video->clip;
    // Both marks and the frame start at values the command has to change, so the checks below
    // cannot pass by default.
    video.video->pausedMark = true;
    video.video->finished = true;
    clip.seekToFrame(7);
    runAlone(video.stage, "init {\n video lamp 1 1 2\n}\n");
    EXPECT_EQ(video.lamp.active.number(), 1);
    EXPECT_FALSE(video.video->pausedMark);
    EXPECT_FALSE(video.video->finished);
    EXPECT_TRUE(clip.isLooping());
    EXPECT_FLOAT_EQ(clip.timer().speed(), 2.0f);
    EXPECT_EQ(video.clipFrame(), 0);

    clip.seekToFrame(7);
    // With 0 and 2 the clip neither loops nor restarts, so it stays at frame 7. The speed left out
    // becomes 1 and does not keep the earlier 2.
    runAlone(video.stage, "init {\n video lamp 0 2\n}\n");
    EXPECT_FALSE(clip.isLooping());
    EXPECT_FLOAT_EQ(clip.timer().speed(), 1.0f);
    EXPECT_EQ(video.clipFrame(), 7);
    EXPECT_TRUE(video.stage.takeErrors().empty());
}

TEST(HoVideoCommands, playRequestsAFrameRangeThatTheElementApplies) {
    VideoStage video(true);
    runAlone(video.stage, "init {\n video_play lamp 10 20\n}\n");
    EXPECT_EQ(video.lamp.videoStartRequest, 10);
    EXPECT_EQ(video.lamp.videoEndRequest, 20);
    EXPECT_TRUE(video.video->playing);
    EXPECT_EQ(video.lamp.active.number(), 1);
    video.stage.step();
    EXPECT_EQ(video.clipFrame(), 10);

    // Without a start frame nothing is requested and an older end request is dropped.
    video.lamp.videoEndRequest = 15;
    runAlone(video.stage, "init {\n video_play lamp abc 5\n}\n");
    EXPECT_EQ(video.lamp.videoStartRequest, -1);
    EXPECT_EQ(video.lamp.videoEndRequest, -1);
    // A start alone is a valid request; the end stays at -1, which stands for none.
    runAlone(video.stage, "init {\n video_play lamp 2\n}\n");
    EXPECT_EQ(video.lamp.videoStartRequest, 2);
    EXPECT_EQ(video.lamp.videoEndRequest, -1);
}

TEST(HoVideoCommands, seekClampsAndPauseStops) {
    VideoStage video(true);
    runAlone(video.stage, "init {\n video_seek lamp 999\n}\n");
    EXPECT_EQ(video.clipFrame(), video.video->clip->frameCount());
    // The fraction is not cut off: 4.6 reads back as 5, where truncation would give 4.
    runAlone(video.stage, "init {\n video_seek lamp 4.6\n}\n");
    EXPECT_EQ(video.clipFrame(), 5);
    // One error for the missing frame and one for the word that is no number.
    runAlone(video.stage, "init {\n video_seek lamp\n video_seek lamp abc\n}\n");
    EXPECT_EQ(video.stage.takeErrors().size(), 2u);

    runAlone(video.stage, "init {\n video_play lamp\n video_pause lamp\n}\n");
    EXPECT_EQ(video.lamp.active.number(), 0);
    EXPECT_TRUE(video.video->pausedMark);
    EXPECT_FALSE(video.video->playing);
    EXPECT_TRUE(video.video->clip->timer().isPaused());

    // Elements without a video are left alone.
    runAlone(video.stage, "init {\n video box 0 0 2\n video_seek box\n video_pause box\n}\n");
    EXPECT_TRUE(video.stage.takeErrors().empty());
}

// A clip played to its end hands its element to the scene's "video_finished", once.
TEST(HoVideoCommands, theEndOfAClipCallsTheScenesFunctionWithItsElement) {
    VideoStage video(true);
    runAlone(video.stage, "fun video_finished %element {\n add #ends 1\n set #ended %element\n}\n"
                          "init {\n set #ends 0\n video lamp 1 0\n}\n");
    video.lamp.play.setNumber(1);
    // 20 frames at 10 a second last 2 s, so this gives 200 + 20 steps of 0.01 s. The 20 extra
    // steps would show a second call.
    const int steps = int(video.video->clip->duration() * 100) + 20;
    for (int i = 0; i < steps; ++i) {
        // The stage's step does not reach this manager, so the clip's time is moved on here first.
        video.videos.update(0.01);
        video.stage.step();
    }
    EXPECT_EQ(video.stage.variable("#ends")->number(), 1);
    EXPECT_EQ(video.stage.variable("#ended")->asElement(), &video.lamp);
    EXPECT_TRUE(video.stage.takeErrors().empty());
}
