/*
 * Checks sounds from the lookup of a decorated name to the rendered output, using real files in a
 * temporary folder and a loopback audio device. The fixture points the resource base at that
 * folder, opens the device, installs a fake host that supplies options and fade, and only then
 * builds the resource manager the sounds come from. A lookup finds the sound, a reference loads
 * its kit sound, and a play sets the kit volume and may list the sound as a one-shot. Host and
 * device are set through static calls, so teardown undoes both once the manager is gone.
 */
#include "Core/App/HoGame.h"
#include "Core/Resources/HoResourceManager.h"
#include "Core/Media/HoSound.h"
#include "Core/Media/HoSoundHost.h"
#include "Platform/System/KLog.h"
#include "Platform/Files/KResource.h"
#include "Platform/Audio/KSound.h"
#include "Platform/Audio/KSoundDevice.h"

#include "support/TestEnvironment.h"
#include "support/ToneWav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using testsupport::writeFile;

// The three factors start at 1, so a test that changes none of them sees the effect of the volumes
// file alone. Sound and voice options are separate fields, which lets a test show which of the two
// a sound obeys.
struct FakeHost : HoSoundHost {
    bool content = true;
    float fade = 1.0f;
    float sfx = 1.0f;
    float voiceOption = 1.0f;

    bool hasContent() override { return content; }
    float fadeFactor() override { return fade; }
    float volumeOption(bool voice) override { return voice ? voiceOption : sfx; }
};

// A 0.2 s mono WAV sample of a steady tone.
std::string toneWav() {
    return testsupport::toneWav(0.2);
}

// A small game folder: an Ogg door, a WAV knock, a voice, music, three step variants, a broken
// sample and a broken stream, and a volumes file.
class HoSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        KLog::setEcho(false);
        std::string ogg = testsupport::readFile(testsupport::sourceDir() / "tests/Platform/fixtures/sound/tone.ogg");
        const auto& root = dir_.path();
        writeFile(root / "data/sounds/door.ogg", ogg);
        writeFile(root / "data/sounds/knock.wav", toneWav());
        writeFile(root / "data/voice/intro.ogg", ogg);
        writeFile(root / "data/music/theme.ogg", ogg);
        for (const char* step : {"step01.wav", "step02.wav", "step03.wav"})
            writeFile(root / "data/sounds" / step, toneWav());
        writeFile(root / "data/sounds/bad.wav", "RIFF\x10\0\0\0WAVEjunkjunk");
        writeFile(root / "data/sounds/badstream.ogg", "OggS and nothing more");
        // Entries go by file name without the folder: door.ogg=0.5 reaches data/sounds/door.ogg,
        // and theme.ogg=0.8 reaches the file in data/music.
        writeFile(root / "data/sounds/volumes.cfg", "door.ogg=0.5\ntheme.ogg=0.8\n");
        KResource::setBaseFolder(root.string());
        // Playback on the loopback device advances as a test calls render, so the tests decide how
        // far a sound gets. At 44100 Hz, 441 frames are 10 ms.
        ASSERT_TRUE(KSoundDevice::openLoopback(44100));
        HoSound::setHost(&host_);
        manager_ = std::make_unique<HoResourceManager>(nullptr);
    }
    void TearDown() override {
        // The manager goes first, while the host and the device that its sounds use are still in
        // place.
        manager_.reset();
        HoSound::setHost(nullptr);
        KSoundDevice::close();
        KLog::setEcho(true);
    }

    // The kit volume a play at volume 1 ends up with.
    int playedVolume(HoSound* sound, bool noFade = false) {
        // The first reference loads the kit sound. It is not given back here, so a test can go on
        // reading kitSound after the call. The result -1 means that nothing was loaded, which
        // keeps that case apart from a sound playing at volume 0.
        manager_->addRef(sound);
        sound->play(1.0f, false, noFade, 0.0f, 1.0f);
        return sound->kitSound ? sound->kitSound->getVolume() : -1;
    }

    testsupport::BaseFolder keptBase_;
    testsupport::TempDir dir_;
    FakeHost host_;
    std::unique_ptr<HoResourceManager> manager_;
};

TEST_F(HoSoundTest, nameDecorationsPickTheFileAndTheWayItPlays) {
    struct Case {
        const char* name;
        const char* path;
        int kind;
        bool looping, voice, cutScene, music;
    };
    // The extension depends on which file exists: door has an .ogg, knock a .wav, and the&me,
    // which has neither, ends up as .wav. An @ counts even in the middle of a name, while only the
    // last & of the&me& is taken off. A colon without a number after it leaves the path as
    // written, with no extension added.
    const Case cases[] = {
        {"data/sounds/door@", "data/sounds/door.ogg", HoSound::kOggStream, true, false, false, false},
        {"data/sounds/knock@", "data/sounds/knock.wav", HoSound::kWavSample, true, false, false, false},
        {"data/voice/intro!", "data/voice/intro.ogg", HoSound::kOggStream, false, true, false, false},
        {"data/music/theme&", "data/music/theme.ogg", HoSound::kOggStream, false, false, true, true},
        {"data/music/@the&me&", "data/music/the&me.wav", HoSound::kWavSample, true, false, true, true},
        {"data/sounds/step:x", "data/sounds/step:x", HoSound::kOggStream, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HoSound* sound = manager_->getSound(c.name, false);
        ASSERT_NE(sound, nullptr);
        EXPECT_STREQ(sound->path, c.path);
        EXPECT_EQ(sound->kind, c.kind);
        EXPECT_EQ(sound->looping, c.looping);
        EXPECT_EQ(sound->voice, c.voice);
        EXPECT_EQ(sound->cutSceneMusic, c.cutScene);
        EXPECT_EQ(sound->music, c.music);
        EXPECT_TRUE(sound->variants.isEmpty());
        EXPECT_EQ(sound->kitSound, nullptr);
        // A second lookup of the same decorated name must give the same object, or use counts
        // would be split between copies.
        EXPECT_EQ(manager_->getSound(c.name, false), sound);
    }
    EXPECT_EQ(manager_->getSound("data/sounds/door@", false)->getReloadMode(*manager_), kReloadWhenChanged);
}

TEST_F(HoSoundTest, numberedVariantsLoadInsteadOfTheSet) {
    // The number after the colon is a count, and the variants are numbered from 01 with two
    // digits: step:3 gives step01, step02 and step03.
    HoSound* set = manager_->getSound("data/sounds/step:3", false);
    ASSERT_EQ(set->variants.count(), 3);
    const char* names[] = {"data/sounds/step01", "data/sounds/step02", "data/sounds/step03"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(set->variants[i]->name, names[i]);
        EXPECT_EQ(set->variants[i]->kind, HoSound::kWavSample);
        EXPECT_EQ(set->variants[i]->useCount, 0);
    }
    // Text after the count moves behind the number, so x:2_loud has x02_loud as its second
    // variant, although no such file exists. The std::string makes this a comparison of text and
    // not of pointers.
    EXPECT_EQ(manager_->getSound("data/sounds/x:2_loud", false)->variants[1]->name, std::string("data/sounds/x02_loud"));
    EXPECT_TRUE(manager_->getSound("data/sounds/x:0", false)->variants.isEmpty());

    EXPECT_EQ(set->getReloadMode(*manager_), kReloadAlways);
    // A set has no kit sound of its own. Referencing it references each variant once, which loads
    // them, and releasing it takes those references back and unloads them.
    manager_->addRef(set);
    EXPECT_EQ(set->kitSound, nullptr);
    for (HoSound* variant : set->variants) {
        EXPECT_EQ(variant->useCount, 1);
        EXPECT_NE(variant->kitSound, nullptr);
    }
    manager_->release(set);
    for (HoSound* variant : set->variants) {
        EXPECT_EQ(variant->useCount, 0);
        EXPECT_EQ(variant->kitSound, nullptr);
    }
    // Each new use references the variants again.
    manager_->addRef(set);
    EXPECT_NE(set->variants[0]->kitSound, nullptr);
}

TEST_F(HoSoundTest, volumeFollowsEntryOptionsAndFade) {
    host_.sfx = 0.75f;
    host_.fade = 0.5f;
    // 0.75 for the option times 0.5 for the fade is 0.375, and 37.5 on the kit's scale of 100 is
    // rounded up to 38. The next play skips the fade and keeps 75.
    EXPECT_EQ(playedVolume(manager_->getSound("data/sounds/knock", false)), 38);
    EXPECT_EQ(playedVolume(manager_->getSound("data/sounds/knock@", false), true), 75);
    // volumes.cfg halves the door.
    host_.sfx = host_.fade = 1.0f;
    EXPECT_EQ(playedVolume(manager_->getSound("data/sounds/door", false)), 50);
    // A voice follows the voice option, not the sound option.
    host_.voiceOption = 0.4f;
    EXPECT_EQ(playedVolume(manager_->getSound("data/voice/intro!", false)), 40);
    // Music takes no option and no fade here, only its entry.
    host_.sfx = host_.fade = 0.1f;
    EXPECT_EQ(playedVolume(manager_->getSound("data/music/theme", false)), 80);

    // Looping volumes follow the options every tick.
    HoSound* door = manager_->getSound("data/sounds/door@", false);
    host_.sfx = host_.fade = 1.0f;
    playedVolume(door);
    // Put in the list by hand so that updateSoundVolumes has it to work on.
    manager_->loopingSounds.addUnique(door);
    host_.sfx = 0.5f;
    manager_->updateSoundVolumes();
    // Play volume 1.0, entry 0.5 and the new option 0.5 give 0.25. The sound's own volume field
    // must stay at 1.0, or each tick would scale an already scaled value again.
    EXPECT_EQ(door->kitSound->getVolume(), 25);
    EXPECT_FLOAT_EQ(door->volume, 1.0f);
}

// A host that leaves the options to the application object.
struct GameOptionsHost : FakeHost {
    // Goes past the fake's fixed values to the base class, which reads the options of the running
    // application.
    float volumeOption(bool voice) override { return HoSoundHost::volumeOption(voice); }
};

TEST_F(HoSoundTest, optionsComeFromTheApplication) {
    GameOptionsHost host;
    HoSound::setHost(&host);
    HoSound* knock = manager_->getSound("data/sounds/knock", false);
    EXPECT_EQ(playedVolume(knock), 0); // no application, no options
    {
        HoGame game;
        testsupport::BaseFolder base(dir_.path()); // the application mounts its own data
        game.options.sfx.setNumber(0.5f);
        game.options.voice = EValue(); // not a number
        // The option object is read at play time: the same knock that gave 0 without an
        // application now gives 50. The voice option holds no number and counts as 0.
        EXPECT_EQ(playedVolume(knock), 50);
        EXPECT_EQ(playedVolume(manager_->getSound("data/voice/intro!", false)), 0);
    }
    // The local host is about to be destroyed, so the fixture's host has to be back in place
    // before teardown drops the manager.
    HoSound::setHost(&host_);
}

TEST_F(HoSoundTest, playNeedsAContentSetAndPansThroughTheKit) {
    HoSound* knock = manager_->getSound("data/sounds/knock", true);
    ASSERT_NE(knock->kitSound, nullptr);
    host_.content = false;
    knock->play(1.0f, false, false, 0.0f, 1.0f);
    EXPECT_FALSE(knock->kitSound->isPlaying());
    EXPECT_TRUE(manager_->oneShotSounds.isEmpty());

    host_.content = true;
    knock->play(1.0f, false, false, -3.0f, 1.0f);
    // The output is interleaved stereo, two floats per frame, and 2205 frames are 50 ms. Summing
    // squares compares the energy of the two sides, where plain sums of a tone would cancel out.
    std::vector<float> out(2 * 2205);
    KSoundDevice::render(out.data(), 2205);
    double left = 0, right = 0;
    for (size_t i = 0; i < out.size(); i += 2) {
        left += out[i] * out[i];
        right += out[i + 1] * out[i + 1];
    }
    EXPECT_GT(left, 10 * right);
}

TEST_F(HoSoundTest, finishedOneShotsAreReleasedAtTheEndOfTheTick) {
    HoSound* knock = manager_->getSound("data/sounds/knock", true);
    HoSound* door = manager_->getSound("data/sounds/door@", true);
    // The lookups with true took one reference each. The mark says that it belongs to the play, so
    // the end-of-tick pass may give it back.
    knock->playReferenced = door->playReferenced = true;
    knock->play(1.0f, false, false, 0.0f, 1.0f);
    knock->play(1.0f, false, false, 0.0f, 1.0f);
    door->play(1.0f, false, false, 0.0f, 1.0f);
    // Playing the knock twice lists it once, and the looping door is not listed at all.
    ASSERT_EQ(manager_->oneShotSounds.count(), 1);

    // The knock has not been rendered yet and still counts as playing, so this pass must leave its
    // reference alone.
    manager_->releaseFinishedSounds();
    EXPECT_EQ(knock->useCount, 1);
    std::vector<float> out(2 * 4410);
    while (knock->kitSound->isPlaying())
        KSoundDevice::render(out.data(), 441);
    manager_->releaseFinishedSounds();
    EXPECT_TRUE(manager_->oneShotSounds.isEmpty());
    EXPECT_EQ(knock->useCount, 0);
    EXPECT_FALSE(knock->playReferenced);
    EXPECT_EQ(knock->kitSound, nullptr);
    // The looping door keeps playing, and its reference.
    EXPECT_TRUE(door->kitSound->isPlaying());
    EXPECT_EQ(door->useCount, 1);
}

TEST_F(HoSoundTest, brokenAndMissingFilesLoadNothing) {
    KLog::clear();
    HoSound* bad = manager_->getSound("data/sounds/bad", true);
    EXPECT_EQ(bad->kind, HoSound::kWavSample);
    EXPECT_EQ(bad->kitSound, nullptr);
    // A failed load leaves the stamp at 0, as no file was taken in.
    EXPECT_EQ(bad->fileStamp, 0);
    // A broken sample and a broken stream are told with the decoder's reason; a missing file is
    // told where a script names it.
    HoSound* badStream = manager_->getSound("data/sounds/badstream", true);
    HoSound* missing = manager_->getSound("data/sounds/none", true);
    EXPECT_EQ(badStream->kitSound, nullptr);
    EXPECT_EQ(missing->kitSound, nullptr);
    const std::string log = KLog::contents();
    EXPECT_NE(log.find("Error in data/sounds/bad.wav: the sound cannot be played: "), std::string::npos) << log;
    EXPECT_NE(log.find("Error in data/sounds/badstream.ogg: the sound cannot be played: "), std::string::npos) << log;
    EXPECT_EQ(log.find("none"), std::string::npos) << log;
    // Playing, panning and pitching a sound that never loaded must be harmless, and the play must
    // not enter it in the one-shot list.
    missing->play(1.0f, true, false, 0.0f, 1.0f);
    missing->setPan(1.0f);
    missing->setPitch(2.0f);
    EXPECT_TRUE(manager_->oneShotSounds.isEmpty());
}

TEST_F(HoSoundTest, withoutADeviceNothingLoadsOrPlays) {
    KSoundDevice::close();
    HoSound* knock = manager_->getSound("data/sounds/knock", true);
    HoSound* steps = manager_->getSound("data/sounds/step:3", true);
    EXPECT_EQ(knock->kitSound, nullptr);
    // The set was referenced, yet without a device it does not pass the reference on to its
    // variants.
    EXPECT_EQ(steps->variants[0]->useCount, 0);
    knock->play(1.0f, false, false, 0.0f, 1.0f);
    EXPECT_TRUE(manager_->oneShotSounds.isEmpty());
}

} // namespace
