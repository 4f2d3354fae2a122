/*
 * Checks how the music changes track, fades, follows a scene's factor and gives way to a voice.
 * The tests ask for a change and then step the music update by hand, reading the current track,
 * its level and the fade steps after a known number of ticks. Only the tests that switch scenes
 * run whole content ticks. The voice tests add a loopback device and a sound that really plays,
 * because the level has to follow its start and end.
 */
#include "ContentFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/Media/HoSound.h"
#include "Core/Resources/HoResourceManager.h"
#include "Game/Content/HoContent.h"
#include "Platform/Audio/KSound.h"
#include "Platform/Audio/KSoundDevice.h"
#include "SceneObjects/Scene/HoScene.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Two locations and two music tracks (levels and volumes are watched; no sound device needed).
class MusicTest : public ::testing::Test {
protected:
    // The opening transition is finished first so that it cannot change the music during a test.
    void SetUp() override {
        fixture.write("data/content.cfg", "main=c\n");
        fixture.write("data/game.cfg", "startup=hall\nscenes.paths.gameplay=scenes/\n");
        fixture.write("data/c/scenes.cfg", "data/c/scenes/hall/hall\ndata/c/scenes/garden/garden\n");
        HoEngine& engine = fixture.startEngine();
        content = &fixture.current();
        theme = engine.resources->getSound("data/music/theme.ogg", false);
        walk = engine.resources->getSound("data/music/walk.ogg", false);
        hall = content->scenes().findScene("hall");
        garden = content->scenes().findScene("garden");
        while (content->transitionState != kTransitionNone)
            content->tick();
        // Most tests never run a content tick, so the active scene is chosen here by hand.
        content->chooseActiveScene();
        // The option scales the target: a track asked for at volume 1 settles at 0.8, the figure
        // expected throughout.
        fixture.game().options.music.setNumber(0.8f);
    }

    // Steps only the music; scripts, transitions and scenes stand still meanwhile.
    void sounds(int ticks) {
        for (int i = 0; i < ticks; ++i)
            content->music().updateSound();
    }

    ContentFixture fixture;
    HoContent* content = nullptr;
    HoSound* theme = nullptr;
    HoSound* walk = nullptr;
    HoScene* hall = nullptr;
    HoScene* garden = nullptr;
};

} // namespace

TEST_F(MusicTest, ChangesWithoutFadeTimeTakeATickEach) {
    content->music().changeMusic(theme, 1, false, 0, 0, false);
    // Three updates cover a change without fade times: silence the old track, swap, then reach the
    // target.
    sounds(3);
    ASSERT_EQ(content->music().current(), theme);
    EXPECT_FLOAT_EQ(content->music().currentLevel(), 0.8f);

    content->music().changeMusic(walk, 1, false, 0, 0, false);
    sounds(1);
    EXPECT_EQ(content->music().current(), theme);
    EXPECT_FLOAT_EQ(content->music().currentLevel(), 0) << "silenced in the first tick";
    sounds(1);
    EXPECT_EQ(content->music().current(), walk) << "stopped in the second, the new one started";
    EXPECT_FALSE(content->music().pending());
    sounds(1);
    EXPECT_FLOAT_EQ(content->music().currentLevel(), 0.8f) << "at its target in one tick";

    content->music().changeMusic(walk, 1, false, 0, 0, false);
    EXPECT_FALSE(content->music().pending()) << "the current track again changes nothing";
}

TEST_F(MusicTest, TheSceneMusicFactorSettlesAtItsValue) {
    content->music().changeMusic(theme, 1, false, 0, 0, false);
    sounds(3);
    hall->findOrCreateVariable("#e_music_factor")->value->setNumber(0.5f);
    // Long enough for the level to settle and then stay. The volume must stop at 0.8 x 0.5 = 0.4;
    // a factor applied anew in each tick would carry it on towards 0.
    sounds(400);
    EXPECT_FLOAT_EQ(content->music().musicFactor(), 0.5f);
    EXPECT_NEAR(theme->volume, 0.4f, 1e-5) << "half the target, not compounded towards one step";
}

TEST_F(MusicTest, TheSameTrackAcrossASwitchKeepsPlaying) {
    // Both scenes name the same track, so the switch gives no reason to restart or fade it.
    for (HoScene* scene : {hall, garden})
        scene->findOrCreateVariable("#background_music")->value->setSound(theme);
    content->music().playSceneMusic(hall);
    sounds(100);
    ASSERT_FALSE(content->music().sceneMusic()) << "as once a transition has ended";
    // Compared again after the switch; a fade that had started would leave the level different or
    // a change pending.
    float level = content->music().currentLevel();
    content->transition().gotoScene(garden, nullptr);
    for (int i = 0; i < 300 && content->transitionState != kTransitionNone; ++i)
        content->tick();
    EXPECT_EQ(content->scenes().mainScene(), garden);
    EXPECT_EQ(content->music().current(), theme);
    EXPECT_FALSE(content->music().pending());
    EXPECT_FLOAT_EQ(content->music().currentLevel(), level);
}

TEST_F(MusicTest, ALinkedChangeCrossFadesOverThreeSeconds) {
    hall->findOrCreateVariable("#background_music")->value->setSound(theme);
    garden->findOrCreateVariable("#background_music")->value->setSound(walk);
    content->music().playSceneMusic(hall);
    sounds(3);
    // This links the two scenes and is set before the goto, which works out the fades when it is
    // called.
    hall->fadeToScene = garden;
    content->transition().gotoScene(garden, nullptr);
    EXPECT_TRUE(content->music().overlapping());
    // Three seconds are 300 ticks, so each fade moves 0.8 / 300, about 0.0027, in a tick.
    EXPECT_NEAR(content->music().fadeInStep(), 0.8f / 300, 1e-6);
    EXPECT_NEAR(content->music().fadeOutStep(), 0.8f / 300, 1e-6);
}

namespace {

// A voice line that really plays, on the loopback device (the engine closes it at its end).
class VoiceTest : public MusicTest {
protected:
    void SetUp() override {
        // The voice file must be in place before the base SetUp, which starts the engine.
        fixture.write("data/voice/hello.ogg",
                      testsupport::readFile(testsupport::sourceDir() / "tests/Platform/fixtures/sound/tone.ogg"));
        MusicTest::SetUp();
        // Opened before the voice is loaded; the check that follows makes sure the voice has a
        // playable sound behind it.
        ASSERT_TRUE(KSoundDevice::openLoopback(44100));
        voice = fixture.game().engine->resources->getSound("data/voice/hello!", true);
        ASSERT_TRUE(voice && voice->kitSound);
        fixture.game().options.voice.setNumber(0.5f);
        content->music().changeMusic(theme, 1, false, 0, 0, false);
        sounds(3);
    }

    HoSound* voice = nullptr;
};

} // namespace

TEST_F(VoiceTest, APlayingVoiceHoldsTheMusicAtAFifthOfTheVoiceOption) {
    hall->findOrCreateVariable("#voice_affect_music")->value->setNumber(1);
    voice->play(1, false, false, 0, 1);
    sounds(1);
    EXPECT_TRUE(content->music().voicePlaying());
    // A fifth of the voice option 0.5 is 0.1. From 0.8 that is 0.7 / 0.005 = 140 ticks, so 200 are
    // enough, and the way back takes as long.
    sounds(200); // a settled track moves 0.005 a tick
    EXPECT_FLOAT_EQ(content->music().currentLevel(), 0.1f);

    voice->kitSound->stop();
    sounds(200);
    EXPECT_FALSE(content->music().voicePlaying());
    EXPECT_FLOAT_EQ(content->music().currentLevel(), 0.8f) << "back once the voice ends";

    // Not asked by the scene, or voices turned off: no ducking.
    for (float affect : {0.0f, 1.0f}) {
        // The first pass has the scene not asking with voices audible; the second has the scene
        // asking with the voice option at only 0.005. Twenty ticks would already lower the level
        // by 0.1 if the music gave way.
        hall->findOrCreateVariable("#voice_affect_music")->value->setNumber(affect);
        fixture.game().options.voice.setNumber(affect == 1 ? 0.005f : 0.5f);
        voice->play(1, false, false, 0, 1);
        sounds(20);
        EXPECT_FLOAT_EQ(content->music().currentLevel(), 0.8f) << affect;
        voice->kitSound->stop();
    }
}
