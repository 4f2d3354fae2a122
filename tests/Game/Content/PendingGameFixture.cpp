/*
 * Writes a small game to disk, runs it as a content set and drives it the way a player would. The
 * constructor only writes config, scenes and scripts; start() creates the engine and the set,
 * enters the hall and opens close-ups. The other methods work through that set, so they need a
 * start() that returned true. Clicks and script calls take effect through the set's ticks.
 * continueGame() swaps the set for a new one on the same engine, so references taken from set() or
 * scene() before it are dead afterwards.
 */
#include "PendingGameFixture.h"
#include "GameWindowAccess.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Saves/HoProfileFiles.h"
#include "Platform/System/KSystem.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

namespace {

// 1024 x 768 scenes; the front close-up's button at (512, 540) saves when clicked.
const char* const kPendingHall = "O BACKGROUND\nW 1024\nH 768\nX 1\nK 0 512\nY 1\nK 0 384\n"
                                 "O fan\nW 80\nH 40\nX 1\nK 0 100\nY 1\nK 0 100\n";
// Centred on (512, 384), the 600 x 400 close-up covers x 212 to 812 and y 184 to 584: the button
// lies inside it, the hall's fan at (100, 100) outside.
const char* const kPendingCloseUp = "O BACKGROUND\nW 600\nH 400\nX 1\nK 0 512\nY 1\nK 0 384\n"
                                    "O button\nW 100\nH 40\nX 1\nK 0 512\nY 1\nK 0 540\n";

} // namespace

// The scripts are appended to std::string, so an unused one must be "" and not null.
PendingGame::PendingGame(const PendingScripts& scripts, bool xml, bool lazy) {
    fixture_.write("game.xml", "<Game><ScreenWidth>1024</ScreenWidth><ScreenHeight>768</ScreenHeight>"
                               "<WideScreen>0</WideScreen><SafeGameName>PendingSaves</SafeGameName></Game>");
    fixture_.write("data/content.cfg", "main=c\nchapter=c\n");
    fixture_.write("data/game.cfg", std::string("startup=hall\nscenes.paths.gameplay=scenes/\n"
                                                "scenes.transition.camera_zoom=0\n") +
                                        (xml ? "serialization.xml=1\n" : "") + (lazy ? "lazy_load=1\n" : ""));
    fixture_.write("data/c/scenes.cfg", "data/c/common/hud/hud\ndata/c/scenes/hall/hall\n"
                                        "data/c/scenes/hall/zz_a/zz_a\ndata/c/scenes/hall/zz_b/zz_b\n"
                                        "data/c/scenes/hall/zz_c/zz_c\ndata/c/scenes/garden/garden\n");
    fixture_.write("data/game.script", std::string("fun on_cleanup {\n call &&save_profile\n}\n") + scripts.game);
    fixture_.write("data/c/common/hud/hud.scene", "O clock_face\nW 10\nH 10\n");
    fixture_.write("data/c/common/hud/hud.script", std::string("init {\n}\n") + scripts.hud);
    fixture_.write("data/c/scenes/hall/hall.scene", kPendingHall);
    fixture_.write("data/c/scenes/hall/hall.script", std::string("init {\n}\n") + scripts.hall);
    fixture_.write("data/c/scenes/garden/garden.scene", kPendingHall);
    const std::pair<char, const char*> closeUps[] = {{'a', scripts.a}, {'b', scripts.b}, {'c', scripts.c}};
    for (const auto& [name, script] : closeUps) {
        // For 'a' this gives data/c/scenes/hall/zz_a/zz_a, which must match its line in scenes.cfg
        // above.
        const std::string folder = std::string("data/c/scenes/hall/zz_") + name + "/zz_" + name;
        fixture_.write(folder + ".scene", kPendingCloseUp);
        fixture_.write(folder + ".script", std::string("init {\n set #open_time 0.05\n set #close_time 0.05\n}\n") +
                                               "action press $button {\n init {\n  enable\n }\n on_click 0 {\n"
                                               "  call &&save_profile\n }\n}\n" + script);
    }
}

PendingGame::~PendingGame() {
    // Runs before the members are destroyed, while the game in fixture_ still exists to let go of
    // its window. The set then goes first, being declared last.
    GameWindowAccess::give(fixture_.game(), nullptr);
}

bool PendingGame::start(const char* closeUps) {
    buildTrigTables();
    if (!pointer_.ready() || KSystem::makeStateFolder("Company", "PendingFinishTest").empty())
        return false;
    HoEngine& engine = fixture_.startEngine();
    set_ = std::make_unique<HoContent>(&engine, "c", "chapter");
    set_->init();
    // The name and the index must be in place before the hall is entered, because the arrival
    // already saves to this profile.
    const_cast<EValue*>(set_->profiles().profileName(1))->setText("Ann");
    set_->scriptState().profileIndexCell->setNumber(1);
    set_->transition().gotoScene(scene("hall"), nullptr);
    settleContent(*set_);
    // One letter per close-up: "ab" opens hall_zz_a, then hall_zz_b, which ends up in front.
    for (const char* name = closeUps; *name; ++name)
        set_->miniScenes().openMiniScene(scene((std::string("hall_zz_") + *name).c_str()), nullptr, false);
    tick(20);
    return set_->scenes().activeScene() != nullptr && set_->transitionState == kTransitionNone;
}

HoScene* PendingGame::scene(const char* name) {
    return set_->scenes().findScene(name);
}

void PendingGame::call(const char* sceneName, const char* function) {
    scene(sceneName)->scriptContext()->findOrCreateFunction(function)->call(false, nullptr);
}

float PendingGame::number(const char* variable) {
    return set_->scenes().gameScene()->findOrCreateVariable(variable)->value->number();
}

void PendingGame::tick(int ticks) {
    for (int i = 0; i < ticks; ++i)
        set_->tick();
}

void PendingGame::goTo(const char* sceneName) {
    walkToScene(*set_, sceneName, 1);
}

void PendingGame::click(float x, float y) {
    pointer_.moveTo(x, y);
    tick(2);
    HoInputState& input = set_->engine()->input;
    input.buttonPressed[0] = input.buttonHeld[0] = true;
    tick(1);
    input.buttonHeld[0] = false;
}

void PendingGame::closeWindow() {
    // The window has to be closed before the script runs, so that on_cleanup meets the game in
    // that state.
    GameWindowAccess::giveClosedWindow(fixture_.game());
    set_->callGameFunction("on_cleanup");
}

bool PendingGame::continueGame() {
    // The save may still be on its way to disk; reading before the writer is idle could find an
    // old file or none.
    set_->saveGames().writer().waitIdle();
    // Destroys the old set first: assigning alone would build the new one while the old still
    // lived.
    set_.reset();
    set_ = std::make_unique<HoContent>(fixture_.game().engine.get(), "c", "chapter");
    set_->init();
    const_cast<EValue*>(set_->profiles().profileName(1))->setText("Ann");
    set_->scriptState().profileIndexCell->setNumber(1);
    // The path comes from the profile's name and the set's name, so both must equal those the
    // first set saved under.
    const HoProfileFiles files = set_->profiles().profileFiles();
    return set_->loadProfileFile(files.savePath(set_->profiles().profileName(1), set_->name));
}
