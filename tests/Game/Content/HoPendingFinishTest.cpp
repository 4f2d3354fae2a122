// Finishing what waits (a save in either form, a closing close-up, a place the player leaves,
// execute_immediately) runs what is pending and everything it schedules, a block's own next
// round included, until nothing is left: a sequence that ends is finished. Only a clock is cut:
// a block still scheduling itself after HoScriptFinish::kMaxRounds rounds keeps its next round
// pending with its own time, and one plain line says so. The hud at a departure goes on ticking:
// its leave runs what was pending once.
#include "ContentFixture.h"
#include "GameWindowAccess.h"
#include "PointerFixture.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/Saves/HoProfileFiles.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KSystem.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptFinish.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace {

// 1024 x 768 scenes; the front close-up's button at (512, 540) saves when clicked.
const char* const kPendingHall = "O BACKGROUND\nW 1024\nH 768\nX 1\nK 0 512\nY 1\nK 0 384\n"
                                 "O fan\nW 80\nH 40\nX 1\nK 0 100\nY 1\nK 0 100\n";
const char* const kPendingCloseUp = "O BACKGROUND\nW 600\nH 400\nX 1\nK 0 512\nY 1\nK 0 384\n"
                                    "O button\nW 100\nH 40\nX 1\nK 0 512\nY 1\nK 0 540\n";

struct PendingScripts {
    const char* hud = "";
    const char* hall = "";
    const char* a = ""; // close-up a, opened first
    const char* b = ""; // close-up b, in front of a
    const char* c = ""; // close-up c, in front of b when the row opens three
};

// A saving set "chapter" with the profile Ann: the hud, the hall with close-ups a, b and c, and
// the garden to go to.
class PendingGame {
public:
    PendingGame(const PendingScripts& scripts, bool xml, bool lazy = false) {
        fixture_.write("game.xml", "<Game><ScreenWidth>1024</ScreenWidth><ScreenHeight>768</ScreenHeight>"
                                   "<WideScreen>0</WideScreen><SafeGameName>PendingSaves</SafeGameName></Game>");
        fixture_.write("data/content.cfg", "main=c\nchapter=c\n");
        fixture_.write("data/game.cfg", std::string("startup=hall\nscenes.paths.gameplay=scenes/\n"
                                                    "scenes.transition.camera_zoom=0\n") +
                                            (xml ? "serialization.xml=1\n" : "") + (lazy ? "lazy_load=1\n" : ""));
        fixture_.write("data/c/scenes.cfg", "data/c/common/hud/hud\ndata/c/scenes/hall/hall\n"
                                            "data/c/scenes/hall/zz_a/zz_a\ndata/c/scenes/hall/zz_b/zz_b\n"
                                            "data/c/scenes/hall/zz_c/zz_c\ndata/c/scenes/garden/garden\n");
        fixture_.write("data/game.script", "fun on_cleanup {\n call &&save_profile\n}\n");
        fixture_.write("data/c/common/hud/hud.scene", "O clock_face\nW 10\nH 10\n");
        fixture_.write("data/c/common/hud/hud.script", std::string("init {\n}\n") + scripts.hud);
        fixture_.write("data/c/scenes/hall/hall.scene", kPendingHall);
        fixture_.write("data/c/scenes/hall/hall.script", std::string("init {\n}\n") + scripts.hall);
        fixture_.write("data/c/scenes/garden/garden.scene", kPendingHall);
        const std::pair<char, const char*> closeUps[] = {{'a', scripts.a}, {'b', scripts.b}, {'c', scripts.c}};
        for (const auto& [name, script] : closeUps) {
            const std::string folder = std::string("data/c/scenes/hall/zz_") + name + "/zz_" + name;
            fixture_.write(folder + ".scene", kPendingCloseUp);
            fixture_.write(folder + ".script", std::string("init {\n set #open_time 0.05\n set #close_time 0.05\n}\n") +
                                                   "action press $button {\n init {\n  enable\n }\n on_click 0 {\n"
                                                   "  call &&save_profile\n }\n}\n" + script);
        }
    }

    ~PendingGame() { GameWindowAccess::give(fixture_.game(), nullptr); }

    // The set arrives in the hall with Ann's profile (the arrival saves) and opens the close-ups
    // named, in order.
    bool start(const char* closeUps) {
        buildTrigTables();
        if (!pointer_.ready() || KSystem::makeStateFolder("Company", "PendingFinishTest").empty())
            return false;
        HoEngine& engine = fixture_.startEngine();
        set_ = std::make_unique<HoContent>(&engine, "c", "chapter");
        set_->init();
        const_cast<EValue*>(set_->profiles().profileName(1))->setText("Ann");
        set_->scriptState().profileIndexCell->setNumber(1);
        set_->transition().gotoScene(scene("hall"), nullptr);
        settleContent(*set_);
        for (const char* name = closeUps; *name; ++name)
            set_->miniScenes().openMiniScene(scene((std::string("hall_zz_") + *name).c_str()), nullptr, false);
        tick(20);
        return set_->scenes().activeScene() != nullptr && set_->transitionState == kTransitionNone;
    }

    HoScene* scene(const char* name) { return set_->scenes().findScene(name); }
    HoContent& set() { return *set_; }
    void call(const char* sceneName, const char* function) {
        scene(sceneName)->scriptContext()->findOrCreateFunction(function)->call(false, nullptr);
    }
    float number(const char* variable) {
        return set_->scenes().gameScene()->findOrCreateVariable(variable)->value->number();
    }
    void tick(int ticks) {
        for (int i = 0; i < ticks; ++i)
            set_->tick();
    }
    // The player clicks the front close-up's button.
    void clickButton() {
        pointer_.moveTo(512, 540);
        tick(2);
        HoInputState& input = set_->engine()->input;
        input.buttonPressed[0] = input.buttonHeld[0] = true;
        tick(1);
        input.buttonHeld[0] = false;
    }
    // The player closes the window: the engine calls on_cleanup.
    void closeWindow() {
        auto window = std::make_unique<KWindow>();
        window->setQuit(true);
        GameWindowAccess::give(fixture_.game(), std::move(window));
        set_->callGameFunction("on_cleanup");
    }
    std::vector<std::string> printed() { return fixture_.printed(); }
    // The player launches the game again and continues: a new set reads Ann's save.
    bool continueGame() {
        set_->saveGames().writer().waitIdle();
        set_.reset();
        set_ = std::make_unique<HoContent>(fixture_.game().engine.get(), "c", "chapter");
        set_->init();
        const_cast<EValue*>(set_->profiles().profileName(1))->setText("Ann");
        set_->scriptState().profileIndexCell->setNumber(1);
        const HoProfileFiles files = set_->profiles().profileFiles();
        return set_->loadProfileFile(files.savePath(set_->profiles().profileName(1), set_->name));
    }

private:
    ContentFixture fixture_;
    PointerFixture pointer_{1024, 768};
    std::unique_ptr<HoContent> set_;
};

// Rounds of a loop: one that stops itself after 50 (a sequence that ends), a clock that would
// go on to 1000, past the bound, and a block that does not schedule itself.
enum class Loop { Ends, Clock, Once };
constexpr int kClockRounds = HoScriptFinish::kMaxRounds;

// A loop of rounds 100 s apart (none comes due in the test's own ticks); {V} is its counter.
std::string clockLoop(const char* function, const char* start, const char* counter, Loop loop) {
    std::string text = std::string("fun ") + function + " {\n " + start + " {\n  add " + counter + " 1\n";
    if (loop != Loop::Once)
        text += std::string("  if ") + counter + (loop == Loop::Ends ? " < 50" : " < 1000") + " {\n   call " + function +
                "\n  }\n";
    return text + " }\n}\n";
}

// The rounds a finish runs of the loop, and whether one is left pending.
int roundsRun(Loop loop) {
    return loop == Loop::Ends ? 50 : loop == Loop::Clock ? kClockRounds : 1;
}

// The lines that tell a clock cut at the bound.
int cutLines(const std::string& log) {
    int told = 0;
    for (size_t at = 0; (at = log.find("rounds at once; its next round keeps its time", at)) != std::string::npos; ++at)
        ++told;
    return told;
}

enum class Ask { Arrival, Call, Click };

struct HangRow {
    const char* what;
    PendingScripts (*scripts)(Loop loop);
    Ask ask;
    const char* closeUps;
    const char* counter;
    const char* waiting; // the scene that keeps the next round
    // The way there leaves a place first: the hud's leave runs its pending round once (the hud
    // goes on ticking), then the arrival saves.
    bool leaves = false;
};

const HangRow kHangRows[] = {
    {"a hud clock on arrival",
     [](Loop loop) {
         static std::string hud;
         hud = clockLoop("clock", "after_fx 100", "##clock", loop) + "init {\n call clock\n}\n";
         return PendingScripts{hud.c_str()};
     },
     Ask::Arrival, "", "##clock", "hud", true},
    {"a room's after loop then a save",
     [](Loop loop) {
         static std::string hall;
         hall = clockLoop("tick_loop", "after 100", "##ticks", loop) + "fun go {\n call tick_loop\n call &&save_profile\n}\n";
         return PendingScripts{"", hall.c_str()};
     },
     Ask::Call, "", "##ticks", "hall"},
    {"an animate_fx chain then a save",
     [](Loop loop) {
         static std::string hall;
         hall = clockLoop("spin", "animate_fx $fan 0 100 1", "##spins", loop) + "fun go {\n call spin\n call &&save_profile\n}\n";
         return PendingScripts{"", hall.c_str()};
     },
     Ask::Call, "", "##spins", "hall"},
    {"a close-up's loop under the close-up whose click saves",
     [](Loop loop) {
         static std::string a;
         a = clockLoop("clock", "after_fx 100", "##clock", loop) + "fun go {\n call clock\n}\n";
         return PendingScripts{"", "", a.c_str()};
     },
     Ask::Click, "ab", "##clock", "hall_zz_a"},
};

struct HangCase {
    const HangRow* row;
    Loop loop;
    bool xml;
};

class PendingSave : public ::testing::TestWithParam<HangCase> {};

// The save ends and is made, in either form: a sequence that ends ran to its end, a clock ran
// up to the bound (told once) and its next round stays pending with its whole delay.
TEST_P(PendingSave, RunsTheLoopToItsEndOrTheBound) {
    const HangCase& param = GetParam();
    const HangRow& row = *param.row;
    PendingGame game(row.scripts(param.loop), param.xml);
    ASSERT_TRUE(game.start(row.closeUps));
    const int before = game.set().saveGames().profileSaveCount();
    const float counted = game.number(row.counter);
    KLog::clear();
    if (row.ask == Ask::Arrival) {
        game.set().transition().gotoScene(game.scene("garden"), nullptr);
        settleContent(game.set());
    } else if (row.ask == Ask::Click) {
        game.call("hall_zz_a", "go");
        game.clickButton();
    } else {
        game.call("hall", "go");
    }
    EXPECT_EQ(game.set().saveGames().profileSaveCount(), before + 1) << "the save ended and was made";
    // The hud's leave ran one round; a clock's save then runs the bound again.
    const int leaveRounds = row.leaves && param.loop == Loop::Clock ? 1 : 0;
    EXPECT_EQ(game.number(row.counter) - counted, leaveRounds + roundsRun(param.loop)) << "rounds run";
    const std::string log = KLog::contents();
    EXPECT_EQ(cutLines(log), param.loop == Loop::Clock ? 1 : 0) << log;
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    HoScene* waiting = game.scene(row.waiting);
    bool pending = waiting->scriptContext()->delayedCount() > 0;
    for (ESceneElement* element : heldPointers(waiting->elements()))
        pending = pending || (element && element->completionClosure);
    EXPECT_EQ(pending, param.loop == Loop::Clock);
    if (waiting->scriptContext()->delayedCount() == 1 && row.ask != Ask::Arrival) {
        EXPECT_GE(waiting->scriptContext()->delayedClosures()[0]->delay, 10000 - 5) << "its own time";
    }
    // The game goes on.
    game.tick(5);
    EXPECT_EQ(game.set().transitionState, kTransitionNone);
}

std::vector<HangCase> hangCases() {
    std::vector<HangCase> cases;
    for (const HangRow& row : kHangRows)
        for (Loop loop : {Loop::Ends, Loop::Clock, Loop::Once})
            for (bool xml : {false, true})
                cases.push_back({&row, loop, xml});
    return cases;
}

std::string caseName(const char* what, const char* suffix) {
    std::string name;
    for (const char* c = what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name + suffix;
}

INSTANTIATE_TEST_SUITE_P(Rows, PendingSave, ::testing::ValuesIn(hangCases()), [](const auto& info) {
    const char* loop = info.param.loop == Loop::Ends ? "_ends" : info.param.loop == Loop::Clock ? "_clock" : "_control_once";
    return caseName(info.param.row->what, loop) + (info.param.xml ? "_xml" : "_binary");
});

// execute_immediately runs what its block scheduled and everything that schedules, up to the
// bound for a clock, and counts down no block pending from before.
struct ImmediateRow {
    const char* what;
    const char* go;
    float links;      // after the command
    float olderLater; // ##older three ticks later
};

const ImmediateRow kImmediateRows[] = {
    {"an older after block keeps its time",
     "fun go {\n after 0.03 {\n  add ##older 1\n }\n execute_immediately {\n  after 0.01 {\n   after 0.01 {\n"
     "    after 0.01 {\n     add ##links 1\n    }\n   }\n  }\n }\n}\n",
     1, 1},
    {"control: the after block made after the command",
     "fun go {\n execute_immediately {\n  after 0.01 {\n   after 0.01 {\n    after 0.01 {\n     add ##links 1\n"
     "    }\n   }\n  }\n }\n after 0.03 {\n  add ##older 1\n }\n}\n",
     1, 1},
    {"a block that schedules itself runs to its end",
     "fun chain {\n after 0.01 {\n  add ##links 1\n  if ##links < 50 {\n   call chain\n  }\n }\n}\n"
     "fun go {\n execute_immediately {\n  call chain\n }\n}\n",
     50, 0},
    {"a clock runs up to the bound",
     "fun chain {\n after 0.01 {\n  add ##links 1\n  if ##links < 1000 {\n   call chain\n  }\n }\n}\n"
     "fun go {\n execute_immediately {\n  call chain\n }\n}\n",
     kClockRounds, 0},
    {"control: a block that does not reschedule itself",
     "fun chain {\n after 0.01 {\n  add ##links 1\n }\n}\nfun go {\n execute_immediately {\n  call chain\n }\n}\n", 1, 0},
};

class ExecuteImmediately : public ::testing::TestWithParam<ImmediateRow> {};

TEST_P(ExecuteImmediately, RunsWhatItsBlockScheduledOnly) {
    PendingScripts scripts;
    scripts.hall = GetParam().go;
    PendingGame game(scripts, false);
    ASSERT_TRUE(game.start(""));
    KLog::clear();
    game.call("hall", "go");
    EXPECT_EQ(game.number("##links"), GetParam().links);
    EXPECT_EQ(cutLines(KLog::contents()), GetParam().links == kClockRounds ? 1 : 0) << KLog::contents();
    EXPECT_EQ(game.number("##older"), 0) << "no older block runs inside the command";
    game.tick(3);
    EXPECT_EQ(game.number("##older"), GetParam().olderLater) << "an older block runs in its own time";
}

INSTANTIATE_TEST_SUITE_P(Rows, ExecuteImmediately, ::testing::ValuesIn(kImmediateRows),
                         [](const auto& info) { return caseName(info.param.what, ""); });

// A close-up closed, or a room left, while a loop runs in it: its closing or leave runs the loop
// to its end, or a clock up to the bound; the clock's next round stays there.
TEST(PendingClose, AClosingCloseUpOrALeftRoomRunsItsLoopToTheEnd) {
    for (bool leave : {false, true}) {
        for (Loop loop : {Loop::Ends, Loop::Clock, Loop::Once}) {
            SCOPED_TRACE(std::string(leave ? "a room left" : "a close-up closed") +
                         (loop == Loop::Ends ? ", a loop that ends" : loop == Loop::Clock ? ", a clock" : ", control: once"));
            static std::string script;
            script = clockLoop("clock", "after_fx 100", "##clock", loop) +
                     (leave ? "fun go {\n call clock\n goto garden\n}\n" : "fun go {\n call clock\n close hall_zz_a\n}\n");
            PendingScripts scripts;
            (leave ? scripts.hall : scripts.a) = script.c_str();
            PendingGame game(scripts, false);
            ASSERT_TRUE(game.start(leave ? "" : "a"));
            KLog::clear();
            game.call(leave ? "hall" : "hall_zz_a", "go");
            game.tick(20);
            settleContent(game.set());
            // A clock in a room left is finished twice: by the leave, then by the arrival's save,
            // which the room still decides while it is the active scene.
            const int finishes = leave && loop == Loop::Clock ? 2 : 1;
            EXPECT_EQ(game.number("##clock"), roundsRun(loop) * finishes);
            EXPECT_EQ(cutLines(KLog::contents()), loop == Loop::Clock ? finishes : 0) << KLog::contents();
            EXPECT_EQ(KLog::contents().find("rror"), std::string::npos) << KLog::contents();
            EXPECT_EQ(game.scene(leave ? "hall" : "hall_zz_a")->scriptContext()->delayedCount(), loop == Loop::Clock ? 1 : 0);
        }
    }
}

// The window closed 50 ms into a fade-out whose leaving scene's "on leave" saves: the save the
// window's close asked for is the one made; the leave's own is told and refused.
TEST(PendingClose, ASaveInsideTheSaveOfAFadeOutStartsNoOther) {
    for (bool leaveSaves : {true, false}) {
        SCOPED_TRACE(leaveSaves ? "on leave saves" : "control: on leave prints");
        PendingScripts scripts;
        scripts.hall = leaveSaves ? "on leave {\n call &&save_profile\n}\n" : "on leave {\n print left\n}\n";
        PendingGame game(scripts, false);
        ASSERT_TRUE(game.start(""));
        const int before = game.set().saveGames().profileSaveCount();
        KLog::clear();
        game.set().transition().gotoScene(game.scene("garden"), nullptr);
        game.tick(5);
        ASSERT_EQ(game.set().transitionState, kTransitionFadeOut);
        game.closeWindow();
        EXPECT_EQ(game.set().saveGames().profileSaveCount(), before + 1);
        const std::string log = KLog::contents();
        EXPECT_EQ(log.find("Call depth"), std::string::npos) << log;
        size_t told = 0;
        for (size_t at = 0; (at = log.find("a save was asked while one is being made", at)) != std::string::npos; ++at)
            ++told;
        EXPECT_EQ(told, leaveSaves ? 1u : 0u);
    }
}

// A save's walk over the open close-ups' pending blocks (a, b and c open, c in front; the hud
// holds one too): each close-up open when a pass began is reached once, in list order, whatever
// the block run opens, closes or brings to the front; the hud's comes after them.
struct WalkRow {
    const char* what;
    const char* opened; // the close-ups open before
    const char* aBlock; // a's block, after it prints "a"
    const char* printed;
    const char* open; // the close-ups open afterwards
};

const WalkRow kWalkRows[] = {
    {"a block brings its own close-up to the front", "abc", "open hall_zz_a", "a b hud", "b c a"},
    {"a block closes the next close-up", "abc", "close hall_zz_b", "a b hud", "a c"},
    // execute_immediately takes from the list the save's finish is walking, which then reads it
    // again and still finds what the block scheduled after.
    {"a block runs execute_immediately", "abc",
     "execute_immediately {\n   after 1 {\n    print now\n   }\n  }\n  after 50 {\n   print later\n  }", "a now later b hud",
     "a b c"},
    {"a block opens another close-up", "ab", "open hall_zz_c", "b a hud", "a b c"}, // b decides: first
    {"control: a block that prints only", "abc", "print done", "a done b hud", "a b c"},
};

class SaveWalk : public ::testing::TestWithParam<WalkRow> {};

TEST_P(SaveWalk, EachOpenCloseUpsBlocksRunOnceInOrder) {
    static std::string a;
    a = std::string("fun go {\n after 100 {\n  print a\n  ") + GetParam().aBlock + "\n }\n}\n";
    PendingScripts scripts;
    scripts.a = a.c_str();
    scripts.b = "fun go {\n after 100 {\n  print b\n }\n}\n";
    scripts.hall = "fun save {\n call &&save_profile\n}\n";
    scripts.hud = "fun go {\n after_fx 100 {\n  print hud\n }\n}\n";
    PendingGame game(scripts, false);
    ASSERT_TRUE(game.start(GetParam().opened));
    for (const char* scene : {"hall_zz_a", "hall_zz_b", "hud"})
        game.call(scene, "go");
    game.printed();
    game.call("hall", "save");
    std::string printed;
    for (const std::string& line : game.printed())
        printed += (printed.empty() ? "" : " ") + line;
    EXPECT_EQ(printed, GetParam().printed);
    game.tick(30);
    std::string open;
    for (const auto* list : {&game.set().miniScenes().bottom(), &game.set().miniScenes().top()})
        for (const auto& record : *list)
            if (record->scene)
                open += (open.empty() ? "" : " ") + std::string(1, record->scene->fullName[std::strlen(record->scene->fullName) - 1]);
    EXPECT_EQ(open, GetParam().open);
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveWalk, ::testing::ValuesIn(kWalkRows),
                         [](const auto& info) { return caseName(info.param.what, ""); });

// A lever's door opens in three steps, written as a function that calls itself or as nested
// blocks; each way of finishing what waits, in either save form, finishes the steps: the door is
// open (after a relaunch and Continue where the finish is a save).
enum class DoorFinish { WindowClose, Close, Departure, Immediately };

struct DoorRow {
    const char* what;
    DoorFinish finish;
    bool xml;
    bool selfCalling;
};

const DoorRow kDoorRows[] = {
    {"a binary save then Continue", DoorFinish::WindowClose, false, true},
    {"control: a binary save of nested blocks", DoorFinish::WindowClose, false, false},
    {"an XML save then Continue", DoorFinish::WindowClose, true, true},
    {"an XML save of nested blocks", DoorFinish::WindowClose, true, false},
    {"its close-up closes", DoorFinish::Close, false, true},
    {"control: its close-up closes, nested blocks", DoorFinish::Close, false, false},
    {"the room is left", DoorFinish::Departure, false, true},
    {"control: the room is left, nested blocks", DoorFinish::Departure, false, false},
    {"execute_immediately", DoorFinish::Immediately, false, true},
    {"control: execute_immediately, nested blocks", DoorFinish::Immediately, false, false},
};

std::string doorSteps(const char* timer, bool selfCalling) {
    const std::string t = timer;
    if (selfCalling)
        return "fun door_steps {\n " + t + " {\n  add ##step 1\n  if ##step < 3 {\n   call door_steps\n  } else {\n"
               "   set ##door_open 1\n  }\n }\n}\n";
    return "fun door_steps {\n " + t + " {\n  add ##step 1\n  " + t + " {\n   add ##step 1\n   " + t +
           " {\n    add ##step 1\n    set ##door_open 1\n   }\n  }\n }\n}\n";
}

class DoorSteps : public ::testing::TestWithParam<DoorRow> {};

TEST_P(DoorSteps, TheSequenceRunsToItsEnd) {
    const DoorRow& row = GetParam();
    static std::string script;
    PendingScripts scripts;
    switch (row.finish) {
    case DoorFinish::WindowClose:
        script = doorSteps("after 0.5", row.selfCalling) + "fun go {\n set ##step 0\n call door_steps\n}\n";
        scripts.hall = script.c_str();
        break;
    case DoorFinish::Close:
        script = doorSteps("after_fx 0.5", row.selfCalling) +
                 "fun go {\n set ##step 0\n call door_steps\n after_fx 0.1 {\n  close hall_zz_a\n }\n}\n";
        scripts.a = script.c_str();
        break;
    case DoorFinish::Departure:
        script = doorSteps("after_fx 2", row.selfCalling) +
                 "fun go {\n set ##step 0\n call door_steps\n after_fx 0.1 {\n  goto garden\n }\n}\n";
        scripts.hall = script.c_str();
        break;
    case DoorFinish::Immediately:
        script = doorSteps("after 0.5", row.selfCalling) +
                 "fun go {\n set ##step 0\n execute_immediately {\n  call door_steps\n }\n}\n";
        scripts.hall = script.c_str();
        break;
    }
    PendingGame game(scripts, row.xml);
    ASSERT_TRUE(game.start(row.finish == DoorFinish::Close ? "a" : ""));
    KLog::clear();
    game.call(row.finish == DoorFinish::Close ? "hall_zz_a" : "hall", "go");
    if (row.finish == DoorFinish::WindowClose) {
        game.tick(10);
        game.closeWindow();
        ASSERT_TRUE(game.continueGame());
    } else if (row.finish == DoorFinish::Close) {
        game.tick(300);
    } else if (row.finish == DoorFinish::Departure) {
        game.tick(20);
        settleContent(game.set());
        game.tick(800);
    }
    EXPECT_EQ(game.number("##step"), 3);
    EXPECT_EQ(game.number("##door_open"), 1);
    EXPECT_EQ(cutLines(KLog::contents()), 0) << KLog::contents();
}

INSTANTIATE_TEST_SUITE_P(Rows, DoorSteps, ::testing::ValuesIn(kDoorRows),
                         [](const auto& info) { return caseName(info.param.what, ""); });

// A task completes (##progress 7) in a lazily loading set while a sparkle (after_fx, not
// blocking) waits: the deferred save at the next quiet tick finishes the sparkle first. What the
// sparkle's block does may make the game not quiet; the save is then made later, never dropped,
// and a save the block forces is made: after a relaunch and Continue the progress is there.
struct RefusedRow {
    const char* what;
    const char* sparkle; // the sparkle's block
    float progress;      // after Continue
};

const char* const kBlink = "fun blink {\n after 0.2 {\n  add ##blinks 1\n  if ##blinks < 4 {\n   call blink\n  }\n }\n}\n";

const RefusedRow kRefusedRows[] = {
    {"a blink of four blocking rounds", "  call blink\n", 7},
    {"save_profile then a blink", "  set ##progress 8\n  call &&save_profile\n  call blink\n", 8},
    {"a close-up opened", "  open hall_zz_a\n", 7},
    {"save_profile then a close-up opened", "  set ##progress 8\n  call &&save_profile\n  open hall_zz_a\n", 8},
    {"control: a sparkle that prints", "  print sparkle\n", 7},
};

class RefusedSave : public ::testing::TestWithParam<RefusedRow> {};

TEST_P(RefusedSave, IsMadeLaterNeverDropped) {
    static std::string hall;
    hall = std::string("task light $fan {\n on_click 0 { }\n}\ninit {\n enable @light\n}\n") + kBlink +
           "fun go {\n after_fx 2 {\n" + GetParam().sparkle + " }\n set ##progress 7\n complete @light\n}\n";
    PendingScripts scripts;
    scripts.hall = hall.c_str();
    PendingGame game(scripts, false, true);
    ASSERT_TRUE(game.start(""));
    game.call("hall", "go");
    game.tick(300);
    ASSERT_TRUE(game.continueGame());
    EXPECT_EQ(game.number("##progress"), GetParam().progress);
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedSave, ::testing::ValuesIn(kRefusedRows),
                         [](const auto& info) { return caseName(info.param.what, ""); });

} // namespace
