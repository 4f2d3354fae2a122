/*
 * Plays sounds into a loopback device and measures the rendered samples, so volume, pan, pitch,
 * looping and pausing are judged by what would be heard as well as by flags. Time passes for the
 * sounds only while render runs, so tests render a short stretch after a change and measure the
 * next one. Input is WAV data built in memory, Ogg fixtures or files. The last test opens the
 * ordinary device, which is expected to fail, and checks that sounds then do nothing.
 */
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "Platform/Audio/KSound.h"
#include "Platform/Audio/KSoundDevice.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr int kRate = 44100;

// Low byte first, as WAV files want it: 0x1234 becomes 34 12.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The defaults give 0.25 * 44100 = 11025 frames at half of full scale; a test names only the
// fields it changes.
struct WavSpec {
    int channels = 1;
    int bits = 16;
    int rate = kRate;
    double seconds = 0.25;
    double amplitude = 0.5;
};

// A RIFF WAVE file holding a 441 Hz sine (both channels alike).
std::vector<uint8_t> makeWav(const WavSpec& spec) {
    int frames = static_cast<int>(spec.seconds * spec.rate);
    int bytesPerSample = spec.bits / 8;
    uint32_t dataSize = static_cast<uint32_t>(frames * spec.channels * bytesPerSample);
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own tag and itself, 8 bytes in all: 22050 bytes of sound give
    // 22086 here in a file of 22094.
    put32(out, 36 + dataSize);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // A plain PCM format part of 16 bytes. It puts the format tag at offset 20, channels at 22,
    // rate at 24, bits at 34 and the data size at 40; the damaged files further down are patched
    // at these offsets, so the layout must not shift.
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<uint32_t>(spec.channels));
    put32(out, static_cast<uint32_t>(spec.rate));
    put32(out, static_cast<uint32_t>(spec.rate * spec.channels * bytesPerSample));
    put16(out, static_cast<uint32_t>(spec.channels * bytesPerSample));
    put16(out, static_cast<uint32_t>(spec.bits));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataSize);
    for (int i = 0; i < frames; ++i) {
        double v = spec.amplitude * std::sin(2 * std::numbers::pi * 441.0 * i / spec.rate);
        for (int c = 0; c < spec.channels; ++c) {
            // 8-bit WAV samples are unsigned around 128 and 16-bit ones signed around 0. At
            // amplitude 0.5 the peaks are near 192 and 16384.
            if (spec.bits == 8)
                out.push_back(static_cast<uint8_t>(std::lround(128 + v * 127)));
            else
                put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))));
        }
    }
    return out;
}

std::vector<uint8_t> fixture(const char* name) {
    std::string bytes = testsupport::readFile(testsupport::sourceDir() / "tests/Platform/fixtures/sound" / name);
    return {bytes.begin(), bytes.end()};
}

// The loader takes over the data through the unique_ptr, so each load needs a new one, even for
// the same bytes.
std::unique_ptr<KSoundData> memory(std::vector<uint8_t> bytes) {
    return std::make_unique<KMemorySoundData>(std::move(bytes));
}

// Root mean square of each output channel over a stretch of rendered frames.
struct Levels {
    double left = 0, right = 0;
    // The level over both channels together: 0.4 on the left and silence on the right give about
    // 0.28.
    double both() const { return std::sqrt((left * left + right * right) / 2); }
};

// Moves every playing sound on by this time and returns the levels of just this stretch. The time
// must cover at least one frame, since the sums are divided by the frame count.
Levels render(double seconds) {
    int frames = static_cast<int>(seconds * kRate);
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    KSoundDevice::render(out.data(), frames);
    Levels levels;
    for (int i = 0; i < frames; ++i) {
        // Frames are interleaved, left at even places and right at odd ones.
        levels.left += out[2 * i] * out[2 * i];
        levels.right += out[2 * i + 1] * out[2 * i + 1];
    }
    levels.left = std::sqrt(levels.left / frames);
    levels.right = std::sqrt(levels.right / frames);
    return levels;
}

// Far below the 0.1 that the tests ask of a playing tone, yet not exactly zero, which leaves room
// for rounding in the mixer.
constexpr double kSilent = 1e-4;

// Gives each test a newly opened device and an empty log. Echo is off because tests refuse files
// on purpose. If the device does not open, the ASSERT keeps the test body from running, but
// TearDown still runs; it also closes after tests that closed the device themselves.
class KSoundLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        KLog::setEcho(false);
        KLog::clear();
        ASSERT_TRUE(KSoundDevice::openLoopback(kRate));
    }
    void TearDown() override {
        KSoundDevice::close();
        KLog::setEcho(true);
    }
};

TEST_F(KSoundLoopback, volumeIsLinearGainForEveryFormat) {
    struct Case {
        const char* what;
        WavSpec spec;
    };
    const Case cases[] = {
        {"16-bit mono", {}},
        {"8-bit mono", {.bits = 8}},
        {"16-bit stereo", {.channels = 2}},
        {"8-bit stereo at 22050 Hz", {.channels = 2, .bits = 8, .rate = 22050}},
    };
    // OpenAL spreads a mono sound over both speakers and a stereo one from two directions, so
    // levels compare between formats of the same channel count.
    double reference[3] = {};
    // The expected volume is linear: 50 must give half the level of the untouched sound and 0 must
    // give silence.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KSound sound;
        // The last argument makes the sample loop. The case renders 0.34 s in all, longer than the
        // 0.25 s tone, which would otherwise run out during the measurements.
        ASSERT_TRUE(sound.loadSample(memory(makeWav(c.spec)), c.what, true));
        sound.playSample();
        render(0.05);
        double full = render(0.1).both();
        sound.setVolume(50);
        // This stretch is thrown away, so that the change of volume does not fall inside the
        // measured one.
        render(0.02);
        double half = render(0.1).both();
        EXPECT_NEAR(half / full, 0.5, 0.02);
        // Every format decodes to the same level.
        double& same = reference[c.spec.channels];
        // The first case of each channel count sets the level that later cases with that count
        // must match within 5 percent; place 0 stays unused.
        if (same == 0)
            same = full;
        EXPECT_NEAR(full / same, 1.0, 0.05);
        sound.setVolume(0);
        render(0.02);
        EXPECT_LT(render(0.05).both(), kSilent);
    }
}

TEST_F(KSoundLoopback, panPutsTheEnergyOnOneSide) {
    KSound mono, stereo;
    ASSERT_TRUE(mono.loadSample(memory(makeWav({})), "mono", true));
    ASSERT_TRUE(stereo.loadStream(memory(fixture("tone_stereo.ogg")), "stereo"));
    // Covers mono and stereo, and sample and stream, because the two kinds are spread over the
    // speakers differently.
    for (KSound* sound : {&mono, &stereo}) {
        SCOPED_TRACE(sound == &mono ? "mono sample" : "stereo stream");
        if (sound == &mono)
            sound->playSample();
        else
            sound->playStream(true);
        render(0.05);
        Levels centre = render(0.1);
        EXPECT_NEAR(centre.left / centre.right, 1.0, 0.2);
        sound->setPan(-100);
        render(0.05);
        Levels left = render(0.1);
        // Ten times the level of the other side, not complete silence there, is what counts as one
        // side.
        EXPECT_GT(left.left, 10 * left.right);
        sound->setPan(100);
        render(0.05);
        Levels right = render(0.1);
        EXPECT_GT(right.right, 10 * right.left);
        // Panning moves the sound; it does not make it louder or quieter.
        EXPECT_NEAR(right.both() / centre.both(), 1.0, 0.3);
        // Otherwise the mono sample would keep looping under the stereo stream and spoil its
        // levels.
        sound->stop();
    }
}

TEST_F(KSoundLoopback, pitchTwoPlaysInHalfTheTime) {
    KSound sound;
    ASSERT_TRUE(sound.loadSample(memory(makeWav({.seconds = 0.4})), "tone", false));
    // The same loaded sound plays twice, so this also shows that a finished sample can start again
    // with a new pitch.
    for (float pitch : {1.0f, 2.0f}) {
        SCOPED_TRACE(pitch);
        sound.setPitch(pitch);
        sound.playSample();
        double played = 0;
        // The limit of 1 s ends the loop if the sound never stops. Time is counted in steps of
        // 0.01 s, so the tolerance of 0.03 below is three steps around 0.4 s and 0.2 s.
        while (sound.isPlaying() && played < 1) {
            render(0.01);
            played += 0.01;
        }
        EXPECT_NEAR(played, 0.4 / pitch, 0.03);
        EXPECT_LT(render(0.05).both(), kSilent);
    }
}

TEST_F(KSoundLoopback, streamLoopsPastItsEndOrStopsThere) {
    KSound sound;
    ASSERT_TRUE(sound.loadStream(memory(fixture("tone.ogg")), "tone.ogg"));
    sound.playStream(true);
    // Longer than the tone, which the 0.6 s render below plays out completely, so only a loop can
    // still be sounding.
    render(1.6);
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_GT(render(0.2).both(), 0.1);

    // Starting again while the loop still plays replaces it: the stream begins anew and this time
    // ends.
    sound.playStream(false);
    render(0.6);
    EXPECT_FALSE(sound.isPlaying());
    EXPECT_LT(render(0.1).both(), kSilent);

    // A random start lands somewhere inside, so the rest plays out sooner.
    KRandom::seed(7);
    // The second argument asks for the random start; the seed fixes where it lands.
    sound.playStream(false, true);
    double played = 0;
    while (sound.isPlaying() && played < 1) {
        render(0.01);
        played += 0.01;
    }
    EXPECT_LT(played, 0.49);
}

TEST_F(KSoundLoopback, pauseStopAndSuspend) {
    KSound sound;
    ASSERT_TRUE(sound.loadStream(memory(fixture("tone.ogg")), "tone.ogg"));
    sound.playStream(true);
    render(0.05);
    EXPECT_GT(render(0.05).both(), 0.1);

    // A paused sound is silent but still counts as playing, so a caller cannot take isPlaying for
    // being audible.
    sound.pause(true);
    render(0.02);
    EXPECT_LT(render(0.05).both(), kSilent);
    EXPECT_TRUE(sound.isPlaying());
    sound.pause(false);
    render(0.02);
    EXPECT_GT(render(0.05).both(), 0.1);

    KSound::suspendAll();
    render(0.02);
    // Half a second passes while suspended; the sound must neither be heard nor be taken as
    // finished.
    EXPECT_LT(render(0.5).both(), kSilent);
    EXPECT_TRUE(sound.isPlaying());
    // With false the sounds go on by themselves; with true, tried next, they stay paused.
    KSound::resumeAll(false);
    render(0.02);
    EXPECT_GT(render(0.05).both(), 0.1);

    // Staying paused: silent after the resume until the sound itself is resumed.
    KSound::suspendAll();
    KSound::resumeAll(true);
    render(0.02);
    EXPECT_LT(render(0.05).both(), kSilent);
    sound.pause(false);
    render(0.02);
    EXPECT_GT(render(0.05).both(), 0.1);

    sound.stop();
    // Checked before anything is rendered: stop takes effect on the state at once.
    EXPECT_FALSE(sound.isPlaying());
    render(0.02);
    EXPECT_LT(render(0.05).both(), kSilent);
}

// Works on its own copy and writes the low bytes of value at offset, lowest first: value 5 in 2
// bytes writes 05 00. The bytes must already exist, as nothing is appended.
std::vector<uint8_t> patched(std::vector<uint8_t> bytes, size_t offset, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

TEST_F(KSoundLoopback, badFilesAreRefusedWithAReason) {
    std::vector<uint8_t> wav = makeWav({});
    std::vector<uint8_t> ogg = fixture("tone.ogg");
    // 70 s * 48000 frames * 4 bytes are 13.44 million bytes of valid sound, refused as a sample
    // only for its size.
    std::vector<uint8_t> tooLong = makeWav({.channels = 2, .rate = 48000, .seconds = 70});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each entry spoils one thing in a file that is otherwise valid, or is no sound file at all,
    // so a refusal points to a single check. The WAVE tag, for instance, differs in one bit.
    const Case cases[] = {
        {"empty", {}},
        {"garbage", std::vector<uint8_t>(1000, 0x5A)},
        {"wav header cut", {wav.begin(), wav.begin() + 30}},
        {"wav data cut", {wav.begin(), wav.end() - 100}},
        {"wav not WAVE", patched(wav, 8, 0x45564157u ^ 0x20, 4)},
        {"wav zero channels", patched(wav, 22, 0, 2)},
        {"wav five channels", patched(wav, 22, 5, 2)},
        {"wav 24-bit", patched(wav, 34, 24, 2)},
        {"wav not PCM", patched(wav, 20, 3, 2)},
        {"wav zero rate", patched(wav, 24, 0, 4)},
        {"wav absurd data size", patched(wav, 40, 0xFFFFFFF0u, 4)},
        {"wav absurd format size", patched(wav, 16, 0x7FFFFFFFu, 4)},
        {"wav too long a sample", tooLong},
        {"ogg headers cut", {ogg.begin(), ogg.begin() + 200}},
        {"ogg magic then garbage", patched(std::vector<uint8_t>(500, 0xA5), 0, 0x5367674Fu, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KLog::clear();
        KSound sound;
        EXPECT_FALSE(sound.loadSample(memory(c.bytes), c.what, false));
        EXPECT_FALSE(sound.refusal().empty());
        // Playing after a refused load must do nothing, so callers need not check the result
        // first.
        sound.playSample();
        EXPECT_FALSE(sound.isPlaying());
        // Leaves out the long sound, the one entry that is valid as a stream.
        if (c.bytes.size() < 100000) {
            EXPECT_FALSE(sound.loadStream(memory(c.bytes), c.what));
        }
    }
    // The size limit is a sample's: the same sound streams.
    KSound longStream;
    EXPECT_TRUE(longStream.loadStream(memory(tooLong), "long"));

    // Any cut or damage is survived (the sanitizer build watches), whatever the verdict.
    KLog::clear();
    // Steps of 37 and 53 bytes reach headers and sound data at changing alignments without trying
    // every byte; the WAV alone still gives about 600 cuts.
    for (const std::vector<uint8_t>* file : {&wav, &ogg}) {
        for (size_t length = 0; length < file->size(); length += 37) {
            KSound sound;
            sound.loadSample(memory({file->begin(), file->begin() + length}), "cut", false);
        }
        for (size_t at = 0; at < file->size(); at += 53) {
            std::vector<uint8_t> damaged = *file;
            // Turns over all eight bits of one byte, so the value is sure to change.
            damaged[at] ^= 0xFF;
            KSound sample, stream;
            sample.loadSample(memory(damaged), "damaged", false);
            // Some damage goes unnoticed at loading. Those streams are played from a random place,
            // so that seeking and decoding meet the damaged bytes too.
            if (stream.loadStream(memory(damaged), "damaged")) {
                stream.playStream(false, true);
                render(0.02);
            }
        }
    }

    // An Ogg file cut in the middle of its sound plays what is there.
    std::string music = testsupport::readFile(testsupport::sourceDir() / "data/music/theme.ogg");
    std::vector<uint8_t> cutMusic(music.begin(), music.begin() + music.size() / 2);
    KSound cut;
    // Unlike a WAV, whose header promises a data size that a cut file cannot fill, an Ogg is a run
    // of pages, and the whole ones before the cut can still be decoded.
    EXPECT_TRUE(cut.loadSample(memory(cutMusic), "cut", false));
    EXPECT_TRUE(cut.loadStream(memory(cutMusic), "cut"));
    cut.playStream(false);
    EXPECT_GT(render(0.2).both(), 0.01);
}

TEST_F(KSoundLoopback, soundsFromFilesAndAClosedDevice) {
    // Files come through the file layer, relative to the program's folder.
    testsupport::TempDir dir;
    std::vector<uint8_t> bytes = makeWav({});
    testsupport::writeFile(dir.path() / "tone.wav", std::string(bytes.begin(), bytes.end()));
    bytes = fixture("tone.ogg");
    testsupport::writeFile(dir.path() / "music/tone.ogg", std::string(bytes.begin(), bytes.end()));
    // Declared after dir and so destroyed before it: the temporary folder outlives its use as the
    // base.
    testsupport::BaseFolder base(dir.path());

    KSound sample, stream, missing;
    EXPECT_TRUE(sample.loadSample("tone.wav", false));
    // The backslash must find the file written under music/, so both separators work in sound
    // paths.
    EXPECT_TRUE(stream.loadStream("music\\tone.ogg"));
    EXPECT_FALSE(missing.loadSample("none.wav", false));
    // A path that leads out of the base folder is refused just like a missing file.
    EXPECT_FALSE(missing.loadSample("../tone.wav", false));
    stream.playStream(true);
    sample.playSample();
    render(0.1);

    // Closing the device lets go of every sound; they stay usable objects that do nothing.
    KSoundDevice::close();
    EXPECT_FALSE(sample.isLoaded());
    EXPECT_FALSE(stream.isPlaying());
    stream.playStream(true);
    stream.setVolume(10);
    EXPECT_FALSE(stream.isPlaying());
    // This file loaded earlier in the test, so the failure comes from the closed device and not
    // from the path.
    EXPECT_FALSE(stream.loadStream("music/tone.ogg"));
}

// Closing lets go of each sound, however many there are.
TEST_F(KSoundLoopback, closeUnloadsEverySound) {
    // Three sounds, so that closing is seen to go on after it has unloaded the first.
    KSound sounds[3];
    for (KSound& sound : sounds)
        ASSERT_TRUE(sound.loadSample(memory(makeWav({})), "tone", false));
    KSoundDevice::close();
    for (const KSound& sound : sounds)
        EXPECT_FALSE(sound.isLoaded());
}

// The test environment selects OpenAL's null output: the kit runs without a device.
TEST(KSoundNoDevice, loadsAndPlaysNothingQuietly) {
    KLog::setEcho(false);
    KLog::clear();
    // Without a device open reports false; everything below runs in that state.
    EXPECT_FALSE(KSoundDevice::open());
    EXPECT_FALSE(KSoundDevice::isOpen());
    testsupport::BaseFolder base(testsupport::sourceDir());
    KSound sound;
    // The path is valid from the source folder and the WAV below is well formed, so the missing
    // device is the only reason for both failures.
    EXPECT_FALSE(sound.loadStream("tests/Platform/fixtures/sound/tone.ogg"));
    EXPECT_FALSE(sound.loadSample(memory(makeWav({})), "tone", false));
    // Every control is called on a sound that holds nothing, and none may crash or make it count
    // as playing.
    sound.playStream(true, true);
    sound.playSample();
    sound.setVolume(50);
    sound.setPan(20);
    sound.setPitch(1.5f);
    sound.pause(true);
    KSound::suspendAll();
    KSound::resumeAll(true);
    EXPECT_FALSE(sound.isPlaying());
    sound.stop();
    KSoundDevice::close();
    // Running without a device is an accepted state: neither the failed open and loads nor the
    // later calls may write to the log.
    EXPECT_EQ(KLog::contents(), "");
    KLog::setEcho(true);
}

} // namespace
