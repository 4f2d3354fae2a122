/*
 * Runs short scripts through the main command table in one fake gameplay scene and checks the
 * variables, recorded lines and reported errors they leave. Building a Room parses the text, binds
 * it and runs its init block; a test then calls functions, raises signals or ticks the host for
 * what happens later. The list of recorded lines is shared by all Rooms and cleared when one is
 * built, so lines have to be taken before the next Room. The random generator and the calendar
 * clock are shared as well and are set by the tests that depend on them.
 */
#include "Core/Base/Names/HoNames.h"
#include "Game/Commands/HoMainCommandTable.h"
#include "Game/Commands/Values/HoCalendarClock.h"
#include "Game/Commands/Values/HoTextCommands.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/ESceneGroup.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Language/HoScriptRegistry.h"
#include "ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <set>
#include <string>
#include <vector>

using namespace scripttest;
using Lines = std::vector<std::string>;

namespace {

// A gameplay scene "room1" running the given script with the main command table; the test
// table's "record" writes lines.
struct Room {
    // Declared before context, whose initializer already uses it: members are built in the order
    // of their declaration.
    FakeHost host;
    HoScriptContext* context;

    // The lines are cleared first because init may already record some. Binding comes between
    // parsing and running, so that init finds its names resolved.
    explicit Room(const std::string& text) : context(prepare(host)) {
        recorded.clear();
        context->parseText(text.c_str(), context->topBlock(), "room1", false);
        context->bind();
        context->runInit();
    }
    // Static, as it runs while the Room is still being built. The table has to be registered
    // before any text is parsed, or the commands would be unknown.
    static HoScriptContext* prepare(FakeHost& host) {
        HoMainCommandTable::registerOnce();
        return host.addScene("room1", "data/scenes/room1", kSceneGameplay);
    }
    // The name carries its "$". A variable the script never mentions is created, so there is no
    // null to test for.
    EValue* variable(const char* name) { return context->findOrCreateVariable(name)->value; }
    float number(const char* name) { return variable(name)->number(); }
    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            host.tick();
    }
    Lines taken() {
        Lines out;
        out.swap(recorded);
        return out;
    }
    // The first statement of function name's body.
    HoScriptCommand* firstStatement(const char* name) {
        // The body block is parameter 9 of the function's own statement. The function needs a body
        // with at least one statement.
        HoScriptFunction* function = context->findOrCreateFunction(name);
        return function->funStatement->parameter(9)->asBlock()->commands[0];
    }
};

// An array of count numbered cells held by variable name.
EValueArray* numberedArray(Room& room, const char* name, int count) {
    EValueArray* array = room.context->newArray();
    array->setGrowStep(count); // one allocation: appending 40000 cells in steps of 10 is quadratic
    for (int i = 0; i < count; ++i) {
        // Asking for the cell at index count() appends one.
        room.context->newItemCell(*array, array->count())->setNumber(static_cast<float>(i));
    }
    room.variable(name)->setArray(array);
    return array;
}

// The cells hold whole numbers below 40000, which a float keeps exactly, so the cast loses
// nothing.
std::vector<int> numbers(const EValueArray& array) {
    std::vector<int> out;
    for (const EValue* cell : heldPointers(array))
        out.push_back(static_cast<int>(cell->number()));
    return out;
}

} // namespace

TEST(HoCoreCommands, arithmeticStoresWhatEachRowComputes) {
    struct Case {
        const char* script;
        float expected;
    };
    // In math, * / and % bind tighter than + and -, and equals go from left to right: 10 - 4 - 1
    // is 5. An unusable operand leaves $r as it was, while a zero divisor stores 0. modulo cuts
    // both sides to whole numbers first, so 7.9 and 3.9 give 7 % 3 = 1, and 0.4 counts as 0.
    // Angles are in degrees. A left-out argument is 1 for cos and floor but 0 for sin. set_int
    // rounds halves away from zero.
    const Case cases[] = {
        {"math $r 2 + 3 * 4", 14},
        {"math $r 10 - 8 / 2 - 1", 5},
        {"math $r 8 / 2 * 3", 12},
        {"math $r 7 % 4 + 1", 4},
        {"set $r 9\n math $r 1", 9},       // one operand
        {"set $r 9\n math $r 1 + abc", 9}, // a text operand
        {"set $r 9\n math $r 1 +", 9},
        {"set $r 5\n add $r 2", 7},
        {"set $r 5\n sub $r abc", 5},
        {"set $r 5\n mul $r 3", 15},
        {"set $r 5\n div $r 0", 0},
        {"set $r 5\n div $r abc", 5},
        {"set $r 5\n modulo $r 0", 0},
        {"set $r 5\n modulo $r 0.4", 0},
        {"set $r -7\n modulo $r 3", -1},
        {"set $r 7.9\n modulo $r 3.9", 1},
        {"abs $r -2.5", 2.5f},
        {"sqrt $r 16", 4},
        {"pow $r 2 10", 1024},
        {"cos $r", 0.99985f},
        {"sin $r", 0},
        {"sin $r 90", 1},
        {"atan $r 1 -1", 135},
        {"atan $r", 0},
        {"floor $r -1.5", -2},
        {"floor $r", 1},
        {"set_int $r 2.5", 3},
        {"set_int $r -2.5", -3},
        {"set_int $r 2.49", 2},
        {"text_to_number +125 $r", 125},
        {"text_to_number abc $r", 0},
        {"set $r 4\n text_to_number 7 $r", 4}, // not a text: nothing
    };
    // A new Room for each row keeps the $r of one row out of the next. Rows that store nothing
    // must not report an error either.
    for (const Case& c : cases) {
        Room room(std::string("init {\n") + c.script + "\n}\n");
        EXPECT_NEAR(room.number("$r"), c.expected, 1e-4) << c.script;
        EXPECT_TRUE(room.host.takeErrors().empty()) << c.script;
    }

    // An unknown operator, unlike an unusable operand, is reported; $r still keeps its 9.
    Room invalid("init {\n set $r 9\n math $r 1 , 2\n}\n");
    EXPECT_EQ(invalid.number("$r"), 9);
    EXPECT_EQ(invalid.host.takeErrors(), (Lines{"Error: Invalid math operand \",\""}));
}

TEST(HoCoreCommands, conditionsChainWithoutPrecedence) {
    struct Case {
        const char* condition;
        const char* taken;
    };
    // Numbers closer than a small tolerance are equal, so 1 is not less than 1.00005. The chain
    // goes from left to right: 1 = 2 | 1 = 1 gives true, and & 1 = 2 then makes it false. A false
    // start does not end an "and" chain: 1 = 2 & 1 = 1 is false, but the | 1 = 1 after it makes
    // the whole true.
    const Case cases[] = {
        {"if 1 = 1", "then"},
        {"if 1 <> 1", "else"},
        {"if 1 = 1.00005", "then"},
        {"if 1 < 1.00005", "else"},
        {"if2 1 = 1 & 2 = 2", "then"},
        {"if2 1 = 1 & 2 = 3", "else"},
        {"if2 1 = 2 | 2 = 2", "then"},
        {"if2 1 = 2 | 2 = 3", "else"},
        {"if3 1 = 1 | 1 = 2 & 1 = 2", "then"}, // a true first comparison ends an "or"
        {"if3 1 = 2 | 1 = 1 & 1 = 2", "else"},
        {"if3 1 = 2 & 1 = 1 | 1 = 1", "then"},
        {"if4 1 = 1 & 2 = 2 & 3 = 3 & 4 = 5", "else"},
    };
    for (const Case& c : cases) {
        Room room(std::string("init {\n") + c.condition + " { record then } else { record else }\n}\n");
        EXPECT_EQ(room.taken(), (Lines{c.taken})) << c.condition;
        EXPECT_TRUE(room.host.takeErrors().empty()) << c.condition;
    }

    // Without the operator between the comparisons neither block runs, and the script error flag
    // is set.
    Room missing("init {\n if2 1 = 1 { record then } else { record else }\n}\n");
    EXPECT_TRUE(missing.taken().empty());
    EXPECT_EQ(missing.host.takeErrors(), (Lines{"Error: Missing logic operand"}));
    EXPECT_TRUE(missing.host.state.scriptErrorFlag);

    // An unknown operator is reported, but a block still runs: with 1 = 1 true and 1 = 2 false the
    // "then" side is taken.
    Room unknown("init {\n if2 1 = 1 ^ 1 = 2 { record then } else { record else }\n}\n");
    EXPECT_EQ(unknown.taken(), (Lines{"then"}));
    EXPECT_EQ(unknown.host.takeErrors(), (Lines{"Error: Unknown logic operand \"^\""}));
}

TEST(HoCoreCommands, loopsRestoreTheirVariable) {
    // The first loop counts 5, 3, 1. Without a step the second does not count down, so it makes no
    // pass. The third makes three passes although its block sets $i to 100, so the count does not
    // depend on the variable; afterwards $i is "keep" again. $a_01 is never set, yet for_each
    // visits it as an empty cell, recorded as "?", and $v ends empty as it began.
    Room room("init {\n set $i keep\n"
              " for $i 5 1 -2 { record $i }\n record none\n for $i 5 1 { record $i }\n"
              " for $i 1 3 { set $i 100\n record x }\n record $i\n"
              " set $n 0\n while $n < 3 { add $n 1\n record w }\n"
              " set $a_00 1\n set $a_02 3\n for_each $v $a { record each $v }\n record $v\n}\n");
    EXPECT_EQ(room.taken(), (Lines{"5", "3", "1", "none", "x", "x", "x", "keep", "w", "w", "w", "each 1", "each ?",
                                   "each 3", "?"}));
}

TEST(HoCoreCommands, forEachWalksAGroupThatItsBlockShrinks) {
    // The block drops a member before it records, so each "seen" stands for one pass.
    Room room("fun walk {\n for_each $e $g { call &drop\n record seen }\n}\n");
    // Real elements, of no scene: once a test of the program has installed the scene layer's
    // value hooks, they read every element value as an ESceneElement.
    std::list<ESceneElement> elements;
    // A list keeps its elements in place as it grows, so the links to the earlier ones stay good.
    ESceneGroup group;
    const auto add = [&] { group.members.append(ESceneElementLink(&elements.emplace_back())); };
    for (int i = 0; i < 3; ++i)
        add();
    room.variable("$g")->setGroup(&group);
    // A value to recognize: the walk has to give it back to $e when it ends.
    room.variable("$e")->setNumber(7);

    HoScriptFunction* drop = room.context->findOrCreateFunction("drop");
    drop->callbackArgument = &group;
    drop->nativeCallback = [](void* argument, HoScriptCommand*) {
        static_cast<ESceneGroup*>(argument)->members.removeAt(0);
    };
    // With members A, B, C: the first pass takes A and drops it, leaving B, C; the second takes
    // slot 1, now C, and drops B; slot 2 is then past the end.
    room.context->findOrCreateFunction("walk")->call(true, nullptr);
    // Three members, one dropped per pass: the walk sees the first and then the third slot.
    EXPECT_EQ(room.taken(), (Lines{"seen", "seen"}));
    EXPECT_EQ(room.number("$e"), 7);

    // A function with neither body nor callback is ignored: every member is seen.
    drop->nativeCallback = nullptr;
    // One member is left from the first walk, so three more make the four lines expected below.
    for (int i = 0; i < 3; ++i)
        add();
    room.context->findOrCreateFunction("walk")->call(true, nullptr);
    EXPECT_EQ(room.taken(), (Lines{"seen", "seen", "seen", "seen"}));
}

TEST(HoCoreCommands, callsPassArgumentsByValueAndAfterBlocksWait) {
    // f changes its own %p and $x keeps "orig". Inside execute_immediately the delays do not
    // count: the blocks run in the order of the text, a before b though its time is longer, and
    // both before "done".
    Room room("fun f %p {\n set %p changed\n record %p\n}\n"
              "init {\n set $x orig\n call f $x\n record $x\n"
              " execute_immediately { after 0.5 { record a }\n after 0.2 { record b } }\n record done\n}\n");
    EXPECT_EQ(room.taken(), (Lines{"changed", "orig", "a", "b", "done"}));
    EXPECT_EQ(room.context->delayedCount(), 0);

    Room later("init {\n after 0.02 { record after }\n after_fx 0.01 { record fx }\n}\n");
    // Two blocks are waiting, but the activity counter stands at 1.
    EXPECT_EQ(later.host.state.activityCounter, 1);
    // A tick is a hundredth of a second here: the 0.01 block runs on the first and the 0.02 block
    // on the second.
    later.ticks(1);
    EXPECT_EQ(later.taken(), (Lines{"fx"}));
    later.ticks(1);
    EXPECT_EQ(later.taken(), (Lines{"after"}));
}

TEST(HoCoreCommands, randomDrawsAndShufflesStayInRange) {
    Room room("fun roll %lo %hi {\n set_random $r %lo %hi\n}\n");
    HoScriptFunction* roll = room.context->findOrCreateFunction("roll");
    // The call is put together by hand so that one parsed function serves every range: parameter 0
    // is the function, 1 and 2 are its arguments %lo and %hi.
    HoScriptCommand* call = room.context->newCommand(HoScriptRegistry::findText("call"));
    call->parameters[0].setFunction(roll);
    struct Range {
        float low, high;
        std::set<int> expected;
    };
    // Both ends belong to the range, also for negative numbers; equal ends leave a single value.
    // With 10000 draws over at most six values, a value that never shows up points to a wrong
    // range, not to chance.
    const Range ranges[] = {{1, 6, {1, 2, 3, 4, 5, 6}}, {-3, -1, {-3, -2, -1}}, {3, 3, {3}}};
    for (const Range& range : ranges) {
        call->parameters[1].setNumber(range.low);
        call->parameters[2].setNumber(range.high);
        std::set<int> seen;
        for (int i = 0; i < 10000; ++i) {
            roll->callWithArguments(*room.context, *call);
            float value = room.number("$r");
            ASSERT_EQ(value, std::floor(value));
            seen.insert(static_cast<int>(value));
        }
        EXPECT_EQ(seen, range.expected) << range.low << ".." << range.high;
    }

    // Seeded: the same permutation every time; bounds past the items stay inside them.
    std::vector<int> first;
    for (int run = 0; run < 2; ++run) {
        // The first two numbers are the seed, the last two the bounds of the part to shuffle.
        Room shuffle("fun go {\n shuffle_array_a $a 7 3 0 10\n}\n");
        EValueArray* array = numberedArray(shuffle, "$a", 10);
        shuffle.context->findOrCreateFunction("go")->call(true, nullptr);
        std::vector<int> order = numbers(*array);
        if (run == 0)
            first = order;
        EXPECT_EQ(order, first);
        std::sort(order.begin(), order.end());
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
    // Guards against a shuffle that does nothing, which would pass the checks above.
    EXPECT_NE(first, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // Bounds beyond the end, negative bounds and missing seeds, each with a short and a long
    // array. Once sorted, the cells must be 0 to count - 1 again: none lost and none doubled.
    for (const char* arguments : {"1 2 5 100", "? ? -1 -1", "? ? -5 3", "1 1 0 40000"}) {
        for (int count : {10, 40000}) {
            Room shuffle(std::string("fun go {\n shuffle_array_a $a ") + arguments + "\n shuffle_array $a\n}\n");
            EValueArray* array = numberedArray(shuffle, "$a", count);
            shuffle.context->findOrCreateFunction("go")->call(true, nullptr);
            std::vector<int> order = numbers(*array);
            std::sort(order.begin(), order.end());
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(order[i], i) << arguments << " " << count;
        }
    }
}

// After a seeded shuffle the generator is seeded again from the calendar clock, the one the time
// commands read: with the clock put in, the draws that follow are those of that second's seed,
// so a script plays the same way whenever it runs. Rows: two clocks; control, no seed (a seed
// of -1, not a number): no new seed, the draws go on from the running generator.
TEST(HoCoreCommands, aSeededShuffleReseedsFromTheCalendarClock) {
    struct Row {
        HoCalendarClock::Clock clock;
        uint32_t second;
        const char* shuffle;
    };
    const Row rows[] = {{[]() -> int64_t { return 1700000000; }, 1700000000u, "shuffle_array_a $a 7 3 0 10"},
                        {[]() -> int64_t { return 1700000001; }, 1700000001u, "shuffle_array_a $a 7 3 0 10"},
                        {[]() -> int64_t { return 1700000000; }, 99u, "shuffle_array_a $a ? ? 0 10"}};
    std::vector<std::vector<int>> seen;
    for (const Row& row : rows) {
        HoCalendarClock::set(row.clock);
        // A known starting state: the control row goes on from this seed, while the other rows
        // must replace it by the clock's second.
        KRandom::seedRand(99);
        Room room(std::string("fun go {\n ") + row.shuffle + "\n shuffle_array $b\n}\n");
        numberedArray(room, "$a", 10);
        EValueArray* drawn = numberedArray(room, "$b", 10);
        room.context->findOrCreateFunction("go")->call(true, nullptr);
        // The same draws from the seed the row expects, without the seeded shuffle.
        KRandom::seedRand(row.second);
        // 22 is the number of draws the unseeded shuffle takes for ten cells. It has to follow
        // shuffle_array_a: if that draws more or less often, the control row no longer lines up.
        if (row.second == 99u) // the unseeded shuffle draws from the running generator first
            for (int i = 0; i < 22; ++i)
                KRandom::rand();
        Room plain("fun go {\n shuffle_array $b\n}\n");
        EValueArray* expected = numberedArray(plain, "$b", 10);
        plain.context->findOrCreateFunction("go")->call(true, nullptr);
        EXPECT_EQ(numbers(*drawn), numbers(*expected)) << row.shuffle << " at " << row.second;
        seen.push_back(numbers(*drawn));
    }
    // The clock is static, so it is reset for the tests that follow.
    HoCalendarClock::set(nullptr);
    // One second apart gives another order, so the comparison in the loop really depends on the
    // seed.
    EXPECT_NE(seen[0], seen[1]);
}

TEST(HoCoreCommands, signalsFireWaitAndAbort) {
    Room room("on go { signal s 0.5 }\n"
              "on s { record s }\n"
              "on stop { abort s }\n"
              "on hold { wait w { record waited } }\n"
              "on w { record w }\n");
    // The first tick runs "go", which sends s with a delay of 0.5, or 50 ticks. The loop expects
    // nothing for 49 ticks and the line on the 50th.
    room.context->findOrCreateSignal("go")->pending = 1;
    room.ticks(1);
    for (int step = 1; step <= 50; ++step) {
        room.ticks(1);
        ASSERT_EQ(room.taken().empty(), step < 50) << step;
    }

    // Ten ticks in, s is still on its way when "stop" aborts it. The 60 ticks after that go past
    // the time it was due.
    room.context->findOrCreateSignal("go")->pending = 1;
    room.ticks(10);
    room.context->findOrCreateSignal("stop")->pending = 1;
    room.ticks(60);
    EXPECT_TRUE(room.taken().empty());

    // "hold" stops at its wait and marks w as waited for. When w comes, the rest of "hold" runs
    // before w's own handler.
    room.context->findOrCreateSignal("hold")->pending = 1;
    room.ticks(2);
    EXPECT_TRUE(room.taken().empty());
    EXPECT_TRUE(room.context->findOrCreateSignal("w")->waited);
    room.context->findOrCreateSignal("w")->pending = 1;
    room.ticks(1);
    EXPECT_EQ(room.taken(), (Lines{"waited", "w"}));

    // With active at 0 a pending w no longer runs its handler.
    room.context->findOrCreateSignal("w")->active.setNumber(0);
    room.context->findOrCreateSignal("w")->pending = 1;
    room.ticks(1);
    EXPECT_TRUE(room.taken().empty());
}

TEST(HoCoreCommands, textsJoinParameters) {
    // A gap writes nothing; an empty value writes "?".
    Room room("fun p {\n print ?x b 2.5 $empty 3\n}\n"
              "init {\n set_text $t k 7\n set_text $u ?x a ?y 1.25 $empty\n}\n");
    // The print statement is joined directly, without running p. The gap ?x leaves no text, but
    // the space after it stays, so the line starts with one. 2.5 gets two decimals, a whole number
    // none.
    EXPECT_EQ(HoTextCommands::joinParameters(*room.context, *room.firstStatement("p"), 0, 7, true), " b 2.50 ? 3");
    EXPECT_STREQ(room.variable("$t")->text(), "k7");
    // Compares the pointers, not the letters: set_text stores the joined text as a shared name in
    // the name table.
    EXPECT_EQ(room.variable("$t")->text(), gameNames().findName("k7"));
    EXPECT_STREQ(room.variable("$u")->text(), "a1.25?");
}
