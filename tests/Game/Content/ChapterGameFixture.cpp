/*
 * Writes a small game of a title set and a chapter set to disk and plays it by running engine
 * frames and injecting pointer events. Scripts report their progress by printing; frames() moves
 * those lines into log_, and framesUntil() looks there for the one a step waits for. start() must
 * succeed before the other calls, since they work on the engine's current set. closeWindow()
 * writes the save that continueGame() then loads into a new engine, so the two belong in that
 * order.
 */
#include "ChapterGameFixture.h"

#include "GameWindowAccess.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Game/Content/HoContent.h"
#include "Platform/System/KSystem.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
#include <memory>

namespace {

const char* const kChapterPlace = "O BACKGROUND\nW 320\nH 240\nX 1\nK 0 160\nY 1\nK 0 120\n"
                                  "O door\nW 40\nH 40\nX 1\nK 0 100\nY 1\nK 0 100\n";
const char* const kChapterPanel = "O BACKGROUND\nW 200\nH 150\nX 1\nK 0 160\nY 1\nK 0 120\n"
                                  "O back\nW 40\nH 20\nX 1\nK 0 160\nY 1\nK 0 180\n";

// The printed text is what framesUntil() compares whole, so "works" must give exactly "works
// entered" for enterChapter() to notice the arrival.
std::string enteredLine(const char* scene) {
    return std::string("on entered {\n print ") + scene + " entered\n}\n";
}

std::string doorClicked(const char* scene) {
    return std::string("action press $door {\n init {\n  enable\n }\n on_click 0 {\n  print ") + scene +
           " clicked\n }\n}\n";
}

} // namespace

ChapterGame::ChapterGame(const ChapterScripts& scripts, bool xml) {
    // Each line maps a set's name to its folder under data: "main" is read from data/m, "chapter"
    // from data/c.
    fixture_.write("data/content.cfg", "main=m\nchapter=c\n");
    fixture_.write("data/game.cfg", std::string("startup=start\nscenes.paths.gameplay=scenes/\n"
                                                "scenes.transition.camera_zoom=0\n") +
                                        (xml ? "serialization.xml=1\n" : ""));
    // closeWindow() calls this function by name; without it nothing would be saved for
    // continueGame() to load.
    fixture_.write("data/game.script", "fun on_cleanup {\n call &&save_profile\n}\n");
    // Continue as the demo's menu does: the chapter is built, the save read into it, then it opens.
    fixture_.write("data/m/scenes.cfg", "data/m/scenes/start/start\n");
    fixture_.write("data/m/scenes/start/start.scene", kChapterPlace);
    // continue sets #continuing before it changes the content, so on content_loaded knows to load
    // the profile. start() goes to the chapter with a plain goto, leaves the variable unset and so
    // loads no save. The final goto waits for profile_loaded, so the chapter opens with the save
    // already read.
    fixture_.write("data/m/scenes/start/start.script",
                   enteredLine("start") + "fun continue {\n set #continuing 1\n change_content chapter\n}\n"
                                          "on content_loaded {\n if #continuing == 1 {\n  call &&load_profile\n }\n}\n"
                                          "on profile_loaded {\n goto\n}\n");
    // A parent stands before its child: works is listed ahead of works/zz_panel.
    fixture_.write("data/c/scenes.cfg", "data/c/common/hud/hud\ndata/c/scenes/works/works\n"
                                        "data/c/scenes/works/zz_panel/zz_panel\ndata/c/scenes/room2/room2\n");
    fixture_.write("data/c/common/hud/hud.scene", "O clock_face\nW 10\nH 10\n");
    fixture_.write("data/c/common/hud/hud.script", "init {\n}\n");
    fixture_.write("data/c/scenes/works/works.scene", kChapterPlace);
    fixture_.write("data/c/scenes/works/works.script", "init {\n}\n" + enteredLine("works") + scripts.works);
    fixture_.write("data/c/scenes/works/zz_panel/zz_panel.scene", kChapterPanel);
    // The test's panel text follows the fixed lines at top level, so it has to consist of whole
    // blocks such as actions or functions.
    fixture_.write("data/c/scenes/works/zz_panel/zz_panel.script",
                   std::string("init {\n set #open_time 0.05\n set #close_time 0.05\n}\n"
                               "on opened {\n print panel opened\n}\n"
                               "action back $back {\n init {\n  enable\n }\n on_click 0 {\n  close\n }\n}\n") +
                       scripts.panel);
    fixture_.write("data/c/scenes/room2/room2.scene", kChapterPlace);
    fixture_.write("data/c/scenes/room2/room2.script", "init {\n}\n" + enteredLine("room2") + doorClicked("room2") +
                                                           scripts.room2);
}

// The game lets go of its window here, before the members are destroyed: pointer_ goes ahead of
// fixture_, so the game outlives the pointer fixture.
ChapterGame::~ChapterGame() {
    GameWindowAccess::give(fixture_.game(), nullptr);
}

bool ChapterGame::start() {
    buildTrigTables();
    // An empty path means that the state folder could not be made, and without it the profile has
    // nowhere to be saved.
    if (!pointer_.ready() || KSystem::makeStateFolder("Company", "ChapterGameTest").empty())
        return false;
    fixture_.startEngine();
    if (framesUntil("start entered", 500) < 0)
        return false;
    fixture_.runInScene(*scene("start"), "goto works chapter");
    if (!enterChapter())
        return false;
    // This comes after enterChapter() because set() is then the chapter; done earlier, it would
    // name the profile in the title's set. The name and the index cell both refer to profile 1.
    const_cast<EValue*>(set().profiles().profileName(1))->setText("Ann");
    set().scriptState().profileIndexCell->setNumber(1);
    return true;
}

// The limit is high because the build takes real time on its thread while the frames here pass
// quickly. The set's name is checked too, since the printed line alone does not tell which set is
// current.
bool ChapterGame::enterChapter() {
    // The content-change thread builds the chapter meanwhile: frames go by until it is there.
    if (framesUntil("works entered", 100000) < 0 || std::string(set().name) != "chapter")
        return false;
    frames(1);
    return set().scenes().activeScene() != nullptr;
}

// Lines are collected after each one-tick frame, which keeps log_ in order and lets framesUntil()
// tell the exact frame a line came in. They are taken out of the fixture, so printed() no longer
// returns them.
void ChapterGame::frames(int count) {
    for (int i = 0; i < count; ++i) {
        fixture_.frame(1);
        for (std::string& line : fixture_.printed())
            log_.push_back(std::move(line));
    }
}

// The log is searched before a frame is run, so a line already there gives 0. With limit 2 there
// are three searches and at most two frames, then -1.
int ChapterGame::framesUntil(const std::string& line, int limit) {
    for (int frame = 0; frame <= limit; ++frame) {
        if (std::find(log_.begin(), log_.end(), line) != log_.end()) {
            // The found line is removed so that a later wait for the same text needs a new print.
            // Just the first match goes; a second copy stays for the next call.
            log_.erase(std::find(log_.begin(), log_.end(), line));
            return frame;
        }
        if (frame < limit)
            frames(1);
    }
    return -1;
}

// The engine is asked each time, as its current set changes from title to chapter; a reference
// kept across that change is out of date.
HoContent& ChapterGame::set() {
    return fixture_.current();
}

HoScene* ChapterGame::scene(const char* name) {
    return set().scenes().findScene(name);
}

// The scene must exist in the current set, because the found pointer is used without a check.
void ChapterGame::call(const char* sceneName, const char* function) {
    scene(sceneName)->scriptContext()->findOrCreateFunction(function)->call(false, nullptr);
}

float ChapterGame::number(const char* variable) {
    return set().scenes().gameScene()->findOrCreateVariable(variable)->value->number();
}

void ChapterGame::click(float x, float y) {
    pointer_.moveTo(x, y);
    frames(2);
    pointer_.injector().press(0);
    pointer_.window().processEvents();
    frames(1);
    // The release reaches the window but no frame follows it here, so the caller has to run frames
    // before it looks for what the click printed.
    pointer_.injector().release(0);
    pointer_.window().processEvents();
}

// The steps follow a real exit: the window is closed first, then on_cleanup saves. Waiting for the
// writer makes sure that the save is finished before continueGame() reads it.
void ChapterGame::closeWindow() {
    GameWindowAccess::giveClosedWindow(fixture_.game());
    set().callGameFunction("on_cleanup");
    set().saveGames().writer().waitIdle();
    GameWindowAccess::give(fixture_.game(), nullptr);
}

bool ChapterGame::continueGame() {
    // Lines of the earlier run are dropped, or an old "start entered" would end the wait below at
    // once.
    log_.clear();
    fixture_.startEngine();
    if (framesUntil("start entered", 500) < 0)
        return false;
    set().reloadProfiles();
    call("start", "continue");
    return enterChapter();
}
