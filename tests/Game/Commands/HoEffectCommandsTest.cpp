/*
 * Checks how script commands create, finish, remove and configure effects on scene elements. A
 * test runs an init block on a fresh stage, then inspects the effect lists directly or steps the
 * stage and takes the words its callbacks recorded. Durations are in seconds and a step is a
 * hundredth of one, so step counts follow from the script. Callbacks run while stepping, so
 * finishing an effect needs further steps before its block shows up.
 */
#include "SceneCommandsFixture.h"
#include "SceneObjects/Effects/Drawn/HoEffectShine.h"
#include "SceneObjects/Effects/HoEffect.h"
#include "SceneObjects/Effects/Rope/HoEffectRope.h"
#include "SceneObjects/Effects/Transform/HoEffectWobble.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using scenecommands::SceneStage;
using scenecommands::init;
using Lines = std::vector<std::string>;

namespace {

float number(SceneStage& stage, const char* name) {
    return stage.variable(name)->number();
}

} // namespace

TEST(HoEffectCommands, aGroupMoveGivesEachMemberItsOwnEffectAndFinishBlock) {
    SceneStage stage;
    // After a group command #effect_id and #effect_element describe the last member's effect, here
    // the plate's. Inside a finish block #effect_element is the member whose effect ended.
    stage.run(init("effect_move $$trio 10 20 0 0.05 { record done #effect_element.name }\nset $id #effect_id\n"
                   "set $on #effect_element"));
    for (const char* name : {"vase", "cup", "plate"})
        EXPECT_EQ(stage.element(name).effects.count(), 1) << name;
    EXPECT_EQ(stage.variable("$on")->asElement(), &stage.element("plate"));
    EXPECT_EQ(number(stage, "$id"), stage.element("plate").effects.at(0)->id);
    // 0.05 seconds is 5 steps. The blocks have not run by then, but do within the next two.
    stage.step(5);
    EXPECT_TRUE(stage.taken().empty());
    stage.step(2);
    EXPECT_EQ(stage.taken(), (Lines{"done vase", "done cup", "done plate"}));
    EXPECT_EQ(stage.element("cup").x.number(), 10);
    // More steps show that a finish block runs once and not again.
    stage.step(10);
    EXPECT_TRUE(stage.taken().empty());
}

TEST(HoEffectCommands, finishAndRemoveFindTheirEffectByIdInTheirOwnSceneOnly) {
    SceneStage stage, other;
    other.run(init("effect_move $lamp 1 1 0 10 { record other }\nset $id #effect_id"));
    stage.run(init("effect_move $lamp 1 1 0 10 { record finished }\nset $finished #effect_id\n"
                   "effect_rotate $box 90 10 { record removed }\nset $removed #effect_id"));
    // The ids must differ between the scenes; with equal ones, effect_finish $other would hit an
    // effect of this scene and the test would prove nothing.
    ASSERT_NE(number(stage, "$finished"), number(other, "$id"));
    stage.variable("$other")->setNumber(number(other, "$id"));
    stage.runAlone(init("effect_finish $finished\neffect_remove $removed\neffect_finish $other\n"
                         "effect_remove $other\neffect_finish nothing"));
    // Removing takes effect without a step and drops the block, so "removed" is never recorded.
    // Finishing ends the 10 second move early and still runs its block.
    EXPECT_EQ(stage.element("box").effects.count(), 0);
    stage.step(2);
    EXPECT_EQ(stage.taken(), Lines{"finished"});
    // The other scene's effect survives both commands, although its id was passed to them.
    EXPECT_EQ(other.element("lamp").effects.count(), 1);
}

TEST(HoEffectCommands, finishOnElementEndsAllOfItsEffects) {
    SceneStage stage;
    stage.run(init("effect_move $lamp 1 1 0 10 { record move }\neffect_rotate $lamp 90 10 { record turn }\n"
                   "effect_rotate $box 90 10 { record box }\neffect_finish_on_element $lamp"));
    // Two steps are far short of the 10 seconds, so the records come from the finish command. They
    // appear in the order the effects were added.
    stage.step(2);
    EXPECT_EQ(stage.taken(), (Lines{"move", "turn"}));
    EXPECT_EQ(stage.element("box").effects.count(), 1);
}

TEST(HoEffectCommands, rotateFindsItsCallbacksWhereTheParserPutsThem) {
    struct Case {
        const char* command;
        Lines lines;
    };
    // The block or function has to be found whether or not the optional numbers before it are
    // given, and also when $lamp.none stands in a number's place. In the last row 0.03 seconds is
    // 3 steps, recorded as two step calls and one done.
    const Case cases[] = {
        {"effect_rotate $lamp 90 0.03 { record done }", {"done"}},
        {"effect_rotate $lamp 90 { record done }", {"done"}},
        {"effect_rotate $lamp $lamp.none 0.03 { record done }", {"done"}},
        {"effect_rotate_to $lamp 90 1 0.03 { record done }", {"done"}},
        {"effect_rotate_to $lamp 90 $lamp.none 0.03 { record done }", {"done"}},
        {"effect_rotate $lamp 90 0.03 &step &done", {"step", "step", "done"}},
    };
    for (const Case& row : cases) {
        SceneStage stage;
        // The functions are defined in each script so that &step and &done have a target; the rows
        // with a block do not use them.
        stage.run("fun step {\n record step\n}\nfun done {\n record done\n}\n" + init(row.command));
        stage.step(10);
        EXPECT_EQ(stage.taken(), row.lines) << row.command;
    }
}

TEST(HoEffectCommands, parameterRulesDecideWhetherAndHowAnEffectIsMade) {
    struct Case {
        const char* command;
        int effects; // on the lamp afterwards
    };
    // The rope rows probe its limits: 0.5 as the first number or 2 as the second gives no effect,
    // while 4.9 or a word that is no number is accepted. The effect_tick row names only $t, yet
    // its effect is expected on the lamp.
    const Case cases[] = {
        {"effect_rope $lamp 0.5 5", 0},    {"effect_rope $lamp 50 2", 0},       {"effect_rope $lamp 50 text", 1},
        {"effect_rope $lamp 50 4.9 0", 1}, {"effect_stretch $lamp $box $cup", 0}, {"effect_explode $lamp", 0},
        {"effect_shine $lamp 1 0", 0},     {"effect_wobble $lamp", 1},           {"effect_tick $t 5 1", 1},
    };
    for (const Case& row : cases) {
        SceneStage stage;
        stage.run(init(row.command));
        EXPECT_EQ(stage.element("lamp").effects.count(), row.effects) << row.command;
    }
}

TEST(HoEffectCommands, wobbleShineAndWobbleOnceJoinDirectlyAndReplaceOrIgnoreTheirLike) {
    SceneStage stage;
    ESceneElement& lamp = stage.element("lamp");
    stage.run(init("effect_wobble $lamp 0\neffect_wobble $lamp 0.5\neffect_wobble $lamp 0.5 3"));
    // Three wobbles sit side by side, and no step was needed for them to join. A 0 or a left out
    // value selects the default, 0.2 for the step size and 7 for the range.
    ASSERT_EQ(lamp.effects.count(), 3);
    auto* defaults = static_cast<HoEffectWobble*>(lamp.effects.at(0));
    EXPECT_FLOAT_EQ(defaults->stepSize, 0.2f);
    EXPECT_FLOAT_EQ(defaults->range, 7);
    EXPECT_FLOAT_EQ(static_cast<HoEffectWobble*>(lamp.effects.at(1))->range, 7);
    EXPECT_FLOAT_EQ(static_cast<HoEffectWobble*>(lamp.effects.at(2))->range, 3);

    ESceneElement& box = stage.element("box");
    stage.runAlone(init("effect_shine $box 1 0.5\neffect_shine $box 0 0.3 0 2\neffect_wobble_once $box\n"
                         "effect_wobble_once $box 1"));
    // Four commands leave two effects: the second shine takes the place of the first, as its speed
    // of 0.3 shows, and the two wobble_once commands leave a single effect.
    ASSERT_EQ(box.effects.count(), 2);
    auto* shine = static_cast<HoEffectShine*>(box.effects.at(0));
    EXPECT_EQ(shine->kind, kEffectShine);
    EXPECT_FALSE(shine->keep);
    EXPECT_FLOAT_EQ(shine->speed, 0.3f);
    EXPECT_FLOAT_EQ(shine->alphaAmplitude, 0.5f) << "a given 0 is 0.5";
    EXPECT_FLOAT_EQ(shine->sizeAmplitude, 0);
    EXPECT_EQ(box.effects.at(1)->kind, kEffectWobbleOnce);
}

TEST(HoEffectCommands, hoverinRunsItsBlockAfterItsSteps) {
    SceneStage stage;
    stage.run(init("effect_hoverin $lamp 0.5 { record lit }\neffect_hoverout_fx $nothing 1"));
    EXPECT_EQ(stage.takeErrors(), Lines{"Error: ERROR: First parameter is not element"});
    // 0.5 seconds is 50 steps of highlighting; the block follows on step 51.
    stage.step(50);
    EXPECT_TRUE(stage.taken().empty());
    stage.step(1);
    EXPECT_EQ(stage.taken(), Lines{"lit"});
    EXPECT_FLOAT_EQ(stage.element("lamp").highlight.number(), 1);
}
