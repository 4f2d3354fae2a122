#include "Commands/SceneCommandsFixture.h"
#include "Match3Scene/Match3BoardFixture.h"
#include "MiniGameFixture.h"

#include "MiniGames/Match3Scene/HoScenesMatch3.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptTask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// An engine loop that walks a list and runs script on the way: each row's script changes that
// list from inside the walk, as an author's would. The walk neither reads freed memory (the
// sanitizer build stops there) nor skips or repeats what it walked; the control does the same
// change from a plain block, outside the walk.

using scenecommands::SceneStage;
using scenecommands::init;

namespace {

// Ten sub-tasks of task t, all on the lamp: the next sub-task moves the list (a growth step).
const char* const kTenSubTasks = "set $l_00 $lamp\nset $l_01 $lamp\nset $l_02 $lamp\nset $l_03 $lamp\n"
                                 "set $l_04 $lamp\nset $l_05 $lamp\nset $l_06 $lamp\nset $l_07 $lamp\n"
                                 "set $l_08 $lamp\nset $l_09 $lamp\nset $n 0";

struct WalkRow {
    const char* name;
    const char* task;  // the block of task t over the ten
    const char* plain; // init statements after the task, outside any walk
    bool endMove;      // the walk is the lamp's end of a drag, not the init pass
};

class ChangesUnderWalks : public testing::TestWithParam<WalkRow> {};

// The room with an input record, which the blocks of a drag's end read.
class DragStage : public SceneStage {
public:
    HoSceneInputRecord* inputRecord() override { return &input; }
    HoSceneInputRecord input;
};

// The walk ran the block once for each of the ten sub-tasks it found, and the box's sub-task is
// there after it.
TEST_P(ChangesUnderWalks, walkEachOnceAndKeepTheChange) {
    const WalkRow& row = GetParam();
    DragStage stage;
    stage.run(init(kTenSubTasks));
    stage.runAlone(std::string("task t $l {\n") + row.task + "\n}\n" + init(row.plain));
    if (row.endMove)
        stage.element("lamp").fireEndMove();
    EXPECT_EQ(stage.variable("$n")->number(), 10);
    HoScriptTask* task = stage.scene->scriptContext()->findOrCreateTask("t");
    ASSERT_EQ(task->subTasks.count(), 11);
    EXPECT_EQ(task->subTasks[10]->element.get(), &stage.element("box"));
    EXPECT_TRUE(stage.takeErrors().empty());
}

const WalkRow kRows[] = {
    // HoScriptBlock::runInit walks the sub-tasks and runs the task's init block for each.
    {"initOfEachSubTask", "init {\n add $n 1\n task_add @t $box\n}", "", false},
    {"initOfEachSubTaskControl", "init {\n add $n 1\n}", "task_add @t $box", false},
    // ESceneElement::fireEndMove walks the sub-tasks and runs on_end_move for the element's.
    {"endMoveOfEachSubTask", "on_end_move {\n add $n 1\n task_add @t $box\n}", "", true},
    {"endMoveOfEachSubTaskControl", "on_end_move {\n add $n 1\n}", "task_add @t $box", true},
};

INSTANTIATE_TEST_SUITE_P(Tasks, ChangesUnderWalks, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<WalkRow>& info) { return std::string(info.param.name); });

// HoScene::unloadResources walks the elements, and an element's unload ends its effects: a shine
// takes its companion element off the list the walk is on. Every element is unloaded once and the
// companions are gone; the control ends the shines from a plain block first.
TEST(ChangesUnderWalks, unloadWhileElementsShine) {
    for (const bool endedFirst : {false, true}) {
        SceneStage stage;
        const int elements = stage.scene->elements().count();
        stage.scene->loadResources();
        stage.run(init("effect_shine $lamp 1 0.5\neffect_shine $box 1 0.5"));
        ASSERT_EQ(stage.scene->elements().count(), elements + 2);
        if (endedFirst) {
            stage.runAlone(init("effect_finish_on_element $lamp\neffect_finish_on_element $box"));
            stage.step(1);
            ASSERT_EQ(stage.scene->elements().count(), elements);
        }
        stage.scene->unloadResources();
        EXPECT_EQ(stage.scene->elements().count(), elements) << endedFirst;
        EXPECT_EQ(stage.element("lamp").effects.count(), 0) << endedFirst;
        EXPECT_FALSE(stage.scene->resourcesLoaded) << endedFirst;
    }
}

// HoScenesMatch3::stepFigure steps a figure's effects, and a change of kind raises onDestroyed on
// the way: a handler that changes the same figure again adds an effect to the list the walk is on,
// each time. The tick still ends, and the changes go on in the next; the control only counts.
TEST(ChangesUnderWalks, match3ChangeOfKindFromOnDestroyed) {
    for (const bool again : {true, false}) {
        MiniGameFixture game;
        game.writeScene("match3_t", "",
                        std::string("init {\n set $n 0\n}\nfun onDestroyed %t %k %x %y %c %r {\n add $n 1\n") +
                            (again ? " call match3_changeFigure 2 0 %c %r\n" : "") + "}\n");
        game.start({"match3_t"});
        HoScenesMatch3& scene = game.sceneAs<HoScenesMatch3>("match3_t");
        Match3Properties board(scene, 3, 3);
        board.addPlainKinds(6);
        board.setFields({0, 1, 2, 3, 4, 5, 1, 2, 3});
        board.publish();
        game.ticks(scene, 1);
        ASSERT_TRUE(scene.built());
        game.base.runInScene(scene, "call match3_changeFigure 2 0 0 0\n");
        game.ticks(scene, 1);
        const float once = scene.findVariable("$n")->value->number();
        game.ticks(scene, 1);
        const float twice = scene.findVariable("$n")->value->number();
        if (again) {
            EXPECT_GE(once, 1);
            EXPECT_LE(once, 64);
            EXPECT_GT(twice, once);
        } else {
            EXPECT_EQ(once, 1);
            EXPECT_EQ(twice, 1);
        }
    }
}

} // namespace
