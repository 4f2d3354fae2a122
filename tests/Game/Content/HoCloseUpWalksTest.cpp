// The open close-ups are walked while their code runs: each tick steps every record (opening,
// closing, the closed event and the pending blocks it runs) and ticks every scene (fades,
// effects). Code run on the way opens, closes or brings close-ups to the front; the walks must
// neither read a moved list nor tick or step one twice or skip one, and a close-up opened on the
// way joins the next walk, as one opened by a click does.
#include "ContentFixture.h"
#include "PointerFixture.h"
#include "support/TestNames.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoTrig.h"
#include "Game/Content/HoContent.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <memory>
#include <string>

namespace {

// A close-up of the 1024 x 768 screen: the backdrop, a knob for the fades and effects, and a
// button at (512, 540) that runs the row's statement when clicked.
const char* const kCloseUpScene = "O BACKGROUND\nW 600\nH 400\nX 1\nK 0 512\nY 1\nK 0 384\n"
                                  "O knob\nW 80\nH 40\nX 1\nK 0 300\nY 1\nK 0 300\n"
                                  "O button\nW 100\nH 40\nX 1\nK 0 512\nY 1\nK 0 540\n";

std::string replaced(std::string text, const std::string& statement) {
    for (size_t at; (at = text.find("{S}")) != std::string::npos;)
        text.replace(at, 3, statement);
    return text;
}

struct Row {
    const char* what;
    char holder;          // whose function "go" starts the row: close-up 'a' (under), 'b' (front) or 'g' the game scene
    const char* go;       // its body; {S} is the statement
    const char* extra;    // more of the holder's script (top-level blocks); {S} is the statement
    const char* statement;
    const char* after;    // the open close-ups, bottom first, once the row has run its course
    const char* clicked;  // the same, when the front close-up's button runs the statement
    int tickedAtOnce;     // ticks of the opened close-up in the tick it opened (-1: none opens)
    bool saves = false;   // played in a set that saves (not "main"), with a profile
    // Rows of close_all_scenes: more of b's script (top-level blocks), and the lines the close-ups'
    // "on close" blocks print (each prints its name first), in order; null: not watched.
    const char* front = "";
    const char* closes = nullptr;
    // The stack overflowed on this row before close_all_scenes was joined: it runs in a child
    // process, so the old fault shows as a failed row, not as a crashed run.
    bool overflowed = false;
};

// Close-ups a (opened first) and b (in front) over the hall, and c to open. Every tick is
// checked: each close-up open at its start and at its end was ticked once, and one that opened
// in it was ticked tickedAtOnce times and not stepped yet.
class CloseUpWalks {
public:
    explicit CloseUpWalks(const Row& row) : row_(row), tickedAtOnce_(row.tickedAtOnce) {
        fixture_.write("game.xml", "<Game><ScreenWidth>1024</ScreenWidth><ScreenHeight>768</ScreenHeight>"
                                   "<WideScreen>0</WideScreen><SafeGameName>CloseUps</SafeGameName></Game>");
        fixture_.writeSet("startup=hall\nscenes.paths.gameplay=scenes/\nscenes.transition.camera_zoom=0\n",
                          {"data/c/scenes/hall/hall", "data/c/scenes/hall/zz_a/zz_a", "data/c/scenes/hall/zz_b/zz_b",
                           "data/c/scenes/hall/zz_c/zz_c"});
        fixture_.write("data/c/scenes/hall/hall.scene", "O BACKGROUND\nW 1024\nH 768\nX 1\nK 0 512\nY 1\nK 0 384\n");
        if (row.holder == 'g')
            fixture_.write("data/game.script", "fun go {\n " + replaced(row.go, row.statement) + "\n}\n");
        for (char name : {'a', 'b', 'c'}) {
            const std::string folder = std::string("data/c/scenes/hall/zz_") + name + "/zz_" + name;
            std::string script = "init {\n set #open_time 0.05\n set #close_time 0.05\n}\n";
            if (name == row.holder)
                script += "fun go {\n " + replaced(row.go, row.statement) + "\n}\n" +
                          replaced(row.extra, row.statement);
            if (row.closes)
                script += std::string("on close {\n print ") + name + " closes\n}\n";
            if (name == 'b')
                script += std::string("action press $button {\n init {\n  enable\n }\n on_click 0 {\n  ") +
                          row.statement + "\n }\n}\n" + row.front;
            fixture_.write(folder + ".scene", kCloseUpScene);
            fixture_.write(folder + ".script", script);
        }
    }

    bool start() {
        buildTrigTables(); // the hit test turns points by the elements' angles
        if (!pointer_.ready())
            return false;
        if (row_.saves)
            fixture_.write("data/content.cfg", "main=c\nchapter=c\n");
        HoEngine& engine = fixture_.startEngine();
        content_ = &fixture_.current();
        if (row_.saves) {
            chapter_ = std::make_unique<HoContent>(&engine, "c", "chapter");
            chapter_->init();
            content_ = chapter_.get();
            content_->transition().gotoScene(content_->scenes().findScene("hall"), nullptr);
            const_cast<EValue*>(content_->profiles().profileName(1))->setText("Ann");
            content_->scriptState().profileIndexCell->setNumber(1);
        }
        settleContent(*content_);
        for (const char* name : {"hall_zz_a", "hall_zz_b"})
            content_->miniScenes().openMiniScene(content_->scenes().findScene(name), nullptr, false);
        for (int i = 0; i < 20; ++i)
            tick();
        KLog::clear();
        fixture_.printed();
        // A scene is ticked once as the set starts.
        HoScene* c = content_->scenes().findScene("hall_zz_c");
        ticksBefore_ = c->tickCounter;
        return open() == "a b" && content_->scenes().activeScene() == content_->scenes().findScene("hall_zz_b");
    }

    // The row's code, run as its holder's function.
    void go() {
        HoScene* holder = row_.holder == 'g' ? content_->scenes().gameScene()
                                             : content_->scenes().findScene(row_.holder == 'a' ? "hall_zz_a" : "hall_zz_b");
        holder->scriptContext()
            ->findOrCreateFunction("go")
            ->call(false, nullptr);
    }

    // The player clicks the front close-up's button.
    void click() {
        tickedAtOnce_ = 1; // opened while input is routed, before the scenes tick
        pointer_.moveTo(512, 540);
        tick();
        tick();
        HoInputState& input = content_->engine()->input;
        input.buttonPressed[0] = input.buttonHeld[0] = true;
        tick();
        input.buttonHeld[0] = false;
    }

    void tick() {
        std::map<HoScene*, int32_t> before;
        for (const auto* list : {&content_->miniScenes().bottom(), &content_->miniScenes().top()})
            for (const auto& record : *list)
                if (record->scene)
                    before[record->scene] = record->scene->tickCounter;
        content_->tick();
        for (const auto* list : {&content_->miniScenes().bottom(), &content_->miniScenes().top()})
            for (const auto& record : *list) {
                HoScene* scene = record->scene;
                if (!scene)
                    continue;
                auto found = before.find(scene);
                if (found != before.end()) {
                    EXPECT_EQ(scene->tickCounter, found->second + 1) << scene->fullName << " ticked once";
                    continue;
                }
                EXPECT_EQ(scene->tickCounter - ticksBefore_, tickedAtOnce_) << scene->fullName << " ticked in its opening tick";
                EXPECT_EQ(record->elapsed, 0) << scene->fullName << " starts opening in the next tick";
            }
    }

    // The lines printed since the start, joined by ", ".
    std::string printed() {
        std::string lines;
        for (const std::string& line : fixture_.printed())
            lines += (lines.empty() ? "" : ", ") + line;
        return lines;
    }

    // The open close-ups, bottom list first, by their last letter.
    std::string open() const {
        std::string names;
        for (const auto* list : {&content_->miniScenes().bottom(), &content_->miniScenes().top()})
            for (const auto& record : *list)
                if (record->scene) {
                    std::string name = record->scene->fullName;
                    names += (names.empty() ? "" : " ") + name.substr(name.size() - 1);
                }
        return names;
    }

private:
    const Row& row_;
    int tickedAtOnce_;
    int32_t ticksBefore_ = 0; // of the close-up to open, before it opens
    ContentFixture fixture_;
    PointerFixture pointer_{1024, 768};
    std::unique_ptr<HoContent> chapter_; // the set of a row that saves
    HoContent* content_ = nullptr;
};

// From the close-up under the front one (a) unless said: a fade's or an effect's end runs in
// its tick, the blocks a closing close-up still holds run from its closed event in the step, a
// save finishes the pending blocks of every open one and ends the closes under way (their
// "on closed" blocks run in the save); the front one's own "on closed" block runs in the script
// pass.
const Row kRows[] = {
    {"a fade's end opens another", 'a', "fadeout_fx $knob 0.05 {\n  {S}\n }", "", "open hall_zz_c", "a b c",
     "a b c", 0},
    {"a fade's end closes another", 'a', "fadeout_fx $knob 0.05 {\n  {S}\n }", "", "close hall_zz_b", "a", "a", -1},
    {"a fade's end brings its own close-up to the front", 'a', "fadeout_fx $knob 0.05 {\n  {S}\n }", "",
     "open hall_zz_a", "b a", "b a", -1},
    {"a fade's end closes them all", 'a', "fadeout_fx $knob 0.05 {\n  {S}\n }", "", "close_all_scenes", "", "", -1},
    {"an effect's end opens another", 'a', "effect_move $knob 10 20 0 0.05 {\n  {S}\n }", "", "open hall_zz_c",
     "a b c", "a b c", 0},
    {"an effect's end closes another", 'a', "effect_move $knob 10 20 0 0.05 {\n  {S}\n }", "", "close hall_zz_b",
     "a", "a", -1},
    {"a pending after block that the closing runs opens another", 'a', "after 5 {\n  {S}\n }\n close hall_zz_a", "",
     "open hall_zz_c", "b c", "a b c", 1},
    {"a pending after block that the closing runs closes another", 'a', "after 5 {\n  {S}\n }\n close hall_zz_a",
     "", "close hall_zz_b", "", "a", -1},
    {"a fade's block that the closed event settles opens another", 'a', "fadeout $knob 100 {\n  {S}\n }\n close hall_zz_a",
     "", "open hall_zz_c", "b c", "a b c", 1},
    {"a fade's block that the closed event settles closes another", 'a',
     "fadeout $knob 100 {\n  {S}\n }\n close hall_zz_a", "", "close hall_zz_b", "", "a", -1},
    {"a pending after block that a save finishes opens another", 'a', "after 5 {\n  {S}\n }\n call &&save_profile",
     "", "open hall_zz_c", "a b c", "a b c", 1, true},
    // The save ends a's close under way: its closed block runs in the save.
    {"a closed block that a save's end of the close runs opens another", 'a', "close hall_zz_a\n call &&save_profile",
     "on closed {\n {S}\n}\n", "open hall_zz_c", "b c", "a b c", 1, true},
    {"a closed block that a save's end of the close runs closes another", 'a', "close hall_zz_a\n call &&save_profile",
     "on closed {\n {S}\n}\n", "close hall_zz_b", "", "a", -1, true},
    {"a closed block that a save's end of the close runs closes them all", 'a',
     "close hall_zz_a\n call &&save_profile", "on closed {\n {S}\n}\n", "close_all_scenes", "", "", -1, true},
    {"the front close-up's closed block opens another", 'b', "close hall_zz_b", "on closed {\n {S}\n}\n",
     "open hall_zz_c", "a c", "a b c", 1},
    {"the front close-up's closed block closes another", 'b', "close hall_zz_b", "on closed {\n {S}\n}\n",
     "close hall_zz_a", "", "b", -1},
};

// close_all_scenes, asked from the game scene (or b closed by a plain close) while a and b are
// open: every close-up open when it began closes once, its "on close" running once, whatever
// those blocks ask; the click on b's button asks the same from b's own code.
const Row kCloseAllRows[] = {
    {"b's on close asks close_all_scenes again", 'g', "{S}", "", "close_all_scenes", "", "", -1, false,
     "on close {\n close_all_scenes\n}\n", "b closes, a closes", true},
    {"b's on close asks close_all_scenes as b closes by a plain close", 'b', "{S}", "", "close hall_zz_b", "", "", -1,
     false, "on close {\n close_all_scenes\n}\n", "b closes, a closes", true},
    {"b's on close asks close_all_scenes once", 'g', "{S}", "", "close_all_scenes", "", "", -1, false,
     "on close {\n add #asks 1\n if #asks == 1 {\n  close_all_scenes\n }\n}\n", "b closes, a closes"},
    {"b's on close raises a", 'g', "{S}", "", "close_all_scenes", "", "", -1, false,
     "on close {\n open hall_zz_a\n}\n", "b closes, a closes"},
    {"control the on close blocks only print", 'g', "{S}", "", "close_all_scenes", "", "", -1, false, "",
     "b closes, a closes"},
    {"control b's on close closes a by name", 'g', "{S}", "", "close_all_scenes", "", "", -1, false,
     "on close {\n close hall_zz_a\n}\n", "b closes, a closes"},
    {"control b's on close opens a third which stays open", 'g', "{S}", "", "close_all_scenes", "c", "c", 0, false,
     "on close {\n open hall_zz_c\n}\n", "b closes, a closes"},
};

// Plays the row from go() or from the click. A row that overflowed the stack runs in a child
// process: its checks decide the child's exit code.
void playRow(const Row& row, bool click) {
    auto play = [&row, click] {
        CloseUpWalks stage(row);
        ASSERT_TRUE(stage.start());
        if (click)
            stage.click();
        else
            stage.go();
        for (int i = 0; i < 100; ++i)
            stage.tick();
        EXPECT_EQ(stage.open(), click ? row.clicked : row.after);
        if (row.closes) {
            EXPECT_EQ(stage.printed(), row.closes);
        }
        if (!click) {
            EXPECT_EQ(KLog::contents().find("rror"), std::string::npos) << KLog::contents();
        }
    };
    if (!row.overflowed) {
        play();
        return;
    }
    GTEST_FLAG_SET(death_test_style, "fast"); // forked, not run again: ctest runs a file by --test_file
    EXPECT_EXIT(
        {
            play();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

class CloseUpWalk : public ::testing::TestWithParam<Row> {};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.what;
}

std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    return testNameOfRow(info.param.what);
}

} // namespace

TEST_P(CloseUpWalk, TheChangeFromInsideTheWalkTakesEffectOnceAndSafely) {
    playRow(GetParam(), false);
}

TEST_P(CloseUpWalk, TheSameStatementFromAClickIsTheControl) {
    playRow(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Rows, CloseUpWalk, ::testing::ValuesIn(kRows), rowName);
INSTANTIATE_TEST_SUITE_P(CloseAll, CloseUpWalk, ::testing::ValuesIn(kCloseAllRows), rowName);
