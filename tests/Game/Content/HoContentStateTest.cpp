#include "ContentFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Media/HoSound.h"
#include "Core/Resources/HoResourceManager.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoTaskDataDocument.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Game/Content/HoContent.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptTask.h"
#include "Script/Runtime/HoScriptVariable.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A hall with the close-up hall_zz_desk opened from "desk_spot", a garden, three items (two
// coins) and the save form as the parameter: false binary, true XML.
class ContentStateTest : public ::testing::TestWithParam<bool> {
protected:
    bool xml() const { return GetParam(); }

    void start(const std::string& settings = "", const char* startup = "hall") {
        content = nullptr;
        fixture.write("data/content.cfg", "main=c\n");
        fixture.write("data/game.cfg", std::string("startup=") + startup +
                                           "\nscenes.paths.gameplay=scenes/\nscenes.paths.inventory=inventory/\n"
                                           "serialization.xml=" + (xml() ? "1" : "0") + "\n" + settings);
        fixture.write("data/c/scenes.cfg", std::string(withHud ? "data/c/common/hud/hud\n" : "") +
                                               "data/c/scenes/hall/hall\ndata/c/scenes/hall/zz_desk/zz_desk\n"
                                               "data/c/scenes/garden/garden\n");
        fixture.write("data/c/common/hud/hud.scene", "O msg_back\nW 600\nH 60\nO msg_text\nW 560\nH 40\n");
        fixture.write("data/c/scenes/hall/hall.scene", "O desk_spot\nW 100\nH 100\n" + hallElements);
        fixture.write("data/c/scenes/hall/zz_desk/zz_desk.scene", "O drawer\nW 50\nH 50\n");
        fixture.write("data/c/scenes/garden/garden.scene", "O bench\nW 50\nH 50\n");
        fixture.write("data/c/inventory/inventory.cfg", "key\ncoin\nlens\n");
        fixture.write("data/c/inventory/inventory_num.cfg", "coin=2\n");
        fixture.startEngine();
        content = &fixture.current();
        settle();
    }

    void settle() {
        for (int i = 0; i < 1000 && content->transitionState != kTransitionNone; ++i)
            content->tick();
    }
    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            content->tick();
    }
    HoScene* scene(const char* name) { return content->scenes().findScene(name); }
    HoInventoryItem& item(const char* name) { return *content->inventory().findItemNamed(name); }
    std::string profile() const { return (fixture.folder() / "profile").string(); }

    // The save in the parameter's form: binary bytes, or the XML files queued to the profile
    // folder (written when the set goes).
    std::string save() {
        if (xml()) {
            HoXmlArchive& archive = *content->host().xmlSaveArchive();
            archive.beginSave(profile());
            EXPECT_TRUE(content->contentState().serializeContent(archive));
            EXPECT_TRUE(archive.save());
            return {};
        }
        HoBinaryArchive archive(&content->saveResolver());
        EXPECT_TRUE(archive.beginWrite());
        EXPECT_TRUE(content->contentState().serializeContentBinary(archive));
        return archive.bytes();
    }
    bool load(const std::string& bytes) {
        if (xml()) {
            HoXmlArchive& archive = *content->host().xmlSaveArchive();
            EXPECT_TRUE(archive.load(profile(), false));
            return content->contentState().serializeContent(archive);
        }
        HoBinaryArchive archive(&content->saveResolver());
        return archive.openReadBytes(bytes) && content->contentState().serializeContentBinary(archive);
    }
    // Loads into a fresh set and opens the saved scene, as a profile load does.
    void loadIntoFreshSet(const std::string& bytes) {
        start();
        ASSERT_TRUE(load(bytes));
        content->transition().gotoScene(content->transition().target(), nullptr);
        settle();
    }

    // Item k of a game list; -1 when missing.
    float gameListItem(const char* list, int k) {
        const EValue* cell = arrayItem(content->scenes().gameScene()->findOrCreateVariable(list)->value->asArray(), k);
        return cell ? cell->number() : -1;
    }

    std::vector<std::string> bar() {
        std::vector<std::string> names;
        for (HoInventoryItem* listed : content->inventory().bar().items)
            names.emplace_back(listed->name);
        return names;
    }
    bool deskOpen() {
        for (const auto& record : content->miniScenes().bottom())
            if (record->scene == scene("hall_zz_desk") && record->element &&
                record->element->name == std::string("desk_spot"))
                return true;
        return false;
    }

    ContentFixture fixture;
    HoContent* content = nullptr;
    bool withHud = false; // a hud with the message's plate and words
    std::string hallElements; // scene records added to the hall's
};

TEST_P(ContentStateTest, ASaveDuringAFadeOutOpensTheSceneItLedTo) {
    start();
    content->transition().gotoScene(scene("garden"), nullptr);
    ticks(2);
    ASSERT_EQ(content->transitionState, kTransitionFadeOut);
    const std::string bytes = save();

    loadIntoFreshSet(bytes);
    EXPECT_STREQ(content->scenes().mainScene()->fullName, "garden");
}

TEST_P(ContentStateTest, ItemsTheBarTheCloseUpAndTheScenesComeBack) {
    start();
    item("lens").pick(1, 0);
    item("key").pick(1, 0);
    item("coin").pick(1, 0);
    const int32_t coinsLeft = item("coin").getMaxCount();
    content->miniScenes().openMiniScene(scene("hall_zz_desk"), scene("hall")->findElement("desk_spot"), false);
    ticks(100);
    ASSERT_TRUE(deskOpen());
    scene("hall")->findOrCreateVariable("#visits")->value->setNumber(3);
    ESceneElement* drawer = scene("hall_zz_desk")->findElement("drawer");
    drawer->setVisible(false, 0, false, nullptr);
    drawer->touched = true; // as a script naming it does
    content->hudMessage().restore(true);
    content->hudMessage().restoreTiming(300, 40);
    const std::string bytes = save();

    start();
    ASSERT_TRUE(load(bytes));
    EXPECT_EQ(bar(), (std::vector<std::string>{"lens", "key", "coin"}));
    EXPECT_EQ(item("coin").getCount(), 1);
    EXPECT_EQ(item("coin").getMaxCount(), coinsLeft);
    EXPECT_EQ(scene("hall")->findOrCreateVariable("#visits")->value->number(), 3);
    EXPECT_FALSE(scene("hall_zz_desk")->findElement("drawer")->visible);
    EXPECT_TRUE(content->hudMessage().showing());
    EXPECT_EQ(content->hudMessage().duration(), 300);
    EXPECT_EQ(content->hudMessage().tick(), 40);
    EXPECT_EQ(content->scenes().gameScene()->findOrCreateVariable("##hud_deserialized")->value->number(), 1);
    // The binary form reopens the close-up once the saved scene has faded in, XML at once.
    EXPECT_EQ(content->miniScenes().zoneToReopen(), xml() ? nullptr : scene("hall_zz_desk"));
    if (!xml()) {
        content->transition().gotoScene(content->transition().target(), nullptr);
        settle();
    }
    ticks(100);
    EXPECT_TRUE(deskOpen()) << "the close-up opens again with the element it came from";
}

// A message showing at the save comes back with its words for the time it had left, or not at
// all: never as an empty plate.
TEST_P(ContentStateTest, AMessageComesBackWithItsWordsOrNotAtAll) {
    struct Row {
        const char* name;
        int shownFor;    // ticks the 3 s message had shown at the save
        bool wordsSaved; // false: the hud's words left out, as saves were written before
        bool showsAfter;
    };
    const Row rows[] = {
        {"showing", 120, true, true},
        {"saved without its words", 120, false, false},
        {"saved once it had ended", 400, true, false},
    };
    withHud = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        start();
        content->hudMessage().showMessage("desk_drawer_open", 300);
        ticks(row.shownFor);
        ESceneElement* words = content->interfaceBindings().messageText();
        ASSERT_NE(words, nullptr);
        if (!row.wordsSaved)
            words->touched = false;
        const int32_t tickSaved = content->hudMessage().tick();
        const std::string bytes = save();

        loadIntoFreshSet(bytes);
        words = content->interfaceBindings().messageText();
        EXPECT_EQ(content->hudMessage().showing(), row.showsAfter);
        if (!row.showsAfter) {
            EXPECT_FLOAT_EQ(content->interfaceBindings().messageBack()->a.number(), 0) << "no plate";
            continue;
        }
        EXPECT_STREQ(words->textKey.text(), "desk_drawer_open");
        EXPECT_EQ(content->hudMessage().duration(), 300);
        EXPECT_GT(content->hudMessage().tick(), tickSaved) << "it goes on from where it was";
        EXPECT_GT(words->a.number(), 0);
    }
}

TEST_P(ContentStateTest, AUsedUpItemIsKeptOnlyByTheBinaryForm) {
    start();
    item("key").pick(1, 0);
    item("key").use(1);
    ASSERT_EQ(item("key").getMaxCount(), 0);
    ASSERT_EQ(item("key").getTotalCount(), 1);
    const std::string bytes = save();

    loadIntoFreshSet(bytes);
    EXPECT_EQ(item("key").isUsed(), !xml());
}

TEST_P(ContentStateTest, ASavedTrackPlaysInTheSavedSceneUnlessItNamesMusicOfItsOwn) {
    start();
    HoSound* theme = fixture.game().engine->resources->getSound("data/music/theme.ogg", false);
    content->music().changeMusic(theme, 0.5f, false, 0, 0, false);
    for (int i = 0; i < 3; ++i)
        content->music().updateSound();
    ASSERT_EQ(content->music().current(), theme);
    const std::string bytes = save();

    struct Case {
        const char* hallMusic; // the hall's "#background_music"; null: none
        const char* playing;
    };
    for (const Case& c : {Case{nullptr, "data/music/theme.ogg"}, Case{"data/music/walk.ogg", "data/music/walk.ogg"}}) {
        SCOPED_TRACE(c.playing);
        start();
        ASSERT_EQ(content->music().current(), nullptr);
        ASSERT_TRUE(load(bytes));
        ASSERT_TRUE(content->music().pending());
        ASSERT_NE(content->music().next(), nullptr);
        EXPECT_STREQ(content->music().next()->name, "data/music/theme.ogg");
        EXPECT_FLOAT_EQ(content->music().factor(), 0.5f);
        if (c.hallMusic)
            scene("hall")->findOrCreateVariable("#background_music")->value->setSound(
                fixture.game().engine->resources->getSound(c.hallMusic, false));
        content->transition().gotoScene(content->transition().target(), nullptr);
        settle();
        ASSERT_NE(content->music().current(), nullptr);
        EXPECT_STREQ(content->music().current()->name, c.playing);
        EXPECT_FALSE(content->music().pending());

        // Once in, the saved track has no hold: a scene without music silences it as ever.
        content->transition().gotoScene(scene("garden"), nullptr);
        settle();
        EXPECT_EQ(content->music().current(), nullptr);
        EXPECT_FALSE(content->music().pending());
    }
}

// What the hall's init sets, play changed and the game saved stands after Continue, also when
// a lazy hall is first set up after the load: its own variable and task, a game variable, the
// items of a game list (the init writes into the list the save gave back) and another scene's
// variable. Without lazy loading every init runs before the load.
TEST_P(ContentStateTest, ASavedValueStandsOverTheInitOfAPlaceSetUpAfterTheLoad) {
    fixture.write("data/c/scenes/hall/hall.script",
                  "task light {\n init {\n  enable\n }\n}\n"
                  "init {\n set ##notes 0\n set #own 0\n set $garden:fed 0\n set ##done[0] 0\n set ##done[1] 0\n}\n");
    for (const char* lazy : {"0", "1"}) {
        SCOPED_TRACE(std::string("lazy_load=") + lazy);
        const std::string settings = std::string("lazy_load=") + lazy + "\n";
        start(settings, "garden");
        walkToScene(*content, "hall");
        HoScene& game = *content->scenes().gameScene();
        ASSERT_EQ(game.findOrCreateVariable("##notes")->value->number(), 0) << "the init ran";
        game.findOrCreateVariable("##notes")->value->setNumber(1);
        scene("hall")->findOrCreateVariable("#own")->value->setNumber(2);
        scene("garden")->findOrCreateVariable("#fed")->value->setNumber(3);
        fixture.runInScene(*scene("hall"), "complete @light\nset ##done[0] 1");
        walkToScene(*content, "garden");
        const std::string bytes = save();

        start(settings, "garden");
        ASSERT_TRUE(load(bytes));
        walkToScene(*content, "garden");
        walkToScene(*content, "hall");
        HoScene& hall = *scene("hall");
        EXPECT_EQ(content->scenes().gameScene()->findOrCreateVariable("##notes")->value->number(), 1);
        EXPECT_EQ(hall.findOrCreateVariable("#own")->value->number(), 2);
        EXPECT_EQ(scene("garden")->findOrCreateVariable("#fed")->value->number(), 3);
        EXPECT_GE(hall.scriptContext()->findOrCreateTask("light")->state, kTaskCompleted);
        EXPECT_EQ(gameListItem("##done", 0), 1) << "the init's write into the saved list stood";
        EXPECT_EQ(gameListItem("##done", 1), 0);
    }

    // A new game keeps what the init sets.
    start("lazy_load=1\n", "garden");
    content->scenes().gameScene()->findOrCreateVariable("##notes")->value->setNumber(5);
    fixture.runInScene(*content->scenes().gameScene(), "set ##done[0] 5");
    walkToScene(*content, "hall");
    EXPECT_EQ(content->scenes().gameScene()->findOrCreateVariable("##notes")->value->number(), 0);
    EXPECT_EQ(gameListItem("##done", 0), 0);
}

namespace {

// The hall's glow burns by its E track; the lamp (E 0) has the same effect and emits nothing.
void writeGlowAndLamp(ContentFixture& fixture, std::string& hallElements) {
    fixture.write("data/particles/glow.particles", "E 20\nL 1\nX 8\nO A 1\nI dot.png\n");
    fixture.write("data/particles/dot.png",
                  testsupport::readFile(testsupport::sourceDir() / "data/particles/spark.png"));
    hallElements = "O glow:glow.particles\nX 1\nK 0 40\nY 1\nK 0 40\nE 1\nK 0 1\n"
                   "O lamp:glow.particles\nX 1\nK 0 120\nY 1\nK 0 40\nE 1\nK 0 0\n";
}

// The element's live particles: its own emitter's and those of the effects it emits.
int liveParticles(HoContent& set, const ESceneElement& element) {
    int live = element.particleInstance ? element.particleInstance->liveCount() : 0;
    for (const HoParticleSystemInstance* effect : set.particlePools()->runningEffects())
        if (effect->owner.get() == &element)
            live += effect->liveCount();
    return live;
}

} // namespace

// What a script did to an element's particles, across a save and Continue. The glow emits by
// its E track until "particles $glow" stops it, and a save keeps it stopped. The lamp (E 0)
// emits once "emit" starts it; that effect lasts while the place is shown, so after Continue
// it is the hall's on enter that starts it again, from the variable the script set with it
// (the on enter of docs/scenes.md).
TEST_P(ContentStateTest, AnElementsParticlesComeBackAsTheScriptLeftThem) {
    writeGlowAndLamp(fixture, hallElements);
    fixture.write("data/c/scenes/hall/hall.script", "on enter {\n if #lamp_lit == 1 {\n  emit $lamp $lamp 0 0 1 1\n }\n}\n");
    struct Case {
        const char* play; // run in the hall before the save
        bool glowBurns;   // after Continue
        bool lampBurns;
    };
    const Case cases[] = {
        {"particles $glow", false, false},
        {"set #lamp_lit 0", true, false}, // the control: the glow left burning
        {"emit $lamp $lamp 0 0 1 1\nset #lamp_lit 1", true, true},
        {"emit $lamp $lamp 0 0 1 1", true, false}, // the control: no variable, no on enter start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.play);
        start();
        fixture.runInScene(*scene("hall"), c.play);
        ticks(150); // the stopped glow's last particles end with their life
        ESceneElement* glow = scene("hall")->findElement("glow");
        ESceneElement* lamp = scene("hall")->findElement("lamp");
        ASSERT_TRUE(glow && lamp);
        EXPECT_EQ(liveParticles(*content, *glow) > 0, c.glowBurns) << "before the save";
        EXPECT_EQ(liveParticles(*content, *lamp) > 0, std::string(c.play).find("emit") != std::string::npos)
            << "before the save";
        const std::string bytes = save();

        loadIntoFreshSet(bytes);
        ticks(50);
        glow = scene("hall")->findElement("glow");
        lamp = scene("hall")->findElement("lamp");
        EXPECT_EQ(liveParticles(*content, *glow) > 0, c.glowBurns);
        EXPECT_EQ(liveParticles(*content, *lamp) > 0, c.lampBurns);
    }
}

// A lazy hall first set up after the load keeps the glow the script stopped; the control
// leaves it burning.
TEST_P(ContentStateTest, ALazyPlaceSetUpAfterTheLoadKeepsItsStoppedParticles) {
    writeGlowAndLamp(fixture, hallElements);
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped" : "burning");
        start("lazy_load=1\n", "garden");
        walkToScene(*content, "hall");
        fixture.runInScene(*scene("hall"), stopped ? "particles $glow" : "set #lamp_lit 0");
        walkToScene(*content, "garden");
        const std::string bytes = save();

        start("lazy_load=1\n", "garden");
        ASSERT_TRUE(load(bytes));
        walkToScene(*content, "garden");
        walkToScene(*content, "hall");
        ticks(50);
        EXPECT_EQ(liveParticles(*content, *scene("hall")->findElement("glow")) > 0, !stopped);
    }
}

INSTANTIATE_TEST_SUITE_P(BothForms, ContentStateTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& form) { return form.param ? "Xml" : "Binary"; });

class XmlContentStateTest : public ContentStateTest {};

// Lazy scenes that were set up when the game was saved are set up again on the way back in,
// with their saved state.
TEST_P(XmlContentStateTest, LoadedLazyScenesAreSetUpAgain) {
    start("lazy_load=1\n");
    content->transition().gotoScene(scene("garden"), nullptr);
    settle();
    scene("garden")->findOrCreateVariable("#seen")->value->setNumber(1);
    content->transition().gotoScene(scene("hall"), nullptr);
    settle();
    ASSERT_TRUE(scene("garden")->setUp);
    const std::string bytes = save();

    start("lazy_load=1\n");
    ASSERT_FALSE(scene("garden")->setUp);
    ASSERT_TRUE(load(bytes));
    content->transition().gotoScene(content->transition().target(), nullptr);
    settle();
    ASSERT_TRUE(scene("garden")->setUp);
    EXPECT_EQ(scene("garden")->findOrCreateVariable("#seen")->value->number(), 1);
}

// The gameplay scenes' tasks go to the task data with the save; only the scene's own node is replaced.
TEST_P(XmlContentStateTest, TheSaveRecordsTheGameplayScenesTasks) {
    fixture.write("data/c/scenes/hall/hall.script", "task light $desk_spot {\n on_click 0 { }\n}\n");
    start();
    ASSERT_NE(content->taskData().document(), nullptr);
    save();
    save();
    const pugi::xml_node root = content->taskData().document()->root;
    const pugi::xml_node hall = root.find_child_by_attribute("Scene", "RootSceneName", "hall");
    ASSERT_TRUE(hall);
    EXPECT_EQ(std::distance(hall.children("hall").begin(), hall.children("hall").end()), 1);
    EXPECT_STREQ(hall.child("hall").child("Task").attribute("Name").value(), "light");
    EXPECT_TRUE(root.find_child_by_attribute("Scene", "RootSceneName", "garden").child("garden"));
}

INSTANTIATE_TEST_SUITE_P(Xml, XmlContentStateTest, ::testing::Values(true));

class BinaryContentStateTest : public ContentStateTest {
protected:
    // A file of the head's records, then what the body writes.
    std::string handMade(const std::function<void(HoBinaryArchive&)>& body) {
        HoBinaryArchive archive(&content->saveResolver());
        archive.beginWrite();
        HoScene* hall = scene("hall");
        uint8_t showing = 0;
        int32_t number = 0;
        HoSound* silence = nullptr;
        float factor = 1;
        archive.transferSceneRef(hall);
        archive.transferBytes(&showing, 1);
        archive.transferInt(number);
        archive.transferInt(number);
        archive.transferSoundRef(silence);
        archive.transferFloat(factor);
        body(archive);
        return archive.bytes();
    }
    static void record(HoBinaryArchive& archive, char tag, const char* name) {
        uint8_t byte = uint8_t(tag);
        archive.transferBytes(&byte, 1);
        archive.transferString(name);
    }
};

TEST_P(BinaryContentStateTest, AnUnknownItemIsSkippedInStepButAnUnknownSceneFails) {
    start();
    item("lens").pick(1, 0);
    const std::string ghost = handMade([&](HoBinaryArchive& archive) {
        record(archive, 'I', gameNames().intern("ghost"));
        item("lens").serializeBinary(archive);
        record(archive, 'K', "coin");
    });
    const std::string lostScene = handMade([&](HoBinaryArchive& archive) {
        record(archive, 'S', "cellar");
        record(archive, 'K', "key");
    });

    start();
    EXPECT_TRUE(load(ghost));
    EXPECT_EQ(bar(), std::vector<std::string>{"coin"});
    EXPECT_FALSE(load(lostScene));
    EXPECT_EQ(bar(), std::vector<std::string>{"coin"}) << "nothing after the scene is read";
}

TEST_P(BinaryContentStateTest, ASaveCutShortNeverLoads) {
    start();
    item("lens").pick(1, 0);
    item("coin").pick(1, 0);
    content->miniScenes().openMiniScene(scene("hall_zz_desk"), scene("hall")->findElement("desk_spot"), false);
    ticks(100);
    scene("hall")->findOrCreateVariable("#visits")->value->setNumber(3);
    const std::string bytes = save();
    ASSERT_TRUE(load(bytes));
    for (size_t cut = 97; cut < bytes.size(); cut += 97)
        EXPECT_FALSE(load(bytes.substr(0, cut))) << "cut at " << cut << " of " << bytes.size();
}

INSTANTIATE_TEST_SUITE_P(Binary, BinaryContentStateTest, ::testing::Values(false));

} // namespace

