/*
 * Checks the script commands that ask for or compute something: texts, arrays, lookups, block
 * tests, geometry and time. Most tests build a stage on the "lookup" scene, run script lines that
 * write their answers to variables, and compare those variables, the recorded blocks or the
 * collected errors. Errors are compared as whole lists in script order, so an extra or missing
 * message fails a test as well. The number locale and the calendar clock are set through static
 * functions and outlast a stage, so the tests that change them set them back at the end.
 */
#include "Core/App/HoTrig.h"
#include "Core/Base/Names/HoNames.h"
#include "Game/Commands/Values/HoCalendarClock.h"
#include "Game/Commands/Values/HoStringCommands.h"
#include "SceneCommandsFixture.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/ESceneGroup.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <string>
#include <vector>

using scenecommands::SceneStage;
using scenecommands::init;
using Lines = std::vector<std::string>;

namespace {

const char* text(const char* value) {
    return gameNames().intern(value);
}

// A null value or one that is no array gives an empty list. A cell without text becomes "<null>",
// so it shows in the comparison and keeps its place.
std::vector<std::string> texts(const EValue* value) {
    std::vector<std::string> out;
    if (const EValueArray* array = value ? value->asArray() : nullptr)
        for (const EValue* cell : heldPointers(*array))
            out.push_back(cell && cell->text() ? cell->text() : "<null>");
    return out;
}

// Unlike texts(), this needs each cell to hold an element, since the cell is used without a check.
std::vector<std::string> names(const EValue* value) {
    std::vector<std::string> out;
    if (const EValueArray* array = value ? value->asArray() : nullptr)
        for (const EValue* cell : heldPointers(*array))
            out.push_back(cell->asElement()->name);
    return out;
}

// English (United States) digit grouping, without relying on installed locales.
struct EnglishNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return '.'; }
    char do_thousands_sep() const override { return ','; }
    // The character's value, 3, is the group size, and the last size repeats: 1234567 becomes
    // 1,234,567.
    std::string do_grouping() const override { return "\3"; }
};

int64_t fixedClock() {
    return 1700000000;
}

} // namespace

TEST(HoStringCommands, slicesSplitsSearchesAndCounts) {
    SceneStage stage("lookup");
    stage.variable("$abc")->setText(text("abcdef"));
    stage.variable("$commas")->setText(text("a,,b"));
    stage.variable("$comma")->setText(text(","));
    stage.variable("$bars")->setText(text("x||y"));
    stage.variable("$bar")->setText(text("||"));
    stage.variable("$none")->setText(text(""));
    stage.variable("$accent")->setText(text("\xC3\xA9"));
    // Slices run from the start up to but not including the end, and a negative start counts from
    // the back: -2 of abcdef gives ef, 1 3 gives bc. Splitting keeps empty pieces, takes "||" as
    // one separator, and returns the whole text when the separator is empty or not found.
    stage.run(init("string_slice $s1 $abc -2\n"
                   "string_slice $s2 $abc 1 3\n"
                   "string_slice $s3 $abc 3 3\n"
                   "string_slice $s4 $abc abc\n"
                   "string_split $p1 $commas $comma\n"
                   "string_split $p2 $abc x\n"
                   "string_split $p3 $bars $bar\n"
                   "string_split $p4 $abc $none\n"
                   "string_contains $c1 $abc cde\n"
                   "string_contains $c2 $abc ce\n"
                   "count_array $n1 $accent\n"
                   "count_array $n2 $p1\n"
                   "count_array $n3 5"));
    EXPECT_STREQ(stage.variable("$s1")->text(), "ef");
    EXPECT_STREQ(stage.variable("$s2")->text(), "bc");
    EXPECT_TRUE(stage.variable("$s3")->isNone());
    EXPECT_EQ(texts(stage.variable("$p1")), (Lines{"a", "", "b"}));
    EXPECT_EQ(texts(stage.variable("$p2")), (Lines{"abcdef"}));
    EXPECT_EQ(texts(stage.variable("$p3")), (Lines{"x", "y"}));
    EXPECT_EQ(texts(stage.variable("$p4")), (Lines{"abcdef"}));
    EXPECT_EQ(stage.variable("$c1")->number(), 1);
    EXPECT_EQ(stage.variable("$c2")->number(), 0);
    // The accented letter is one character but two bytes in UTF-8, and bytes are what is counted.
    EXPECT_EQ(stage.variable("$n1")->number(), 2);
    EXPECT_EQ(stage.variable("$n2")->number(), 3);
    // In script order these come from the empty slice 3 3, the slice whose start is abc, and the
    // count of a plain number.
    EXPECT_EQ(stage.takeErrors(), (Lines{"Error: ERROR: Entered value exceeds the size of the array.",
                                         "Error: ERROR: There is no third argument or he is not a number",
                                         "Error: ERROR: Make sure you entered the correct parameters"}));
}

TEST(HoStringCommands, localNumbersUseThePlayersLocaleAndUnknownKeysGiveANullText) {
    // The locale takes over the facet made with new and deletes it along with the last locale that
    // uses it, so nothing here frees it.
    HoStringCommands::setNumberLocale(std::locale(std::locale::classic(), new EnglishNumbers));
    // A number with a fraction gets two decimals, 1,234.50, while a whole one gets none.
    EXPECT_EQ(HoStringCommands::formatLocalNumber(1234.5f), "1,234.50");
    EXPECT_EQ(HoStringCommands::formatLocalNumber(1234), "1,234");
    EXPECT_EQ(HoStringCommands::formatLocalNumber(-0.25f), "-0.25");
    SceneStage stage("lookup");
    // The last command names 7 as its target, which is no variable, hence the one error. An
    // unknown key is no error: it leaves a value of text kind whose pointer is null, so both are
    // checked.
    stage.run(init("get_local_number 1234.5 $n\nget_local_text $t no_such_key\nget_local_number 5 7"));
    EXPECT_STREQ(stage.variable("$n")->text(), "1,234.50");
    EXPECT_EQ(stage.variable("$t")->kind(), vtText);
    EXPECT_EQ(stage.variable("$t")->text(), nullptr);
    EXPECT_EQ(stage.takeErrors(), (Lines{"Error: Parameter 2 has to exist."}));
    // Later tests would otherwise format with the English grouping; the next line shows that the
    // separator is gone.
    HoStringCommands::setNumberLocale(std::locale::classic());
    EXPECT_EQ(HoStringCommands::formatLocalNumber(1234.5f), "1234.50");
}

TEST(HoArrayCommands, sortKeepsTiesAndMapSharesCells) {
    SceneStage stage("lookup");
    // Script callbacks answer through their last parameter: less sets %r to 1 when %a belongs
    // before %b, and big sets %k to 1 for values to keep.
    stage.run("fun less %a %b %r {\n set %r 0\n if %a < %b { set %r 1 }\n}\n"
              "fun big %v %k {\n set %k 0\n if %v > 1 { set %k 1 }\n}\n"
              "init {\n set $a[0] 3\n set $a[1] 1\n set $a[2] 2\n set $a[3] 1\n}\n");
    EValueArray& a = *stage.variable("$a")->asArray();
    // Both cells hold 1, so only their addresses can tell whether the sort kept their order.
    EValue* firstOne = a[1].get();
    EValue* secondOne = a[3].get();
    // Sorting turns 3 1 2 1 into 1 1 2 3. The filter keeps 2 and 3, so $m[0] is the same cell as
    // $a[2], and writing 42 to it must show in $a.
    stage.run(init("sort_array $a &less\nmap_array $m $a &big\nset $m[0] 42"));
    ASSERT_EQ(a.count(), 4);
    EXPECT_EQ(a[0].get(), firstOne);
    EXPECT_EQ(a[1].get(), secondOne);
    EXPECT_EQ(a[2]->number(), 42); // 2, written through the filtered array
    EXPECT_EQ(a[3]->number(), 3);
    EXPECT_EQ(stage.variable("$m")->asArray()->count(), 2);
    EXPECT_TRUE(stage.takeErrors().empty());
}

TEST(HoArrayCommands, aComparatorThatGrowsTheArrayStaysInBounds) {
    SceneStage stage("lookup");
    // The first comparison writes $a[40] and so grows the array from 3 to 41 cells in the middle
    // of the sort; $grown keeps this to one time. The answer is 1 for each pair, which is no
    // consistent order either, so the sort must not rely on one to stay within its range. The
    // second sort gets a number where a function belongs and reports the error.
    stage.run("fun grow %a %b %r {\n set %r 1\n if $grown = 0 {\n set $grown 1\n set $a[40] 7\n }\n}\n"
              "init {\n set $grown 0\n set $a[0] 3\n set $a[1] 1\n set $a[2] 2\n sort_array $a &grow\n"
              " sort_array $a 5\n}\n");
    EXPECT_EQ(stage.variable("$a")->asArray()->count(), 41);
    EXPECT_EQ(stage.takeErrors(), (Lines{"Error: ERROR: Make sure you entered the correct parameters"}));
}

TEST(HoLookupCommands, namesGroupsAndLookups) {
    SceneStage stage("lookup");
    stage.run(init("elements_by_name $found key\n"
                   "set $more[0] 1\n"
                   "elements_by_name $more key 3\n"
                   "get_type $kind $found\n"
                   "get_element $e keyhole\n"
                   "get_element $missing nothing\n"
                   "get_group $g crop_window\n"
                   "get_scene $s lookup\n"
                   "get_scene $u nowhere\n"
                   "get_function $f helper"));
    // The scene also has a keyhole, so a name that merely begins with key is not enough to be
    // found.
    EXPECT_EQ(names(stage.variable("$found")), (Lines{"key", "key_01", "key_99"}));
    EXPECT_EQ(stage.variable("$more")->asArray()->count(), 7);
    EXPECT_EQ(stage.variable("$kind")->number(), 14);
    EXPECT_EQ(stage.variable("$e")->asElement(), &stage.element("keyhole"));
    // Failed lookups differ: an unknown element leaves no value, while an unknown scene gives the
    // number -1.
    EXPECT_TRUE(stage.variable("$missing")->isNone());
    EXPECT_EQ(stage.variable("$g")->asGroup(), &stage.group("crop_window"));
    EXPECT_EQ(stage.variable("$s")->asScene(), stage.scene.get());
    EXPECT_EQ(stage.variable("$u")->number(), -1);
    EXPECT_NE(stage.variable("$f")->asFunction(), nullptr);
}

// A stage whose content set has an input record, so the pointer can carry an element.
struct CarryStage : SceneStage {
    // The input member is built after the SceneStage base, so inputRecord() must not be relied on
    // while the base is being constructed; a virtual call made there would not reach this override
    // anyway.
    CarryStage() : SceneStage("lookup") {}
    HoSceneInputRecord* inputRecord() override { return &input; }
    HoSceneInputRecord input;
};

TEST(HoLookupCommands, pickedElementIsWhatThePointerCarries) {
    CarryStage stage;
    stage.input.carriedElement = &stage.element("keyhole");
    stage.run(init("get_picked_element $p"));
    EXPECT_EQ(stage.variable("$p")->asElement(), &stage.element("keyhole"));

    stage.input.carriedElement = nullptr;
    // $p still holds the keyhole from the run before, so this also shows that the command clears
    // an old value.
    stage.runAlone(init("get_picked_element $p"));
    EXPECT_TRUE(stage.variable("$p")->isNone());

    SceneStage alone("lookup"); // no input record: nothing is carried
    // A number is put in first, so the empty result has to come from the command and not from a
    // variable never set.
    alone.variable("$p")->setNumber(3);
    alone.run(init("get_picked_element $p\nget_scene_state $s"));
    EXPECT_TRUE(alone.variable("$p")->isNone());
    EXPECT_TRUE(alone.variable("$s")->isNone()) << "no content set, no transition state";
}

TEST(HoLookupCommands, groupChangesLinkCropAndMask) {
    SceneStage stage("lookup");
    ESceneGroup& crop = stage.group("crop_window");
    ESceneGroup& mask = stage.group("mask_window");
    ESceneElement& frame = stage.element("frame");
    ESceneElement& pane = stage.element("pane");
    stage.run(init("group_add $frame $$crop_window"));
    EXPECT_FALSE(crop.changed); // already a member

    // Joining a group links the pane to the element that bears the group's name, as crop or as
    // mask. The two links are separate, so one element can have both at once.
    stage.run(init("group_add $pane $$crop_window\ngroup_add $pane $$mask_window"));
    EXPECT_TRUE(crop.changed);
    EXPECT_EQ(pane.cropElement, &stage.element("crop_window"));
    EXPECT_EQ(pane.maskElement, &stage.element("mask_window"));

    // The additions left crop marked as changed; without clearing the flags the check after the
    // removal would pass by itself.
    crop.changed = false;
    mask.changed = false;
    stage.run(init("group_remove $pane $$crop_window\ngroup_remove $pane $$mask_window\n"
                   "group_remove $key $$mask_window"));
    EXPECT_TRUE(crop.changed);
    EXPECT_EQ(pane.cropElement, nullptr);
    EXPECT_EQ(pane.maskElement, nullptr);
    EXPECT_EQ(crop.members.indexOf(&pane), -1);
    // Only the removed element loses its link; the frame is still in the group and keeps its crop.
    EXPECT_EQ(frame.cropElement, &stage.element("crop_window"));
}

TEST(HoTestCommands, kindTestsPickTheirBlocks) {
    struct Case {
        const char* script;
        Lines taken;
    };
    // The tests look at a value's kind, not its truth, so if_number takes 0 as a number. A test
    // without a block is accepted and records nothing, and an unknown element goes to the else
    // block. For if_type the text abc matches 2 and the number 5 does not.
    const Case cases[] = {
        {"if_number 0 { record then } else { record else }", {"then"}},
        {"if_number abc { record then } else { record else }", {"else"}},
        {"if_number 0", {}},
        {"if_element $nothing { record then } else { record else }", {"else"}},
        {"if_element $pane { record then }", {"then"}},
        {"if_group $$crop_window { record then }", {"then"}},
        {"if_linked $pane { record then } else { record else }", {"else"}},
        {"if_function &helper { record then }", {"then"}},
        {"if_particle $pane { record then } else { record else }", {"else"}},
        {"set $t abc\n if_type $t = 2 { record then } else { record else }", {"then"}},
        {"if_type 5 = 2 { record then } else { record else }", {"else"}},
        {"if_parent $p $pane { record then } else { record else }", {"else"}},
    };
    for (const Case& c : cases) {
        // A stage of its own for each case keeps the recorded blocks and variables of one from
        // reaching the next.
        SceneStage stage("lookup");
        stage.run(init(c.script));
        EXPECT_EQ(stage.taken(), c.taken) << c.script;
    }
    SceneStage stage("lookup");
    stage.run(init("set $t abc\nif_type $t = 2 { record then }"));
    // The = in if_type compares and must not assign: $t still holds its text after the test.
    EXPECT_STREQ(stage.variable("$t")->text(), "abc");
}

TEST(HoTestCommands, isCollidedCoversTouchingTurnedAndNestedQuads) {
    buildTrigTables();
    struct Case {
        const char* placement;
        const char* pair;
        bool collides;
    };
    // The small and the other quad meet when placed 40 apart, and touching counts as a collision.
    // With one quad inside another no edges cross, so a test of edges alone would miss it; both
    // orders are listed because the containing quad may be either argument.
    const Case cases[] = {
        {"move $small 100 100\n move $other 120 100", "$small $other", true},   // overlap
        {"move $small 100 100\n move $other 140 100", "$small $other", true},   // edges touch
        {"move $small 100 100\n move $tilted 145 100", "$small $tilted", true}, // turned 45 degrees
        {"move $small 100 100\n move $other 400 400", "$small $other", false},  // far apart
        {"move $big 100 100\n move $small 100 100", "$big $small", true},       // B inside A
        {"move $big 100 100\n move $small 100 100", "$small $big", true},       // A inside B
    };
    for (const Case& c : cases) {
        SceneStage stage("lookup");
        stage.run(init(c.placement));
        // The move and the test run as separate scripts with a step between them, so the test sees
        // the quads after the scene has advanced.
        stage.step(1);
        stage.run(init(std::string("is_collided ") + c.pair + " { record yes } else { record no }"));
        EXPECT_EQ(stage.taken(), (Lines{c.collides ? "yes" : "no"})) << c.placement << " / " << c.pair;
    }
}

TEST(HoGeometryCommands, anglesRescalesCrossingsAndTheCamera) {
    buildTrigTables();
    SceneStage stage("lookup");
    ESceneElement& key = stage.element("pane");
    // Despite the variable's name this is the pane. It sits at 612, 384, which is 10 from the
    // point 612, 394 and 100 to the right of the zoom centre.
    key.cx.setNumber(612);
    key.cy.setNumber(384);
    stage.scene->camera.zoomCenterX = 512;
    stage.scene->camera.zoomCenterY = 384;
    stage.scene->camera.zoom = 2;
    stage.scene->camera.viewAngle = 90;
    stage.scene->camera.viewOffsetX = 0;
    stage.scene->camera.viewOffsetY = 0;
    // Angles go from the positive x axis towards positive y, so 0 10 lies at 90 and -10 0 at 180
    // degrees. Line $a runs from 0,0 to 10,10 and $b from 0,10 to 10,0, so they cross at 5,5; $c
    // is $a shifted by 1 in y and never meets it. $short has only 3 cells instead of 4, which
    // gives the single error.
    stage.run(init("get_at_angle $up 0 0 0 10\n"
                   "get_at_angle $left 0 0 -10 0\n"
                   "get_distance $d $pane 612 394\n"
                   "in_radius $in 10 $pane 612 394\n"
                   "in_radius $out 9 $pane 612 394\n"
                   "linear_rescale $r 5 0 10 100 200\n"
                   "linear_rescale $inf 5 1 1 0 1\n"
                   "set $a[0] 0\n set $a[1] 0\n set $a[2] 10\n set $a[3] 10\n"
                   "set $b[0] 0\n set $b[1] 10\n set $b[2] 10\n set $b[3] 0\n"
                   "set $c[0] 0\n set $c[1] 1\n set $c[2] 10\n set $c[3] 11\n"
                   "set $x -1\n set $y -1\n set $px -1\n"
                   "lines_intersect $x $y $a $b\n"
                   "lines_intersect $px $py $a $c\n"
                   "set $short[2] 0\n lines_intersect $x $y $short $b\n"
                   "cam_transform $camx $camy $pane"));
    EXPECT_NEAR(stage.variable("$up")->number(), 90, 1e-4);
    EXPECT_NEAR(stage.variable("$left")->number(), 180, 1e-4);
    EXPECT_NEAR(stage.variable("$d")->number(), 10, 1e-4);
    // The radius includes its border: a distance of 10 is inside 10 but outside 9.
    EXPECT_EQ(stage.variable("$in")->number(), 1);
    EXPECT_EQ(stage.variable("$out")->number(), 0);
    // 5 is halfway through 0 to 10, hence 150 between 100 and 200. The range from 1 to 1 has no
    // width, and dividing by it gives infinity, which is passed on without an error.
    EXPECT_EQ(stage.variable("$r")->number(), 150);
    EXPECT_TRUE(std::isinf(stage.variable("$inf")->number()));
    EXPECT_NEAR(stage.variable("$x")->number(), 5, 1e-4);
    EXPECT_NEAR(stage.variable("$y")->number(), 5, 1e-4);
    // Parallel lines leave the target as it was, so the -1 set beforehand remains.
    EXPECT_EQ(stage.variable("$px")->number(), -1); // parallel
    // The pane's 100 to the right of the centre doubles to 200 with the zoom, and the 90 degree
    // view angle turns that towards smaller y: 512 stays, and 384 - 200 = 184.
    EXPECT_NEAR(stage.variable("$camx")->number(), 512, 0.01);
    EXPECT_NEAR(stage.variable("$camy")->number(), 184, 0.01);
    EXPECT_EQ(stage.takeErrors(),
              (Lines{"Error: Prvi parametar mora biti niz od 4 koordinate (2 tacke) sa pocetnim indexom 0"}));
}

TEST(HoGeometryCommands, timeStampsComeFromTheClock) {
    HoCalendarClock::set(fixedClock);
    SceneStage stage("lookup");
    stage.variable("$then")->setText(text("1699999940"));
    stage.variable("$zero")->setText(text("0"));
    stage.variable("$kept")->setNumber(5);
    // Timestamps travel as text, and the second command gives the seconds passed since then:
    // 1700000000 - 1699999940 = 60. For the timestamp "0" the local variant leaves its target
    // alone, so $kept stays 5.
    stage.run(init("get_timestamp $now\nget_time_sec $since $then\nget_time_sec_local $kept $zero"));
    EXPECT_STREQ(stage.variable("$now")->text(), "1700000000");
    EXPECT_EQ(stage.variable("$since")->number(), 60);
    EXPECT_EQ(stage.variable("$kept")->number(), 5);
    // The clock outlives this test, so the fixed one is taken out again before others run.
    HoCalendarClock::set(nullptr);
}
