/*
 * Runs the script commands for sounds on a small scene and reads the result back from the kit
 * sound behind each HoSound. A test builds its own SoundStage, fetches sounds by full decorated
 * path and lets the scripts use the short name; both lead to the same object. The sound host and
 * the audio device are shared by the whole process, so the stage installs them and takes them down
 * in a fixed order. Sound goes to a loopback device, and each test ends early if that did not
 * open.
 */
#include "Core/Media/HoSound.h"
#include "Core/Media/HoSoundHost.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/Audio/KSound.h"
#include "Platform/Audio/KSoundDevice.h"
#include "Platform/Files/KResource.h"
#include "Platform/System/KLog.h"
#include "SceneCommandsFixture.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Runtime/HoScriptContext.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using scenecommands::SceneStage;

namespace {

struct SoundOutput : HoSoundHost {
    float fade = 1.0f;
    bool hasContent() override { return true; }
    float fadeFactor() override { return fade; }
    float volumeOption(bool) override { return 1.0f; }
};

// The room scene with a resource manager on the loopback device and a few copies of one Ogg
// tone: one-shots, a looping ambience, a voice, music and three numbered knocks.
class SoundStage : public SceneStage {
public:
    SoundStage() {
        KLog::setEcho(false);
        const std::string ogg =
            testsupport::readFile(testsupport::sourceDir() / "tests/Platform/fixtures/sound/tone.ogg");
        const auto& root = dir.path();
        for (const char* file : {"data/sounds/click.ogg", "data/sounds/ambience.ogg", "data/voice/hello.ogg",
                                 "data/music/theme.ogg", "data/sounds/knock01.ogg", "data/sounds/knock02.ogg",
                                 "data/sounds/knock03.ogg"})
            testsupport::writeFile(root / file, ogg);
        KResource::setBaseFolder(root.string());
        // Kept as a flag that each test asserts, because a gtest ASSERT returns from its function
        // and cannot be used in a constructor.
        loopback = KSoundDevice::openLoopback(44100);
        HoSound::setHost(&output);
        resources = std::make_unique<HoResourceManager>(nullptr);
    }
    ~SoundStage() override {
        // As in the engine, the scene goes before the resources its elements point at.
        scene.reset();
        // The scene lives in the base class and would by default outlast this class's members, so
        // both are reset by hand while the host and the device are still there.
        resources.reset();
        // The host points at the output member, so it is cleared before that member is destroyed.
        HoSound::setHost(nullptr);
        KSoundDevice::close();
        KLog::setEcho(true);
    }
    HoResourceManager* scriptResources() override { return resources.get(); }
    bool runtimeSoundLoading() override { return runtimeLoading; }

    // The sound of a decorated name, loaded (a reference held) unless asked otherwise.
    HoSound* sound(const char* name, bool load = true) { return resources->getSound(name, load); }
    bool listedLooping(HoSound* sound) { return resources->loopingSounds.indexOf(sound) >= 0; }

    testsupport::TempDir dir;
    SoundOutput output;
    std::unique_ptr<HoResourceManager> resources;
    bool runtimeLoading = false;
    bool loopback = false;
};

} // namespace

// Goes through the arguments of "sound" in turn: volume, no-fade flag, stop flag, pan and pitch.
// Later scripts act on what earlier ones left playing.
TEST(HoSoundCommands, soundPlaysStopsAndKeepsLoopingSoundsListedOnce) {
    SoundStage stage;
    ASSERT_TRUE(stage.loopback);
    HoSound* click = stage.sound("data/sounds/click");
    HoSound* ambience = stage.sound("data/sounds/ambience@");
    // The option factor is 1, so a script volume is multiplied by 0.5 and scaled to 100: 0.8 ends
    // as 40 and 0.6 as 30.
    stage.output.fade = 0.5f;

    stage.runAlone("init {\n sound click 0.8\n sound ambience@ 1\n}\n");
    EXPECT_TRUE(click->kitSound->isPlaying());
    EXPECT_EQ(click->kitSound->getVolume(), 40); // the fade factor applies
    EXPECT_TRUE(ambience->kitSound->isPlaying());
    EXPECT_TRUE(stage.listedLooping(ambience));

    // Playing again changes the mix of the running loop and lists it no second time.
    stage.runAlone("init {\n sound ambience@ 0.6 0 0 2 3\n}\n");
    EXPECT_TRUE(ambience->kitSound->isPlaying());
    EXPECT_EQ(ambience->kitSound->getVolume(), 30);
    // The pan of 2 is held to 1 and scaled to 100; the pitch of 3 is held to 2.
    EXPECT_EQ(ambience->kitSound->getPan(), 100);
    EXPECT_FLOAT_EQ(ambience->kitSound->getPitch(), 2.0f);
    EXPECT_EQ(stage.resources->loopingSounds.count(), 1);

    // Volume 0 stops a loop; a one-shot only with the stop flag.
    stage.runAlone("init {\n sound ambience@ 0\n sound click 0\n}\n");
    EXPECT_FALSE(ambience->kitSound->isPlaying());
    EXPECT_FALSE(stage.listedLooping(ambience));
    EXPECT_TRUE(click->kitSound->isPlaying());
    stage.runAlone("init {\n sound click 0 0 1\n}\n");
    EXPECT_FALSE(click->kitSound->isPlaying());

    // The no-fade flag (rounded non-zero) leaves out the fade factor.
    stage.runAlone("init {\n sound click 0.8 0.6\n}\n");
    // 0.6 rounds to 1 and sets the flag, so 0.8 gives 80 and not the 40 of the first script.
    EXPECT_EQ(click->kitSound->getVolume(), 80);
    EXPECT_TRUE(stage.takeErrors().empty());
}

// The same script runs twice with only the closing flag changed, so the refusal must come from the
// flag and end with it.
TEST(HoSoundCommands, nothingStartsWhileTheCurrentSceneCloses) {
    SoundStage stage;
    ASSERT_TRUE(stage.loopback);
    HoSound* click = stage.sound("data/sounds/click");
    stage.scene->closing = true;
    stage.runAlone("init {\n sound click 1\n}\n");
    EXPECT_FALSE(click->kitSound->isPlaying());
    stage.scene->closing = false;
    stage.runAlone("init {\n sound click 1\n}\n");
    EXPECT_TRUE(click->kitSound->isPlaying());
}

TEST(HoSoundCommands, runtimeLoadingTakesAReferenceOnPlayAndDropsItOnStop) {
    SoundStage stage;
    ASSERT_TRUE(stage.loopback);
    stage.runtimeLoading = true;
    // Fetched without loading, so the use counts below come from the play commands alone.
    HoSound* ambience = stage.sound("data/sounds/ambience@", false);
    stage.runAlone("init {\n sound ambience@ 1\n sound ambience@ 1\n}\n");
    ASSERT_NE(ambience->kitSound, nullptr);
    EXPECT_TRUE(ambience->kitSound->isPlaying());
    // Two plays hold one reference; with two, the single stop below would leave the sound loaded.
    EXPECT_EQ(ambience->useCount, 1);
    stage.runAlone("init {\n sound ambience@ 0\n}\n");
    EXPECT_EQ(ambience->useCount, 0);
    // The kit sound goes with the last reference, so in this mode kitSound has to be read afresh
    // after a stop.
    EXPECT_EQ(ambience->kitSound, nullptr);

    HoSound* click = stage.sound("data/sounds/click", false);
    stage.runAlone("init {\n sound click 1\n}\n");
    EXPECT_EQ(click->useCount, 1);
    // The one-shot gets no stop command: its reference is given back when the script context
    // releases its sounds.
    stage.scene->scriptContext()->releaseSounds();
    EXPECT_EQ(click->useCount, 0);
}

TEST(HoSoundCommands, variantsNeverRepeatTheLastChoice) {
    SoundStage stage;
    ASSERT_TRUE(stage.loopback);
    HoSound* knocks = stage.sound("data/sounds/knock:3");
    ASSERT_EQ(knocks->variants.count(), 3);
    std::set<int> seen;
    // No variant has the index -1, so the first pick passes the comparison whichever it is.
    int last = -1;
    for (int i = 0; i < 30; ++i) {
        stage.runAlone("init {\n sound knock:3 1\n}\n");
        EXPECT_NE(knocks->lastVariant, last);
        last = knocks->lastVariant;
        seen.insert(last);
        EXPECT_TRUE(knocks->variants[last]->kitSound->isPlaying());
    }
    // Two variants taking turns would also never repeat, so the test asks that all three come up
    // within the 30 plays.
    EXPECT_EQ(seen.size(), 3u);
}

TEST(HoSoundCommands, panPitchAndControlReachTheKitSound) {
    SoundStage stage;
    ASSERT_TRUE(stage.loopback);
    HoSound* ambience = stage.sound("data/sounds/ambience@");
    stage.runAlone("init {\n sound ambience@ 1\n}\n");
    KSound& kit = *ambience->kitSound;
    struct Case {
        const char* script;
        int pan;
        float pitch;
    };
    // The rows run in order on one sound and check both values each time, so what one row leaves
    // behind shows in the next. The pan rows come first, while the pitch is still 1, and the third
    // puts the pan back to 0 for the pitch rows. Pan is rounded after scaling: -0.255 becomes
    // -25.5 and then -26. Pitch is held between 0.5 and 2, so 0.1 gives 0.5 and 3 gives 2.
    const Case cases[] = {
        {"pan_sound ambience@ 2", 100, 1},      {"pan_sound ambience@ -0.255", -26, 1},
        {"pan_sound ambience@", 0, 1},          {"pitch_shift ambience@ 3", 0, 2},
        {"pitch_shift ambience@ 0.1", 0, 0.5f}, {"pitch_shift ambience@ 1.5", 0, 1.5f},
    };
    for (const Case& c : cases) {
        stage.runAlone(std::string("init {\n") + c.script + "\n}\n");
        EXPECT_EQ(kit.getPan(), c.pan) << c.script;
        EXPECT_FLOAT_EQ(kit.getPitch(), c.pitch) << c.script;
    }
    stage.runAlone("init {\n control_sound ambience@ 1\n}\n");
    EXPECT_TRUE(kit.isPaused());
    stage.runAlone("init {\n control_sound ambience@\n}\n");
    EXPECT_FALSE(kit.isPaused());
}

TEST(HoSoundCommands, pausingByKindReachesOnlyThatKind) {
    SoundStage stage;
    ASSERT_TRUE(stage.loopback);
    KSound& click = *stage.sound("data/sounds/click")->kitSound;
    KSound& ambience = *stage.sound("data/sounds/ambience@")->kitSound;
    KSound& voice = *stage.sound("data/voice/hello!")->kitSound;
    KSound& music = *stage.sound("data/music/theme@")->kitSound;
    stage.runAlone("init {\n sound click 1\n sound ambience@ 1\n sound hello! 1\n}\n");
    music.playStream(true);

    stage.runAlone("init {\n pause_all_voice 1\n}\n");
    EXPECT_TRUE(voice.isPaused());
    EXPECT_FALSE(click.isPaused());
    // For voices 1 pauses and 2 resumes. The voice is left running although pause_sounds 1 follows
    // in the same script, so that command passes voices by.
    stage.runAlone("init {\n pause_all_voice 2\n pause_sounds 1\n}\n");
    EXPECT_FALSE(voice.isPaused());
    EXPECT_TRUE(click.isPaused());
    EXPECT_TRUE(ambience.isPaused());
    stage.runAlone("init {\n pause_sounds 0\n}\n");
    EXPECT_FALSE(click.isPaused());
    EXPECT_FALSE(music.isPaused());

    // Reaches the looping ambience but not the music, although both names carry the @ mark.
    // Without a value the command resumes.
    stage.runAlone("init {\n ambiental_sounds 0\n}\n");
    EXPECT_TRUE(ambience.isPaused());
    EXPECT_FALSE(music.isPaused());
    EXPECT_FALSE(click.isPaused());
    stage.runAlone("init {\n ambiental_sounds\n}\n");
    EXPECT_FALSE(ambience.isPaused());
}

TEST(HoSoundCommands, hoverSoundStopsAndReplacesThePreviousOne) {
    SoundStage stage;
    ASSERT_TRUE(stage.loopback);
    HoSound* ambience = stage.sound("data/sounds/ambience@");
    HoSound* click = stage.sound("data/sounds/click");
    ESceneElement& lamp = stage.element("lamp");
    // The command stores the sound and volume on the element and marks it touched; starting the
    // sound is left to updateHoverSound.
    stage.runAlone("init {\n hover_sound lamp ambience@ 0.5\n}\n");
    EXPECT_EQ(lamp.hoverSound, ambience);
    EXPECT_FLOAT_EQ(lamp.hoverVolume, 0.5f);
    EXPECT_TRUE(lamp.touched);

    ambience->kitSound->playStream(true);
    stage.runAlone("init {\n hover_sound lamp click abc\n}\n");
    EXPECT_FALSE(ambience->kitSound->isPlaying());
    EXPECT_EQ(lamp.hoverSound, click);
    // "abc" is no number, so the volume becomes 1 and the earlier 0.5 is not kept.
    EXPECT_FLOAT_EQ(lamp.hoverVolume, 1.0f);
}

TEST(HoSoundCommands, aSharedHoverSoundFollowsTheElementThatTookIt) {
    SoundStage stage;
    ASSERT_TRUE(stage.loopback);
    HoSound* ambience = stage.sound("data/sounds/ambience@");
    ESceneElement& lamp = stage.element("lamp");
    ESceneElement& box = stage.element("box");
    stage.runAlone("init {\n hover_sound lamp ambience@\n hover_sound box ambience@\n}\n");
    // Nobody hovered yet: an idle element starts nothing.
    lamp.updateHoverSound();
    box.updateHoverSound();
    EXPECT_FALSE(ambience->kitSound->isPlaying());

    // The lamp took it: the idle box no longer turns it down each step.
    ambience->hoverOwner = &lamp;
    // Level and target are equal, so the lamp is fully hovered with no ramp to wait for.
    lamp.hoverLevel = lamp.hoverTargetLevel = 1;
    lamp.updateHoverSound();
    // The box updates after the lamp on purpose: a volume written by the idle box would be the
    // last one and fail the check below.
    box.updateHoverSound();
    EXPECT_TRUE(ambience->kitSound->isPlaying());
    EXPECT_GT(ambience->kitSound->getVolume(), 50);

    // Replacing the box's sound stops the shared one, but the lamp keeps it and starts it again;
    // the lamp's going stops it.
    stage.runAlone("init {\n hover_sound box click\n}\n");
    // The box did not own the sound, so its change leaves the owner alone and the lamp's next
    // update can start it again.
    EXPECT_EQ(ambience->hoverOwner, &lamp);
    lamp.updateHoverSound();
    EXPECT_TRUE(ambience->kitSound->isPlaying());
    lamp.releaseHoverSound();
    EXPECT_FALSE(ambience->kitSound->isPlaying());
    EXPECT_EQ(ambience->hoverOwner, nullptr);
}
