/*
 * Plays small clips through KVideoManager and checks which frame comes out at which moment, with
 * which colours, and what happens with damaged or foreign files. A path goes into a data source,
 * the manager turns that into a clip or refuses it with null, update moves time forward,
 * getNextFrame hands out the due frame and popFrame gives it back. playSteps runs this loop in
 * steps of 0.01 s and returns pairs of step and frame number, the steps counted from 0 in each
 * call. Decoding runs on the manager's worker thread, while the tests act as the game's thread.
 */
#include "Platform/System/KLog.h"
#include "Platform/Video/KVideoDataSource.h"
#include "Platform/Video/KVideoManager.h"

#include "support/TestEnvironment.h"
#include "support/VideoFrames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::expectColourNear;
using testsupport::expectedColour;
using testsupport::pixelAt;
using testsupport::playSteps;
using testsupport::Rgba;
const auto fixture = testsupport::videoFixture;

// The data source's ownership passes to the manager. The returned pointer does not own the clip:
// it ends with destroyClip or with the manager, so it must not be used after either. Null means
// that the clip could not be opened.
KVideoClip* openClip(KVideoManager& manager, const fs::path& path, KVideoOutputMode mode) {
    return manager.createClip(std::make_unique<KVideoFileDataSource>(path.string()), mode);
}

// Every container and codec a clip may come in: Ogg Theora, H.264 in MP4, VP8 in WebM, AV1 in both.
class KVideoCodecs : public ::testing::TestWithParam<std::string> {};

TEST_P(KVideoCodecs, framesShowTheirColoursAtTheirSteps) {
    KVideoManager manager;
    KVideoClip* clip = openClip(manager, fixture(GetParam()), KVideoOutputMode::RGB);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->width(), 64);
    EXPECT_EQ(clip->height(), 48);
    EXPECT_EQ(clip->frameCount(), 20);
    EXPECT_DOUBLE_EQ(clip->fps(), 10.0);

    std::vector<Rgba> colours;
    // At 10 frames a second and 100 steps a second, frame n is due at step 10 * n. The last step
    // is at 1.99 s, where frame 19 is still the current one.
    auto shown = playSteps(manager, clip, 200, &colours); // up to 1.99 s
    ASSERT_EQ(shown.size(), 20u);
    for (int n = 0; n < 20; ++n) {
        EXPECT_EQ(shown[n].second, n);
        EXPECT_EQ(shown[n].first, n * 10) << "frame " << n;
        // Colours are compared with a tolerance because these codecs are lossy.
        expectColourNear(colours[n], expectedColour(n), "frame " + std::to_string(n));
    }
    EXPECT_FALSE(clip->isDone());
    // This step reaches 2.00 s, the end of the last frame's time, and only then is the clip done.
    manager.update(0.01);
    EXPECT_TRUE(clip->isDone());
    EXPECT_EQ(clip->getNextFrame(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Video, KVideoCodecs,
                         ::testing::Values("colours.ogv", "colours.mp4", "colours.webm", "colours_av1.mp4",
                                           "colours_av1.webm"));

class KVideoFormats : public ::testing::TestWithParam<std::string> {};

// The file's picture is 128 wide, colour on the left and the mask on the right. In RGBA mode the
// mask becomes the alpha of a 64 wide frame; in RGB mode both halves come out as they are.
TEST_P(KVideoFormats, alphaTravelsInTheRightHalf) {
    KVideoManager manager;
    KVideoClip* alpha = openClip(manager, fixture("colours_a." + GetParam()), KVideoOutputMode::RGBA);
    KVideoClip* opaque = openClip(manager, fixture("colours_a." + GetParam()), KVideoOutputMode::RGB);
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(opaque, nullptr);
    EXPECT_TRUE(alpha->isAlphaPacked());
    EXPECT_FALSE(opaque->isAlphaPacked());

    alpha->seekToFrame(7);
    KVideoFrame* frame = alpha->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->number, 7);
    EXPECT_EQ(frame->width, 64);
    EXPECT_EQ(frame->bytesPerPixel, 4);
    expectColourNear(pixelAt(*frame, 20, 5), {0, 255, 0, 255}, "top, opaque");
    // The colour stays full green where alpha is 0, so it is not multiplied by alpha.
    expectColourNear(pixelAt(*frame, 20, 40), {0, 255, 0, 0}, "bottom, clear");

    // This clip was not moved by the seek on the other one, though both read the same file. It
    // still shows the red of its start.
    frame = opaque->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 128);
    EXPECT_EQ(frame->bytesPerPixel, 3);
    expectColourNear(pixelAt(*frame, 20, 40), {255, 0, 0, 255}, "colour half");
    expectColourNear(pixelAt(*frame, 100, 5), {255, 255, 255, 255}, "mask half shown as grey");
    expectColourNear(pixelAt(*frame, 100, 40), {0, 0, 0, 255}, "mask half shown as grey");
}

TEST_P(KVideoFormats, seekRestartAndLoop) {
    KVideoManager manager;
    KVideoClip* clip = openClip(manager, fixture("colours." + GetParam()), KVideoOutputMode::RGB);
    ASSERT_NE(clip, nullptr);

    // Seeking moves the timer too; out-of-range frames clamp.
    struct Case {
        int seekTo;
        int shows; // -1: nothing left to show
    } cases[] = {{12, 12}, {3, 3}, {-5, 0}, {19, 19}, {40, -1}};
    for (const Case& c : cases) {
        clip->seekToFrame(c.seekTo);
        KVideoFrame* frame = clip->getNextFrame();
        if (c.shows < 0) {
            EXPECT_EQ(frame, nullptr);
            EXPECT_TRUE(clip->isDone());
            continue;
        }
        ASSERT_NE(frame, nullptr) << c.seekTo;
        EXPECT_EQ(frame->number, c.shows);
        expectColourNear(pixelAt(*frame, 32, 24), expectedColour(c.shows), "after seek to " + std::to_string(c.seekTo));
    }

    // A seek through the timer lands on the frame due at that time.
    clip->timer().seek(1.05);
    // 1.05 s * 10 = 10.5, so frame 10 is due. The clip was finished by the last case above, so
    // this also shows that a seek brings it back to life.
    KVideoFrame* frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->number, 10);

    clip->restart();
    frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->number, 0);
    // The frame is looked at but not popped, so the looping run below still starts with frame 0 at
    // step 0.
    EXPECT_DOUBLE_EQ(clip->timer().time(), 0.0);

    // Looping: after the last frame comes frame 0 again, and the clip never finishes.
    clip->setLooping(true);
    // 4.5 s is two full rounds and a quarter. Entry 20 is frame 0 at step 200, so the seam takes
    // no extra time.
    auto shown = playSteps(manager, clip, 450);
    ASSERT_EQ(shown.size(), 45u);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].second, static_cast<int>(i % 20));
        EXPECT_EQ(shown[i].first, static_cast<int>(i * 10));
    }
    EXPECT_FALSE(clip->isDone());
}

INSTANTIATE_TEST_SUITE_P(Video, KVideoFormats, ::testing::Values("ogv", "mp4"));

TEST(KVideoManager, pausedTimerHoldsTheClipAndPlayGoesOn) {
    KVideoManager manager;
    KVideoClip* clip = openClip(manager, fixture("colours.ogv"), KVideoOutputMode::RGB);
    ASSERT_NE(clip, nullptr);
    // The last of 35 steps is at 0.34 s; frames 0 to 3 came out at steps 0, 10, 20 and 30.
    auto shown = playSteps(manager, clip, 35);
    ASSERT_EQ(shown.back().second, 3);

    clip->timer().pause();
    EXPECT_TRUE(clip->timer().isPaused());
    // The manager is still updated here, but the paused timer ignores it and no new frame falls
    // due.
    EXPECT_TRUE(playSteps(manager, clip, 100).empty());
    EXPECT_NEAR(clip->timer().time(), 0.34, 1e-9);

    clip->timer().play();
    shown = playSteps(manager, clip, 20);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], std::make_pair(6, 4)); // 0.34 s + 6 steps = 0.40 s
    EXPECT_EQ(shown[1], std::make_pair(16, 5));
}

TEST(KVideoManager, lateFramesAreDroppedForTheDueOne) {
    KVideoManager manager;
    KVideoClip* clip = openClip(manager, fixture("colours.mp4"), KVideoOutputMode::RGB);
    ASSERT_NE(clip, nullptr);
    // One big step (a slow frame): the frame due now comes out, not the ones in between.
    manager.update(1.23);
    KVideoFrame* frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    // 1.23 s * 10 = 12.3, so frame 12 is due.
    EXPECT_EQ(frame->number, 12);
    clip->popFrame();
    // Frame 13 is not due before 1.3 s, so nothing is left after the pop.
    EXPECT_EQ(clip->getNextFrame(), nullptr);
}

// Files cut short or scribbled over: a clip either fails to open or plays up to where the
// damage begins and then ends; it never hangs or crashes the worker.
TEST(KVideoManager, damagedClipsStopCleanly) {
    testsupport::TempDir dir;
    // The log lines are expected here, so their echo is switched off. The setting is static and
    // has to be restored at the end for later tests.
    KLog::setEcho(false);
    for (std::string name : {"colours.ogv", "colours.mp4"}) {
        std::string bytes = testsupport::readFile(fixture(name));
        std::vector<std::string> variants;
        // From an empty file and one shorter than the four-byte Ogg signature up to one that lacks
        // only its last 40 bytes. The order matters: the check for variant 4 below means the cut
        // at three quarters.
        for (size_t cut : {size_t{0}, size_t{3}, size_t{60}, bytes.size() / 3, bytes.size() * 3 / 4, bytes.size() - 40})
            variants.push_back(bytes.substr(0, cut));
        // 64 bytes are overwritten while the length stays the same, so the damage lies inside a
        // file that is otherwise whole.
        for (size_t at : {bytes.size() / 4, bytes.size() / 2, bytes.size() * 3 / 4}) {
            std::string scribbled = bytes;
            for (size_t i = at; i < at + 64 && i < scribbled.size(); ++i)
                scribbled[i] = static_cast<char>(i * 37);
            variants.push_back(scribbled);
        }
        variants.push_back(std::string(4000, 'x'));
        // A correct Ogg signature with nothing valid behind it gets past a check of the first
        // bytes alone.
        variants.push_back("OggS" + std::string(3000, '\0'));

        KVideoManager manager;
        for (size_t v = 0; v < variants.size(); ++v) {
            fs::path path = dir.path() / (std::to_string(v) + "_" + name);
            testsupport::writeFile(path, variants[v]);
            KVideoClip* clip = openClip(manager, path, KVideoOutputMode::RGBA);
            // Refusing a damaged file is a valid outcome; the checks below are for clips that did
            // open.
            if (!clip)
                continue;
            // 300 steps are 3 s, longer than the 2 s of the undamaged clip, so a clip that is not
            // done by then is stuck.
            auto shown = playSteps(manager, clip, 300);
            // Frame numbers must rise strictly: damage may skip frames but not repeat one or go
            // back.
            for (size_t i = 1; i < shown.size(); ++i)
                EXPECT_GT(shown[i].second, shown[i - 1].second) << name << " variant " << v;
            EXPECT_TRUE(clip->isDone()) << name << " variant " << v;
            if (v == 4) { // cut at three quarters: the frames before the cut play, then the clip ends
                ASSERT_FALSE(shown.empty()) << name;
                EXPECT_LT(shown.back().second, 19) << name;
                // Once the real end is known, the frame count shrinks to it: if frame 13 is the
                // last shown, the count becomes 14.
                EXPECT_EQ(clip->frameCount(), shown.back().second + 1) << name;
            }
            manager.destroyClip(clip);
        }
    }
    KLog::setEcho(true);
}

TEST(KVideoManager, matroskaClipCountsItsFramesFromItsDuration) {
    KVideoManager manager;
    KVideoClip* clip = openClip(manager, fixture("colours.webm"), KVideoOutputMode::RGB);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frameCount(), 20); // 2 s at 10 frames a second, before anything played
    EXPECT_DOUBLE_EQ(clip->duration(), 2.0);
    manager.destroyClip(clip);
}

TEST(KVideoManager, refusesWhatIsNoClipWithALogLineSayingWhy) {
    testsupport::TempDir dir;
    KLog::setEcho(false);
    testsupport::writeFile(dir.path() / "notes.ogv", "not a video at all");
    testsupport::writeFile(dir.path() / "empty.ogv", "OggS" + std::string(3000, '\0'));
    struct Case {
        fs::path path;
        const char* why;
    } cases[] = {
        {dir.path() / "notes.ogv", "it is no video file FFmpeg knows"},
        {dir.path() / "empty.ogv", "its Ogg stream holds no Theora video"},
        {fixture("red_mpeg4.avi"), "it is AVI (Audio Video Interleaved); clips are Ogg Theora, MP4 or WebM"},
        {fixture("red_mjpeg.mp4"), "its video is coded as mjpeg, not as h264, hevc, mpeg4, vp8, vp9 or av1"},
        // A Theora header declaring 4294967295 frames a second: its clip would last no time at all.
        {fixture("absurd_rate.ogv"), "its headers give 4294967295 frames a second"},
    };
    KVideoManager manager;
    for (const Case& c : cases) {
        // Clearing first makes sure that a match comes from this case and not from an earlier one.
        KLog::clear();
        EXPECT_EQ(openClip(manager, c.path, KVideoOutputMode::RGB), nullptr) << c.path;
        const std::string line = "holds no clip that can be played: " + std::string(c.why);
        EXPECT_NE(KLog::contents().find(c.path.filename().string() + "' " + line), std::string::npos)
            << KLog::contents();
    }
    EXPECT_EQ(openClip(manager, dir.path() / "missing.ogv", KVideoOutputMode::RGB), nullptr);
    // A refused clip must leave nothing behind in the manager.
    EXPECT_EQ(manager.clipCount(), 0u);
    KLog::setEcho(true);
}

// Play, pause, seek and destroy from the game's thread while the worker decodes; run under
// ThreadSanitizer this is the race check. Destroying the manager joins its worker with
// clips still open and mid-decode.
TEST(KVideoManager, gameThreadAndWorkerShareClipsSafely) {
    for (int round = 0; round < 3; ++round) {
        KVideoManager manager;
        // With one frame decoded ahead, the worker has to refill after each pop, so the two
        // threads meet often.
        manager.setDefaultPrecachedFrames(1);
        std::vector<KVideoClip*> clips;
        for (const char* name : {"colours.ogv", "colours.mp4", "colours_a.ogv", "colours_a.mp4"})
            clips.push_back(openClip(manager, fixture(name), KVideoOutputMode::RGBA));
        for (KVideoClip* clip : clips)
            ASSERT_NE(clip, nullptr);
        for (int step = 0; step < 200; ++step) {
            manager.update(0.01);
            // The clips take turns by step % 4 and the actions by step % 13. These have no common
            // factor, so within 52 steps each action reaches each clip.
            KVideoClip* clip = clips[static_cast<size_t>(step) % clips.size()];
            if (KVideoFrame* frame = clip->getNextFrame()) {
                EXPECT_EQ(frame->pixels.size(), static_cast<size_t>(frame->width) * frame->height * 4);
                clip->popFrame();
            }
            switch (step % 13) {
            case 3: clip->timer().pause(); break;
            case 5: clip->timer().play(); break;
            case 7: clip->seekToFrame(step % 20); break;
            // Steps 11, 24, 37 and so on alternate between odd and even, so looping is switched
            // off and on in turn.
            case 11: clip->setLooping(step % 2 == 0); break;
            default: break;
            }
        }
        // A different clip is destroyed in each round; the other three are left to the manager's
        // destructor.
        manager.destroyClip(clips[round]);
        EXPECT_EQ(manager.clipCount(), 3u);
    }
}

// The demo game's clips open and play to their end; the glow's alpha is strong in the middle
// and clear in the corners.
TEST(KVideoManager, demoClipsPlayThrough) {
    KVideoManager manager;
    for (const char* name : {"intro.ogv", "glow_a.ogv"}) {
        // The "_a." in the name marks a clip with packed alpha, which has to be opened as RGBA for
        // the mask to be used.
        bool alpha = std::string(name).find("_a.") != std::string::npos;
        KVideoClip* clip = openClip(manager, testsupport::sourceDir() / "data/movies" / name,
                                    alpha ? KVideoOutputMode::RGBA : KVideoOutputMode::RGB);
        ASSERT_NE(clip, nullptr) << name;
        ASSERT_GT(clip->frameCount(), 0) << name;
        // Looked at without a pop, so playSteps still returns it and the count below includes it.
        KVideoFrame* first = clip->getNextFrame();
        ASSERT_NE(first, nullptr) << name;
        if (alpha) {
            EXPECT_GT(pixelAt(*first, first->width / 2, first->height / 2).a, 200) << name;
            EXPECT_LT(pixelAt(*first, 1, 1).a, 24) << name;
        }
        // The cast drops a part of a step, and the last step's time is one short of the count. Two
        // more steps make up for both: 2.0 s gives 202 steps, the last at 2.01 s.
        int steps = static_cast<int>(clip->duration() * 100) + 2;
        auto shown = playSteps(manager, clip, steps);
        EXPECT_EQ(shown.size(), static_cast<size_t>(clip->frameCount())) << name;
        EXPECT_TRUE(clip->isDone()) << name;
    }
}

} // namespace
