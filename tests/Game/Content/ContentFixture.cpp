/*
 * Gives a test a private game folder and an engine that runs on it. The constructor prepares the
 * folder and process-wide state but builds no engine, so a test writes its data first, then calls
 * startEngine(), then uses current() and frame(). The print command stores its lines in one list
 * for the whole process, from which printed() takes them. As the base folder, log and that list
 * are shared, fixtures should live one after another. The free functions at the end drive and
 * describe a set's scenes.
 */
#include "ContentFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/Base/Names/HoNames.h"
#include "Game/Commands/HoMainCommandTable.h"
#include "Game/Content/HoContent.h"
#include "MiniGames/MiniGamesLayer.h"
#include "Platform/Files/KResource.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Language/HoScriptRegistry.h"
#include "Script/Runtime/HoScriptContext.h"
#include "ScriptHostFixture.h"

#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>

namespace {

// Guards printedLines, which cmdPrint() fills and printed() empties; both hold it while they touch
// the list.
std::mutex printedLock;
std::vector<std::string> printedLines;

void cmdPrint(HoScriptContext& context, HoScriptCommand& command) {
    // The line is put together before the lock is taken, so the lock covers just the append.
    std::string line = scripttest::parameterLine(context, command);
    std::lock_guard guard(printedLock);
    printedLines.push_back(std::move(line));
}

HoScriptCommandDescription gPrintRows[] = {
    {kCommandPlain, "print", "********", cmdPrint},
    {kCommandPlain, "", "", nullptr},
};

} // namespace

ContentFixture::ContentFixture() {
    installMiniGames();
    // The command registry outlives a fixture, so the tables are registered once per process and
    // later fixtures reuse them.
    static std::once_flag registered;
    // Ahead of the main table, which registers itself first.
    std::call_once(registered, [] {
        HoMainCommandTable::registerOnce();
        HoScriptRegistry::registerTable(gPrintRows, 0);
    });
    KResource::setBaseFolder(home_.path().string());
    write("game.xml", "<Game><ScreenWidth>320</ScreenWidth><ScreenHeight>240</ScreenHeight>"
                      "<WideScreen>0</WideScreen><SafeGameName>ContentTest</SafeGameName></Game>");
    // The restart scene, the log and the printed lines are process-wide and may hold leftovers of
    // the previous test.
    HoEngine::setRestartScene("");
    KLog::clear();
    printed();
    game_ = std::make_unique<HoGame>();
}

// The engine goes while its HoGame still exists. The members follow in reverse order, so the
// current folder is left before the home folder is destroyed.
ContentFixture::~ContentFixture() {
    game_->engine.reset();
    game_.reset();
}

void ContentFixture::write(const std::string& path, const std::string& text) {
    testsupport::writeFile(home_.path() / path, text);
}

void ContentFixture::writeSet(const std::string& gameConfig, const std::vector<std::string>& scenePaths) {
    write("data/content.cfg", "main=c\n");
    write("data/game.cfg", gameConfig);
    std::string list;
    for (const std::string& path : scenePaths)
        list += path + "\n";
    write("data/c/scenes.cfg", list);
}

void ContentFixture::useDemoData() {
    namespace fs = std::filesystem;
    // Files already written under the same names are replaced, so a test that changes a demo file
    // must write it after this call.
    fs::copy(testsupport::sourceDir() / "data", home_.path() / "data",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The old engine is destroyed before the new one is created, so references from an earlier
// startEngine() or current() are no longer valid.
HoEngine& ContentFixture::startEngine() {
    game_->engine.reset();
    game_->createEngine();
    return *game_->engine;
}

// Needs startEngine() first, as the engine pointer is used without a check.
HoContent& ContentFixture::current() {
    return *static_cast<HoContent*>(game_->engine->current());
}

void ContentFixture::frame(int steps) {
    game_->stepsDue = steps;
    game_->engine->frame();
}

void ContentFixture::runInScene(HoScene& scene, const std::string& text) {
    HoScriptContext* context = scene.scriptContext();
    // Earlier top-level commands are dropped, or their init code would run again with the new
    // text. The text is wrapped in an init block, so it has to be commands and not definitions;
    // bind() comes before runInit() so that names are resolved when the code runs.
    context->topBlock()->commands.clear();
    context->parseText(("init {\n" + text + "\n}\n").c_str(), context->topBlock(), "test", false);
    context->bind();
    context->runInit();
}

std::vector<std::string> ContentFixture::errorLines() {
    std::vector<std::string> errors;
    std::istringstream log(KLog::contents());
    for (std::string line; std::getline(log, line);)
        if (size_t at = line.find(": Error"); at != std::string::npos)
            errors.push_back(line.substr(at + 2));
    return errors;
}

std::vector<std::string> ContentFixture::printed() {
    std::lock_guard guard(printedLock);
    std::vector<std::string> lines;
    // The swap leaves the shared list empty under the same lock, so each line is returned once and
    // none is lost between reading and clearing.
    lines.swap(printedLines);
    return lines;
}

// Unlike ClearedScenesStage::settle(), this ticks without drawing. The extra ticks also run when
// the 1000-tick cap was reached, so a caller that depends on the arrival should check the active
// scene.
void settleContent(HoContent& set, int extraTicks) {
    for (int i = 0; i < 1000 && (set.transitionState != kTransitionNone || !set.scenes().activeScene()); ++i)
        set.tick();
    for (int i = 0; i < extraTicks; ++i)
        set.tick();
}

void walkToScene(HoContent& set, const char* sceneName, int extraTicks) {
    set.transition().gotoScene(set.scenes().findScene(sceneName), nullptr);
    settleContent(set, extraTicks);
}

// A lazy scene b under a with is_ho set gives "b <a ho lazy"; a top-level location without a
// parent gives "a - top". The kinds are added in the order of the array, so reordering it changes
// the expected texts.
std::string describeScene(HoScene& scene) {
    std::string text = scene.fullName ? scene.fullName : "?";
    text += scene.parent ? std::string(" <") + scene.parent->fullName : std::string(" -");
    const char* kinds[] = {"is_system", "is_gameplay", "is_zoom_zone", "is_mini_game", "is_ho",
                           "is_iho",    "is_kho",      "is_dia",       "is_plus",      "is_cutscene"};
    for (const char* kind : kinds) {
        ENamedValue* property = scene.properties.findOrCreate(gameNames().findName(kind), false);
        // Adding 3 to the pointer skips the "is_" that each name in the array starts with.
        if (property && property->value.number() != 0)
            text += std::string(" ") + (kind + 3);
    }
    if (scene.isTopLevelLocation)
        text += " top";
    if (scene.lazy)
        text += " lazy";
    return text;
}
