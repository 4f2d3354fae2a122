/*
 * Starts whole content sets from files written by a fixture and checks the start-up variables, the
 * loading percentage, text recoding and the swap from one set to another. Scene subclasses
 * registered under a type name let a test look into a build: one samples the loading percentage at
 * its hooks, the other holds the content thread. They talk to the tests through globals, which a
 * test sets before the build and resets afterwards. In the swap tests the main set may be deleted
 * during any frame, so it is read only while it is still the engine's current set.
 */
#include "ContentFixture.h"

#include "Core/App/HoEngine.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Scenes/SceneTypeResolver.h"
#include "Platform/System/KSystem.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records the engine's loading percentage at every loading step it takes part in.
std::vector<float>* gSamples = nullptr;

// Samples are taken before the base class does its work, so each shows the percentage as the step
// begins. The init hook samples without calling the base.
class ProbeScene : public HoScene {
public:
    explicit ProbeScene(HoContent* content) : HoScene(sceneHostOf(content)), content_(content) {}
    void setupBackdrop() override {
        sample();
        HoScene::setupBackdrop();
    }
    void applySettings() override {
        sample();
        HoScene::applySettings();
    }
    void loadResources() override {
        sample();
        HoScene::loadResources();
    }
    void onContentInit() override { sample(); }

private:
    // Does nothing while gSamples is null, so a probe built outside the sampling test is harmless
    // to it.
    void sample() {
        if (gSamples)
            gSamples->push_back(content_->engine()->loadingPercentage);
    }
    HoContent* content_;
};

// Has the signature that SceneTypeResolver::registerCreator takes, as does makeSlow.
std::unique_ptr<HoScene> makeProbe(HoContent* content) {
    return std::make_unique<ProbeScene>(content);
}

// Holds the build of a scene on the content thread until the test lets it go (or 20 s pass).
std::atomic<bool> gHoldBuild{false};

class SlowScene : public HoScene {
public:
    using HoScene::HoScene;
    void setupBackdrop() override {
        // The flag is atomic because the test's thread clears it while the content thread polls
        // here. The limit on the loop ends the wait even if a failed test never clears it.
        for (int i = 0; i < 20000 && gHoldBuild; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        HoScene::setupBackdrop();
    }
};

std::unique_ptr<HoScene> makeSlow(HoContent* content) {
    return std::make_unique<SlowScene>(sceneHostOf(content));
}

// Gives null for an unknown name and creates nothing, so a test can tell a missing variable from
// an empty one.
HoScriptVariable* gameVariable(HoContent& content, const char* name) {
    return content.scenes().gameScene()->scriptContext()->findVariable(name);
}

} // namespace

TEST(HoContent, TheDemoMainSetStartsOnceWithItsSystemVariables) {
    ContentFixture fixture;
    fixture.useDemoData();
    HoEngine& engine = fixture.startEngine();
    HoContent& main = fixture.current();
    std::vector<std::string> printed = fixture.printed();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "startup main"), 1);
    EXPECT_TRUE(main.ready());
    EXPECT_FLOAT_EQ(engine.loadingPercentage, 100);

    for (const char* name : {"##txt_intro_01", "##intro_01", "##intro", "##txt_intro", "##platform", "##content_name",
                             "##music_volume", "##main_scene"}) {
        HoScriptVariable* variable = gameVariable(main, name);
        ASSERT_NE(variable, nullptr) << name;
        EXPECT_EQ(variable->saved, 0) << name << " is never written into saves";
    }
    EXPECT_STREQ(gameVariable(main, "##txt_intro_01")->value->text(), "intro_01");
    EXPECT_STREQ(gameVariable(main, "##intro_02")->value->text(), "Find what it hides.");
    EXPECT_STREQ(gameVariable(main, "##platform")->value->text(), "WIN");
    EXPECT_STREQ(gameVariable(main, "##UDID")->value->text(), "PC_NUV_UDID");
    // Compares addresses, not volumes: the variable's value must be the option's own object, so a
    // change through either is seen by both.
    EXPECT_EQ(gameVariable(main, "##music_volume")->value, &fixture.game().options.music) << "shared with the option";

    // The lazy scene with no files on disk was registered but not read.
    HoScene* menu = main.scenes().findScene("menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->lazy);
    EXPECT_FALSE(menu->backdropDone);
    HoScene* hud = main.scenes().findScene("hud");
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->isSystem);
    EXPECT_TRUE(hud->resourcesLoaded) << "system resources are locked";
    EXPECT_EQ(main.scenes().layers().hud, hud);
    EXPECT_NE(std::find(printed.begin(), printed.end(), "hud init"), printed.end());
}

TEST(HoContent, TheLoadingPercentageNeverFallsAndEndsAtAHundred) {
    ContentFixture fixture;
    // The registration outlasts this test, so it is taken back with a null creator once the engine
    // has started.
    SceneTypeResolver::registerCreator("HoSceneZuma", &makeProbe);
    fixture.write("data/content.cfg", "main=c\n");
    fixture.write("data/game.cfg", "lazy_load=1\nscenes.paths.gameplay=scenes/\nload_percentage_scene_post_init=50\n");
    std::string list;
    // The same two paths recur on purpose, mixing common and gameplay scenes so that a percentage
    // worked out per kind or per scene would show a drop.
    for (const char* folder : {"common", "scenes", "common", "scenes", "common"})
        list += std::string("data/c/") + folder + "/zuma/zuma\n";
    fixture.write("data/c/scenes.cfg", list);
    std::vector<float> samples;
    gSamples = &samples;
    fixture.startEngine();
    gSamples = nullptr;
    SceneTypeResolver::registerCreator("HoSceneZuma", nullptr);
    // A probe has four sampling hooks. If each runs once, two scenes give 8 samples, so more than
    // 10 needs at least three scenes; this keeps the order check from passing on a nearly empty
    // list.
    ASSERT_GT(samples.size(), 10u);
    // Equal neighbours count as sorted, so the percentage may stand still between steps but not
    // fall.
    EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end()));
    EXPECT_GT(samples.front(), 0);
    EXPECT_LE(samples.back(), 100);
    EXPECT_FLOAT_EQ(fixture.game().engine->loadingPercentage, 100);
}

TEST(HoContent, RecodeTextConvertsIntoEachEncoding) {
    ContentFixture fixture;
    fixture.write("data/content.cfg", "main=c\n");
    HoContent& content = static_cast<HoContent&>(*fixture.startEngine().current());
    const char* text = "\xC3\xA9\xE2\x82\xAC"; // e-acute, euro sign
    // The same two characters in each encoding. Encoding 0 has one byte per character: e-acute is
    // 0xE9, or 233, and the euro sign, which does not fit, becomes 63, a question mark. Encodings
    // 2 and 3 put the low byte first, 4 the high byte first, and 5 uses four bytes per character.
    const struct {
        int encoding;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {0, {233, 63}},
        {1, {0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
        {2, {0xE9, 0x00, 0xAC, 0x20}},
        {3, {0xE9, 0x00, 0xAC, 0x20}},
        {4, {0x00, 0xE9, 0x20, 0xAC}},
        {5, {0xE9, 0x00, 0x00, 0x00, 0xAC, 0x20, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        // The 2 counts characters, not bytes: the source text is five bytes long.
        const char* out = content.textRecoder().recodeText(text, 2, c.encoding);
        std::vector<unsigned char> bytes(out, out + c.bytes.size());
        EXPECT_EQ(bytes, c.bytes) << "encoding " << c.encoding;
        // Four zero bytes are checked for all encodings, since a terminator in the four-byte form
        // is that wide.
        EXPECT_EQ(std::string(out + c.bytes.size(), 4), std::string(4, '\0')) << "terminated, encoding " << c.encoding;
    }
    // Both sides are char pointers, so this compares addresses: text already in the wanted
    // encoding and not cut comes back as the same pointer, without a copy.
    EXPECT_EQ(content.textRecoder().recodeText(text, 1000000, 1), text);
    EXPECT_EQ(content.textRecoder().recodeText(nullptr, 5, 0), nullptr);
    EXPECT_STREQ(content.textRecoder().recodeText(text, 1, 1), "\xC3\xA9") << "a count cuts whole characters";

    // 204800 letters and a three-byte euro sign make 204803 bytes of input. In encoding 0 the euro
    // sign shrinks to one byte, hence 204801.
    std::string large(200 * 1024, 'a');
    large += "\xE2\x82\xAC";
    const char* whole = content.textRecoder().recodeText(large.c_str(), 1000000, 0);
    EXPECT_EQ(std::string(whole).size(), 200u * 1024u + 1u) << "nothing is cut";
}

// Run under ThreadSanitizer too: the content thread builds a set while the main set ticks; once
// it has loaded, main's start scene says "goto" and the engine swaps the sets at the switch.
TEST(HoContent, AChapterBuildsOnTheContentThreadWhileMainTicksThenOpensItsStart) {
    ContentFixture fixture;
    fixture.useDemoData();
    HoEngine& engine = fixture.startEngine();
    HoContent& main = fixture.current();
    engine.startContentThread("chapter1");
    // Up to 300 ticks beside the build; the set is told on the main thread once it has loaded.
    // The swap can come in the frame that tells main, which deletes main: ask main only while it
    // is the current set.
    for (int i = 0; i < 300 && engine.current() == &main && main.notices().contentLoaded == 0; ++i)
        fixture.frame(1);
    engine.joinContentThread();
    // If the swap has already happened, main is gone and its counter can't be read. The count is
    // then taken as 1.
    int loadedCount = engine.current() == &main ? main.notices().contentLoaded : 1;
    for (int i = 0; i < 1000 && engine.current() == &main; ++i) {
        // Read before the frame, because that frame may delete main.
        loadedCount = main.notices().contentLoaded;
        fixture.frame(1);
    }
    EXPECT_LE(loadedCount, 1) << "main is told once";
    auto* chapter = static_cast<HoContent*>(engine.current());
    // Only the address of main is used here, which is fine after its deletion. The chapter was
    // built while main was alive, so the two addresses can't coincide.
    ASSERT_NE(chapter, &main) << "the goto after content_loaded swapped the sets";
    EXPECT_TRUE(chapter->ready());
    EXPECT_STREQ(chapter->name, "chapter1");
    EXPECT_NE(chapter->scenes().findScene("hall_zz_desk"), nullptr);
    fixture.frame(1);
    ASSERT_NE(chapter->scenes().mainScene(), nullptr);
    EXPECT_STREQ(chapter->scenes().mainScene()->fullName, "start");
}

// A content change with the loading scene: main keeps ticking and shows the loading scene's
// fade and the build's progress while the new set is held back, then swaps at its switch.
TEST(HoContent, MainKeepsTickingWhileASlowSetBuilds) {
    ContentFixture fixture;
    SceneTypeResolver::registerCreator("HoSceneZuma", &makeSlow);
    fixture.write("data/content.cfg", "main=m\nc=c\n");
    fixture.write("data/game.cfg", "startup=start\nscenes.paths.gameplay=scenes/\nscenes.paths.common=common/\n"
                                   "scenes.transition.on_content_change=1\n");
    // Main's loading scene names itself as the transition scene with a 0.1 s fade, and its start
    // scene answers content_loaded with the goto that asks for the swap.
    fixture.write("data/m/scenes.cfg", "data/m/common/loading/loading\ndata/m/scenes/start/start\n");
    fixture.write("data/m/common/loading/loading.script",
                  "init {\n set ##transition_scene #scene\n set #transition_scene_time 0.1\n}\n");
    fixture.write("data/m/scenes/start/start.script", "on content_loaded {\n print loaded\n goto\n}\n");
    // The slow scene stands in this set's list, so the set can't finish building while the flag is
    // up.
    fixture.write("data/c/scenes.cfg", "data/c/scenes/zuma/zuma\ndata/c/scenes/start/start\n");
    fixture.write("data/c/scenes/start/start.script", "init {\n print chapter start\n}\n");
    HoEngine& engine = fixture.startEngine();
    HoContent& main = fixture.current();
    for (int i = 0; i < 200 && !main.scenes().mainScene(); ++i)
        fixture.frame(1);
    ASSERT_NE(main.scenes().mainScene(), nullptr);
    // The result is dropped on purpose: the later check for no output is about lines printed from
    // here on.
    fixture.printed();

    // Raised before the thread starts; otherwise the build could pass the slow scene before the
    // hold took effect.
    gHoldBuild = true;
    engine.startContentThread("c");
    EXPECT_EQ(main.transitionState, kTransitionContentChange);
    const int32_t before = main.tickState().ticks();
    std::vector<float> alphas;
    // One tick per frame at 100 ticks a second makes the 0.1 s fade about 10 frames, so 30 frames
    // outlast it while the build is still held.
    for (int i = 0; i < 30; ++i) {
        fixture.frame(1);
        alphas.push_back(main.fadeAlpha);
    }
    EXPECT_TRUE(engine.buildingContent()) << "still held";
    EXPECT_EQ(engine.current(), &main);
    EXPECT_EQ(main.tickState().ticks() - before, 30) << "no frame waited for the build";
    EXPECT_FLOAT_EQ(alphas[0], 1);
    EXPECT_EQ(main.transitionState, kTransitionNone) << "the loading scene's 0.1 s fade is over";
    // The start scene prints on content_loaded, so silence shows that main has not been told of a
    // finished set too early.
    EXPECT_TRUE(fixture.printed().empty());

    gHoldBuild = false;
    // The short sleep gives the content thread real time to finish, since the frames alone could
    // run out first.
    for (int i = 0; i < 2000 && engine.current() == &main; ++i) {
        fixture.frame(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    SceneTypeResolver::registerCreator("HoSceneZuma", nullptr);
    auto* chapter = static_cast<HoContent*>(engine.current());
    ASSERT_NE(chapter, &main);
    // Both sets have a scene called start, so the set's name is what tells the chapter from main.
    EXPECT_STREQ(chapter->name, "c");
    fixture.frame(1);
    ASSERT_NE(chapter->scenes().mainScene(), nullptr);
    EXPECT_STREQ(chapter->scenes().mainScene()->fullName, "start");
    const std::vector<std::string> printed = fixture.printed();
    // This line came from main's script, and it can still be read after main is deleted because
    // the fixture holds the output.
    EXPECT_NE(std::find(printed.begin(), printed.end(), "loaded"), printed.end());
}
