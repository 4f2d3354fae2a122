/*
 * Checks the script commands that fade, place, show, parent and animate scene elements, and those
 * for text fields. Each test writes a short script, runs it on a stage and compares element
 * fields, the activity counter, recorded words and error reports. Some results are there as soon
 * as the script has run, while others need steps of a hundredth of a second, so the point at which
 * a value is read matters. Taking records or errors empties them, which lets later checks start
 * clean.
 */
#include "Core/Base/Names/HoNames.h"
#include "SceneCommandsFixture.h"
#include "SceneObjects/Animation/ESceneElementProperty.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/ETextInput.h"
#include "SceneObjects/Scene/ESceneGroup.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using scenecommands::SceneStage;
using scenecommands::init;
using Lines = std::vector<std::string>;

namespace {

// Finds the element's place in the scene's update list by address, or gives -1 when it is not
// there. The parent test uses it to compare the order of two elements.
int updatePosition(SceneStage& stage, const char* name) {
    const auto& list = stage.scene->updateList();
    for (int i = 0; i < list.count(); ++i)
        if (list[i] == &stage.element(name))
            return i;
    return -1;
}

} // namespace

TEST(HoElementCommands, fadeoutHidesAfterItsTicksThenRunsItsBlockOnce) {
    SceneStage stage;
    stage.run(init("fadeout $lamp 0.5 { record faded }"));
    EXPECT_EQ(stage.state.activityCounter, 1);
    // 0.5 seconds is 50 steps, so the lamp must still be visible after 49. Hiding and the block
    // both belong to step 50.
    stage.step(49);
    EXPECT_TRUE(stage.element("lamp").visible);
    EXPECT_TRUE(stage.taken().empty());
    stage.step(1);
    EXPECT_FALSE(stage.element("lamp").visible);
    EXPECT_EQ(stage.taken(), (Lines{"faded"}));
    stage.step(20);
    EXPECT_TRUE(stage.taken().empty());
}

TEST(HoElementCommands, fadesAndTogglesOfGroupsCountActivityPerMemberUnlessFx) {
    // The words in atOnce are recorded while the script runs, those in afterwards during the 20
    // steps that follow.
    struct Case {
        const char* script;
        int activity;
        Lines atOnce;
        Lines afterwards;
    };
    // A fade counts one activity per member, so the trio gives 3, while invert counts 1 for the
    // whole command, even for a missing element. The _fx forms count nothing. A fade of a missing
    // element runs its block at once so the script is not left waiting, but invert drops the
    // block.
    const Case cases[] = {
        {"fadein $$trio 0.1 { record m }", 3, {}, {"m", "m", "m"}},
        {"fadein_fx $$trio 0.1 { record m }", 0, {}, {"m", "m", "m"}},
        {"fadeout $lamp 0 { record m }", 1, {"m"}, {}},
        {"fadein $nothing 1 { record m }", 0, {"m"}, {}},
        {"fadeout_fx $nothing 1 { record m }", 0, {"m"}, {}},
        {"invert $$trio 0.1 { record m }", 1, {}, {"m", "m", "m"}},
        {"invert $nothing 0.1 { record m }", 1, {}, {}},
        {"invert_fx $$trio 0.1", 0, {}, {}},
    };
    for (const Case& c : cases) {
        // A fresh stage per row starts the activity counter at 0 again.
        SceneStage stage;
        stage.run(init(c.script));
        EXPECT_EQ(stage.state.activityCounter, c.activity) << c.script;
        EXPECT_EQ(stage.taken(), c.atOnce) << c.script;
        stage.step(20);
        EXPECT_EQ(stage.taken(), c.afterwards) << c.script;
    }

    SceneStage stage;
    // With one member hidden beforehand, the result shows that invert flips each member by its own
    // state. A duration of 0 needs no step.
    stage.element("cup").visible = false;
    stage.run(init("invert $$trio 0"));
    EXPECT_FALSE(stage.element("vase").visible);
    EXPECT_TRUE(stage.element("cup").visible);
    EXPECT_FALSE(stage.element("plate").visible);
}

TEST(HoElementCommands, placementColourAndVisibilityFields) {
    SceneStage stage;
    ESceneElement& lamp = stage.element("lamp");
    // A value other than the usual 1 makes it visible that the -1 below falls back to the
    // element's own green.
    lamp.g.setNumber(0.5f);
    // Both variables start at 7, so a 1 or a 0 afterwards must have been written by is_visible.
    stage.variable("$seen")->setNumber(7);
    stage.variable("$hidden")->setNumber(7);
    stage.run(init("rgb $lamp 255 -1 0\n"
                   "rgba $box 0 abc 51 102\n"
                   "move $$trio 5 6\n"
                   "set_z $$trio 9\n"
                   "set_z $shelf 3\n"
                   "rotate $shelf 45\n"
                   "blend $$trio 0.25\n"
                   "set_tooltip $box\n"
                   "set_tooltip $shelf shelf_tip\n"
                   "is_visible $lamp $seen\n"
                   "is_visible 5 $hidden"));
    EXPECT_TRUE(lamp.forcedRgb);
    // Colour parts are divided by 255, so 255 gives 1. A part that is negative or no number, such
    // as -1 or abc, keeps the element's own value.
    EXPECT_EQ(lamp.forcedR, 1);
    EXPECT_EQ(lamp.forcedG, 0.5f);
    EXPECT_EQ(lamp.forcedB, 0);
    ESceneElement& box = stage.element("box");
    EXPECT_TRUE(box.forcedRgba);
    EXPECT_EQ(box.forcedG, 1); // its own g
    EXPECT_NEAR(box.forcedB, 0.2f, 1e-6);
    // The alpha of rgba is divided by 255 too: 102 / 255 is 0.4, as 51 / 255 is 0.2 for blue.
    EXPECT_NEAR(box.forcedA, 0.4f, 1e-6);
    for (const char* name : {"vase", "cup", "plate"}) {
        ESceneElement& member = stage.element(name);
        EXPECT_TRUE(member.forcedPosition) << name;
        EXPECT_EQ(member.forcedX, 5) << name;
        EXPECT_EQ(member.forcedY, 6) << name;
        EXPECT_FALSE(member.forcedZ) << name; // "set_z" ignores groups
        EXPECT_EQ(member.customAlpha, 0.25f) << name;
        EXPECT_TRUE(member.touched) << name;
    }
    ESceneElement& shelf = stage.element("shelf");
    EXPECT_TRUE(shelf.forcedZ);
    EXPECT_EQ(shelf.forcedZValue, 3);
    EXPECT_EQ(shelf.forcedAngleValue, 45);
    EXPECT_EQ(shelf.tooltip, "shelf_tip");
    // Without a text the command leaves the tooltip empty.
    EXPECT_EQ(box.tooltip, "");
    EXPECT_EQ(stage.variable("$seen")->number(), 1);
    // Something that is no element counts as not visible, and the variable is still written.
    EXPECT_EQ(stage.variable("$hidden")->number(), 0);

    // The forced values reach the cells at the next update.
    stage.step(1);
    EXPECT_EQ(EValue::readNumber(&stage.element("cup").x), 5);
    EXPECT_EQ(EValue::readNumber(&lamp.r), 1);
}

TEST(HoElementCommands, showAndHideMarkTheSceneChanged) {
    struct Case {
        const char* script;
        bool changed;
        bool cupVisible;
    };
    const Case cases[] = {
        {"hide $$trio", true, false},
        {"hide $cup", true, false},
        {"show $cup", true, true},
        {"show 3", false, false},
    };
    for (const Case& c : cases) {
        SceneStage stage;
        ESceneElement& cup = stage.element("cup");
        // The cup starts in the state opposite to the command's, told by the first letter of the
        // script, so that hide and show both have something to change. For "show 3" it starts
        // hidden and has to stay so.
        cup.visible = c.script[0] == 'h';
        cup.alpha.setNumber(0.5f);
        // Cleared after the setup, so a true value afterwards comes from the command.
        stage.scene->changed = false;
        stage.run(init(c.script));
        EXPECT_EQ(stage.scene->changed, c.changed) << c.script;
        EXPECT_EQ(cup.visible, c.cupVisible) << c.script;
        // Showing puts alpha back to 1, while hiding leaves the 0.5 alone.
        EXPECT_EQ(cup.alpha.number(), c.cupVisible ? 1 : 0.5f) << c.script;
    }
}

TEST(HoElementCommands, textFieldCommandsReachTheField) {
    SceneStage stage;
    ETextInput& field = *stage.element("KUIEdit_name").textInput;
    // Any value but 1 would do here; setting the text has to restart the blinking.
    field.blinkCounter = 40;
    stage.run("fun text_changed {\n record changed\n}\n" + init("set_input_text $KUIEdit_name ab 12"));
    // The parameters are joined without a space, and the caret goes behind the last of the 4
    // characters.
    EXPECT_EQ(field.text, "ab12");
    EXPECT_EQ(field.caret, 4);
    EXPECT_TRUE(field.focused);
    EXPECT_EQ(field.blinkCounter, 1);
    EXPECT_STREQ(stage.variable("#KUIEdit_name")->text(), "ab12");
    stage.step(2);
    EXPECT_TRUE(stage.taken().empty()) << "a scripted text is no edit";

    struct Case {
        const char* script;
        bool enabled;
        bool focused;
    };
    // The rows share one stage and build on each other: hide takes away both flags, show gives
    // both back, and only then does clear_focus have a focus to remove. Their order must stay.
    const Case cases[] = {
        {"hide $KUIEdit_name", false, false},
        {"show $KUIEdit_name", true, true},
        {"clear_focus $KUIEdit_name", true, false},
    };
    for (const Case& c : cases) {
        stage.runAlone(init(c.script));
        EXPECT_EQ(field.enabled, c.enabled) << c.script;
        EXPECT_EQ(field.focused, c.focused) << c.script;
    }

    // The variable holds what the field kept of a text past its size, so later edits compare
    // against the field's own text.
    stage.variable("$long")->setText(gameNames().intern(std::string(200, 'x').c_str()));
    // Two texts of 200 characters make 400, more than the field holds, so it is cut at kMaxBytes.
    stage.runAlone(init("set_input_text $KUIEdit_name $long $long"));
    EXPECT_EQ(field.text.size(), size_t(ETextInput::kMaxBytes));
    EXPECT_EQ(stage.variable("#KUIEdit_name")->text(), field.text);

    // Elements without a field are only touched.
    ESceneElement& lamp = stage.element("lamp");
    // Cleared first, so that the flag can only have been set by the commands below.
    lamp.touched = false;
    stage.runAlone(init("set_input_text $lamp words\nclear_focus $lamp"));
    EXPECT_TRUE(lamp.touched);
    // No "#lamp" variable is made, since that mirror of the text exists for fields.
    EXPECT_EQ(stage.scene->findVariable("#lamp"), nullptr);
    EXPECT_TRUE(stage.takeErrors().empty());
}

TEST(HoElementCommands, setParentRefusesCycles) {
    SceneStage stage;
    stage.run(init("set_parent $cup $vase"));
    ESceneElement& cup = stage.element("cup");
    ESceneElement& vase = stage.element("vase");
    EXPECT_EQ(cup.parent, &vase);
    // A child has to be updated after its parent, so the command also moves the cup behind the
    // vase in the update list.
    EXPECT_GT(updatePosition(stage, "cup"), updatePosition(stage, "vase"));
    const int before = updatePosition(stage, "vase");

    // The first command would close a ring, as the cup already hangs under the vase; the second is
    // the shortest ring, an element under itself.
    stage.run(init("set_parent $vase $cup\nset_parent $cup $cup"));
    EXPECT_EQ(stage.takeErrors(), (Lines{"Error: set_parent: vase cannot be its own ancestor",
                                         "Error: set_parent: cup cannot be its own ancestor"}));
    EXPECT_EQ(vase.parent, nullptr);
    EXPECT_EQ(cup.parent, &vase);
    // A refused command must leave the update order alone as well as the parents.
    EXPECT_EQ(updatePosition(stage, "vase"), before);

    // A parent of 0 detaches the element.
    stage.run(init("set_parent $cup 0"));
    EXPECT_EQ(cup.parent, nullptr);
}

TEST(HoAnimationCommands, animateRunsItsStepsThenItsBlock) {
    SceneStage stage;
    // The box runs from 0 to 2 seconds, which is 200 steps. The shelf's 0 0 asks for an endless
    // loop, whose block runs after the first step and does not wait for an end.
    stage.run(init("animate $box 0 2 { record box }\nanimate $shelf 0 0 { record shelf }"));
    EXPECT_EQ(stage.state.activityCounter, 0); // start frames of 0 count nothing
    stage.step(1);
    EXPECT_EQ(stage.taken(), (Lines{"shelf"}));
    // 1 + 198 steps make 199, one short of the end.
    stage.step(198);
    EXPECT_TRUE(stage.taken().empty());
    stage.step(1);
    // Script times are held as negative hundredths, so 2 seconds is -200.
    EXPECT_EQ(stage.element("box").currentTime, -200);
    EXPECT_EQ(stage.taken(), (Lines{"box"}));
    EXPECT_GT(stage.element("shelf").currentTime, 100); // a looping run keeps going

    SceneStage counted;
    counted.run(init("animate $box 1 2\nanimate_fx $shelf 1 2"));
    // A start frame other than 0 counts one activity, and the _fx form none, so the two commands
    // add up to 1.
    EXPECT_EQ(counted.state.activityCounter, 1);
    EXPECT_EQ(counted.element("box").animateFrom, -100);
    EXPECT_EQ(counted.element("box").animateTo, -200);
}

TEST(HoAnimationCommands, aGroupWithOnlyASpeedRunsItsSceneFileRange) {
    SceneStage stage;
    // With one number only, that number is the speed and the range is the one each member has from
    // its scene file.
    stage.run(init("animate $$trio 2 { record m }"));
    EXPECT_EQ(stage.state.activityCounter, 0);
    for (const char* name : {"vase", "cup", "plate"}) {
        EXPECT_EQ(stage.element(name).animateFrom, -200) << name;
        EXPECT_EQ(stage.element(name).animateTo, -300) << name;
        EXPECT_EQ(stage.element(name).animateSpeed, 2) << name;
    }
    // The range of 100 frames from -200 to -300 takes 50 steps at speed 2.
    stage.step(50);
    EXPECT_EQ(stage.taken(), (Lines{"m", "m", "m"}));

    SceneStage timed;
    timed.run(init("animate $$trio 1 2 1\nanimate $nothing 1 2 1 { record now }"));
    // All three members count, the missing element does not, and its block runs at once.
    EXPECT_EQ(timed.state.activityCounter, 3);
    EXPECT_EQ(timed.taken(), (Lines{"now"}));
}

TEST(HoAnimationCommands, afterAnimateCountsEvenWithoutAnElement) {
    SceneStage stage;
    stage.run(init("after_animate $nothing { record x }\nafter_animate_fx $box"));
    // The missing element still adds 1, while the _fx command on the box adds nothing and only
    // sets its flags.
    EXPECT_EQ(stage.state.activityCounter, 1);
    EXPECT_TRUE(stage.element("box").afterAnimatePending);
    EXPECT_TRUE(stage.element("box").afterAnimateFx);
}

TEST(HoAnimationCommands, beizerAnimateMovesAlongTheCurve) {
    SceneStage stage;
    stage.run("init {\n"
              " set $line[0] 0\n set $line[1] 0\n set $line[2] 100\n set $line[3] 0\n"
              " beizer_animate $box $line 1 { record end }\n"
              " set $arc[0] 0\n set $arc[1] 0\n set $arc[2] 100\n set $arc[3] 0\n"
              " set $arc[4] 100\n set $arc[5] 100\n"
              " beizer_animate_fx $shelf $arc 1\n"
              "}\n");
    EXPECT_TRUE(stage.takeErrors().empty());
    const auto& tracks = stage.scene->tracks();
    ASSERT_GE(tracks.count(), 4);
    // The two commands added the last four tracks, so the fourth from the end is the first one
    // made for the box, its x.
    const ESceneElementProperty* x = tracks[tracks.count() - 4];
    // One second gives 100 steps and therefore 101 keys, with both ends included, on frames -100
    // to 0.
    EXPECT_EQ(x->keyCount, 101);
    EXPECT_EQ(x->frames[0], -100);
    EXPECT_EQ(x->frames[100], 0);
    ESceneElement& box = stage.element("box");
    ESceneElement& shelf = stage.element("shelf");
    // The steps are added to those of the row before, so the rows look at 0, 50 and 100 steps.
    const struct {
        int steps;
        float x;
    } points[] = {{0, 0}, {50, 50}, {50, 100}};
    for (const auto& point : points) {
        stage.step(point.steps);
        EXPECT_NEAR(EValue::readNumber(&box.x), point.x, 1e-3) << point.steps;
        EXPECT_NEAR(EValue::readNumber(&box.y), 0, 1e-3) << point.steps;
        if (point.x == 50) {
            // Halfway along the three point curve the weights are 0.25, 0.5 and 0.25: x is 0.5 *
            // 100 + 0.25 * 100 = 75 and y is 0.25 * 100 = 25.
            EXPECT_NEAR(EValue::readNumber(&shelf.x), 75, 1e-3);
            EXPECT_NEAR(EValue::readNumber(&shelf.y), 25, 1e-3);
        }
    }
    EXPECT_EQ(stage.taken(), (Lines{"end"}));
}

TEST(HoAnimationCommands, beizerAnimateChecksItsParameters) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Setting index n makes an array of n + 1 entries: $p[4] gives 5, which does not pair up into
    // points, $p[2] gives 3, which is too few, and $p[3] gives the 4 that pass, so those rows fail
    // on the duration. The messages are compared word for word.
    const Case cases[] = {
        {"beizer_animate 5 $p 1", "Prvi parametar mora biti element koji ce se animirat"},
        {"beizer_animate $box 5 1", "Drugi parametar mora biti niz sa x i y koordinatama!"},
        {"set $p[4] 1\n beizer_animate $box $p 1",
         "Drugi parametar mora biti niz najmanje duzine 4 tj. dvije tacke: [x,y,x,y]"},
        {"set $p[2] 1\n beizer_animate $box $p 1",
         "Drugi parametar mora biti niz najmanje duzine 4 tj. dvije tacke: [x,y,x,y]"},
        {"set $p[3] 1\n beizer_animate $box $p 0.001",
         "Treci parametar mora biti duzina animacije u sekundama, ne manji od 1 stotinke"},
        {"set $p[3] 1\n beizer_animate $box $p abc",
         "Treci parametar mora biti duzina animacije u sekundama, ne manji od 1 stotinke"},
        {"set $p[3] 1\n beizer_animate $box $p 20000", "beizer_animate: the duration may not be above 10000 seconds"},
    };
    for (const Case& c : cases) {
        SceneStage stage;
        // Taken before the script, to show that a refused command leaves no half made tracks
        // behind.
        const int tracks = stage.scene->tracks().count();
        stage.run(init(c.script));
        EXPECT_EQ(stage.takeErrors(), (Lines{std::string("Error: ") + c.message})) << c.script;
        EXPECT_EQ(stage.scene->tracks().count(), tracks) << c.script;
        EXPECT_FALSE(stage.element("box").animating) << c.script;
    }
}

TEST(HoAnimationCommands, eventRaisesItsSignalOnItsFrameInEveryLoop) {
    SceneStage stage;
    // The counts below rest on this length: 150 steps are three loops of 50.
    ASSERT_EQ(stage.element("lamp").animationLength, 50);
    stage.run("on tick12 { record hit }\n"
              "init {\n event tick12 $lamp 0.12\n event tick12 $lamp 0.12\n animate $lamp 0 0\n}\n");
    // The same signal on the same frame is kept once, so each loop gives one hit at 0.12 seconds,
    // frame 12, and not two.
    EXPECT_EQ(stage.element("lamp").frameEvents.size(), 1u);
    stage.step(150);
    EXPECT_EQ(stage.taken(), (Lines{"hit", "hit", "hit"}));
    // A time of -1 takes the event off again, and the next 100 steps, two loops long, stay silent.
    stage.run(init("event tick12 $lamp -1"));
    EXPECT_TRUE(stage.element("lamp").frameEvents.empty());
    stage.step(100);
    EXPECT_TRUE(stage.taken().empty());
}
