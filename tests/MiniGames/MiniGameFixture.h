#pragma once

#include "Content/ContentFixture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class HoContent;
class HoScene;
struct BotAction;
class MiniGameBot;

// A content set "c" of mini-game scenes that a test writes (or the demo's), played tick by tick:
// each tick is the scene's tick followed by its drawing, the pointer and the left button are set
// where the scene reads them, and the generators are seeded. Scene scripts report through "print".
class MiniGameFixture {
public:
    // What another scene lends a game, as a table's row: the init lines naming it, the start of
    // the one line telling it is left out (null: none is), and the game's kind count after that
    // scene's clear.
    struct LentCase {
        const char* trace;
        std::string init;
        const char* told;
        int kindsAfter;
    };

    MiniGameFixture();

    // data/c/scenes/<name>/<name>.scene and .script.
    void writeScene(const std::string& name, const std::string& sceneText, const std::string& scriptText);
    // A picture of one colour (0xAARRGGBB) beside the scene's files.
    void writePicture(const std::string& sceneName, const std::string& file, int width, int height,
                      uint32_t color);
    // Lists the scenes in data/c/scenes.cfg and starts the engine with set "c".
    void start(const std::vector<std::string>& sceneNames, const std::string& gameConfig = "");
    // The demo game's data, started with the set folder as the main set and its scene list;
    // script errors reach the log.
    void startDemoSet(const std::string& setFolder);

    HoContent& content();
    // The scene of that name, set up first when it is lazy.
    HoScene& scene(const std::string& name);
    template <class T>
    T& sceneAs(const std::string& name) {
        return *dynamic_cast<T*>(&scene(name));
    }

    // The scene "hall": a white element "chest", size x size, in its group "hg". List it in start.
    void writeHall(int size);
    // How many times the log holds text.
    static size_t logCount(const std::string& text);
    // The log tells exactly one element left out, with a line starting told; none when null.
    static void expectLeftOut(const char* told);
    // Runs "goto_clean name" from scene's script, then lets the old pools go as the set's tick
    // does after a clean reload.
    void cleanFrom(HoScene& scene, const std::string& name);
    // Ticks then draws the scene count times; the content clock moves 10 ms a tick.
    void ticks(HoScene& scene, int count);
    // The pointer in game units and the left button as the scene's next tick reads them.
    void pointTo(float x, float y);
    void hold(bool down);
    // Plays a bot's gesture through the pointer: press (the button's edge, and the set's click
    // for the left button), one tick per point, release; the ticks.
    int play(HoScene& scene, const BotAction& action);
    // A game a bot played: every printed line, the tick of the first wonLine (-1: none) and how
    // many lostLine lines came.
    struct BotGame {
        std::vector<std::string> log;
        int wonAt = -1;
        int lost = 0;
    };
    // The bot plays the scene through the pointer until wonLine is printed or maxTicks pass.
    BotGame playWithBot(HoScene& scene, MiniGameBot& bot, int maxTicks, const std::string& wonLine,
                        const std::string& lostLine);
    // The same on a scene of the demo's arcade, on the demo's 1024 x 768 screen, with the
    // generators seeded.
    static BotGame playArcade(const std::string& sceneName, MiniGameBot& bot, uint32_t generatorSeed,
                              const std::string& wonLine, const std::string& lostLine);
    // Saves the running set in one form: XML (into the test folder's "profile", an empty result)
    // or binary (the bytes). Failures are test failures.
    std::string saveContent(bool xml);
    // A fresh engine, as a profile load makes, with the set read back from what saveContent gave.
    void restartAndLoad(bool xml, const std::string& bytes);
    // Seeds both generators.
    static void seed(uint32_t seed);
    // The scene drawn at alpha into a black frame of width x height, top row first.
    static std::vector<uint32_t> drawFrame(HoScene& scene, int width, int height, float alpha);
    // What draw puts into a black frame of width x height, top row first.
    static std::vector<uint32_t> drawPixels(int width, int height, const std::function<void()>& draw);

    std::vector<std::string> printed() { return base.printed(); }

    ContentFixture base;
};
