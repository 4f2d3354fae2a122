/*
 * Writes small scenes to disk, starts the engine on them and plays them one tick at a time. Files
 * have to be written before start or startDemoSet; after that content and scene reach the running
 * set. Play goes through ticks, which moves the clock, ticks one scene and draws it, while
 * pointTo, hold and play set the input that the tick reads. A bot's game is judged by the lines
 * the scene prints. Other methods save and reload the set or read drawn pixels back.
 */
#include "MiniGameFixture.h"

#include "MiniGameBot.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/App/HoTrig.h"
#include "Core/Graphics/HoQuadBatch.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Game/Content/HoContent.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/Images/KPngWriter.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"
#include "Script/Runtime/HoScriptContext.h"
#include "support/RenderTest.h"
#include "support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>

MiniGameFixture::MiniGameFixture() {
    RenderTest::window(); // pictures upload and boards draw
    buildTrigTables();
    seed(1);
}

void MiniGameFixture::writeScene(const std::string& name, const std::string& sceneText,
                                 const std::string& scriptText) {
    base.write("data/c/scenes/" + name + "/" + name + ".scene", sceneText);
    base.write("data/c/scenes/" + name + "/" + name + ".script", scriptText);
}

void MiniGameFixture::writePicture(const std::string& sceneName, const std::string& file, int width, int height,
                                   uint32_t color) {
    const std::filesystem::path folder = base.folder() / "data/c/scenes" / sceneName;
    // The folder is made here because a picture may be written before its scene's files, as
    // writeHall does.
    std::filesystem::create_directories(folder);
    const std::vector<uint32_t> pixels(size_t(width) * size_t(height), color);
    ASSERT_TRUE(KPngWriter::writeFile((folder / file).string(), width, height, pixels.data()));
}

void MiniGameFixture::start(const std::vector<std::string>& sceneNames, const std::string& gameConfig) {
    // The paths carry no extension, since the .scene and .script files share them: "hall" gives
    // data/c/scenes/hall/hall.
    std::vector<std::string> paths;
    for (const std::string& name : sceneNames)
        paths.push_back("data/c/scenes/" + name + "/" + name);
    base.writeSet(gameConfig, paths);
    base.startEngine();
    // Lines printed during the start are taken and dropped, so they do not mix with the test's
    // own.
    base.printed();
}

void MiniGameFixture::startDemoSet(const std::string& setFolder) {
    base.useDemoData();
    base.write("data/content.cfg", "main=" + setFolder + "\n");
    base.startEngine();
    HoEngine::instance()->messageCallback = [](const char*, void*, HoEngine*) {}; // script errors reach the log
    base.printed();
}

HoContent& MiniGameFixture::content() {
    return base.current();
}

HoScene& MiniGameFixture::scene(const std::string& name) {
    HoScene* found = content().scenes().findScene(HoEngine::intern(name.c_str()));
    EXPECT_NE(found, nullptr) << name;
    if (found && !found->setUp)
        found->setupTree(); // a lazy scene, as the game sets it up when it opens
    return *found;
}

void MiniGameFixture::writeHall(int size) {
    writePicture("hall", "chest.png", size, size, 0xFFFFFFFFu);
    const std::string side = std::to_string(size);
    writeScene("hall", "O chest:chest.png\nI chest.png\nW " + side + "\nH " + side + "\nC hg\nc chest\n", "");
}

size_t MiniGameFixture::logCount(const std::string& text) {
    const std::string log = KLog::contents();
    size_t count = 0;
    // The search goes on one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

void MiniGameFixture::expectLeftOut(const char* told) {
    EXPECT_EQ(logCount("; it is left out"), told ? 1u : 0u) << KLog::contents();
    if (told)
        EXPECT_EQ(logCount(told), 1u) << KLog::contents();
}

void MiniGameFixture::cleanFrom(HoScene& from, const std::string& name) {
    HoScriptContext* context = from.scriptContext();
    // The commands already there are removed, so that runInit runs the goto_clean written here and
    // not the scene's old init; the scene keeps this script afterwards.
    context->topBlock()->commands.clear();
    const std::string script = "init {\n goto_clean " + name + "\n}\n";
    context->parseText(script.c_str(), context->topBlock(), "test", false);
    context->bind();
    context->runInit();
    scene(name).dropRetired();
}

void MiniGameFixture::ticks(HoScene& scene, int count) {
    // Only this scene is ticked, not the set, so the clock is moved by hand; 100 ticks are 1000 ms
    // of content time.
    for (int i = 0; i < count; ++i) {
        content().tickState().advance(10); // the content clock, as the set's own tick moves it
        scene.tick();
        scene.render(1);
    }
}

void MiniGameFixture::pointTo(float x, float y) {
    content().input().placePointer(x, y);
}

void MiniGameFixture::hold(bool down) {
    // Sets the held state alone, without the pressed edge and the click that play adds for a
    // gesture.
    HoEngine::instance()->input.buttonHeld[0] = down;
}

// A gesture of three points takes four ticks: the press at point 0, one for each of the two later
// points, and the release at the last point. An empty one touches nothing and takes none.
int MiniGameFixture::play(HoScene& scene, const BotAction& action) {
    if (action.count == 0)
        return 0;
    pointTo(action.x[0], action.y[0]);
    // The press tick: the button's edge, and for the left button the set's click.
    HoInputState& input = HoEngine::instance()->input;
    input.buttonHeld[action.button] = true;
    input.buttonPressed[action.button] = true;
    content().input().record().click = action.button == 0;
    ticks(scene, 1);
    // The edge and the click last one tick; left set, they would read as a new press on each later
    // tick. The held state stays until the release.
    input.buttonPressed[action.button] = false;
    content().input().record().click = false;
    for (int i = 1; i < action.count; ++i) {
        pointTo(action.x[i], action.y[i]);
        ticks(scene, 1);
    }
    input.buttonHeld[action.button] = false;
    ticks(scene, 1);
    return action.count + 1;
}

MiniGameFixture::BotGame MiniGameFixture::playArcade(const std::string& sceneName, MiniGameBot& bot, uint32_t generatorSeed,
                                                     const std::string& wonLine, const std::string& lostLine) {
    MiniGameFixture game;
    game.startDemoSet("arcade");
    // The test game's screen is 320 x 240: shots fly until they leave the demo's.
    screenWidth = 1024;
    screenHeight = 768;
    // Seeding after the start keeps random numbers drawn while the engine loads from shifting the
    // game.
    seed(generatorSeed);
    // 12000 ticks of 10 ms are two minutes of content time.
    return game.playWithBot(game.scene(sceneName), bot, 12000, wonLine, lostLine);
}

MiniGameFixture::BotGame MiniGameFixture::playWithBot(HoScene& scene, MiniGameBot& bot, int maxTicks,
                                                      const std::string& wonLine, const std::string& lostLine) {
    BotGame played;
    for (int tick = 0; tick < maxTicks && played.wonAt < 0;) {
        BotAction action;
        // A gesture is played whole, so the count can pass maxTicks, and wonAt is the tick at
        // which the winning gesture ended: a three-point one begun at tick 100 gives 104.
        tick += bot.nextAction(scene, action) ? play(scene, action) : (ticks(scene, 1), 1);
        for (std::string& line : printed()) {
            if (line == wonLine)
                played.wonAt = tick;
            if (line == lostLine)
                ++played.lost;
            // The line is moved away here, so both comparisons have to come before.
            played.log.push_back(std::move(line));
        }
    }
    return played;
}

std::vector<uint32_t> MiniGameFixture::drawFrame(HoScene& scene, int width, int height, float alpha) {
    return drawPixels(width, height, [&] { scene.render(alpha); });
}

std::vector<uint32_t> MiniGameFixture::drawPixels(int width, int height, const std::function<void()>& draw) {
    KGraphic target;
    EXPECT_TRUE(target.makeRenderTarget(width, height));
    EXPECT_TRUE(target.beginRenderToTarget());
    KRenderer::setClearColor(0, 0, 0, 1);
    KRenderer::clear();
    draw();
    // Quads still waiting in the batch, and then the renderer's own work, must go out before the
    // target is closed, or they could be missing from the pixels.
    HoQuadBatch::instance().flushBatch();
    KRenderer::flush();
    target.endRenderToTarget();
    std::vector<uint32_t> pixels;
    target.readPixels(pixels);
    return pixels;
}

std::string MiniGameFixture::saveContent(bool xml) {
    HoContent& set = content();
    const std::string profile = (base.folder() / "profile").string();
    if (xml) {
        HoXmlArchive& archive = *set.host().xmlSaveArchive();
        archive.beginSave(profile);
        // EXPECT is used and not ASSERT, because a failed ASSERT returns without a value and this
        // function returns a string.
        EXPECT_TRUE(set.contentState().serializeContent(archive));
        EXPECT_TRUE(archive.save());
        return "";
    }
    HoBinaryArchive archive(&set.saveResolver());
    EXPECT_TRUE(archive.beginWrite());
    EXPECT_TRUE(set.contentState().serializeContentBinary(archive));
    return archive.bytes();
}

void MiniGameFixture::restartAndLoad(bool xml, const std::string& bytes) {
    base.startEngine();
    HoContent& loaded = content();
    if (xml) {
        HoXmlArchive& archive = *loaded.host().xmlSaveArchive();
        EXPECT_TRUE(archive.load((base.folder() / "profile").string(), false));
        // The same call saves and loads; whether beginSave or load came before it on the archive
        // decides the direction.
        EXPECT_TRUE(loaded.contentState().serializeContent(archive));
        return;
    }
    HoBinaryArchive archive(&loaded.saveResolver());
    EXPECT_TRUE(archive.openReadBytes(bytes) && loaded.contentState().serializeContentBinary(archive));
}

void MiniGameFixture::seed(uint32_t seed) {
    KRandom::seed(seed);
    KRandom::seedRand(seed);
}
