/*
 * Pins down what the parser makes of script text, sound or broken: which position a word or block
 * lands in, which statements are dropped, and the exact source and line of each error. Most tests
 * build a Parsed, which runs its text through a fresh context during construction, and then look
 * at the resulting commands and the host's error list. Much of the checking concerns recovery,
 * that is, what is still kept once something in the text is wrong.
 */
#include "ScriptHostFixture.h"

#include "Core/Base/Names/HoNames.h"
#include "Script/Language/HoScriptBlock.h"
#include "Script/Language/HoScriptCommand.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace scripttest;
using Lines = std::vector<std::string>;

namespace {

// The members depend on their order: context comes from host and top from context, and the
// constructor body parses only after these are set. The source name is what error messages quote.
struct Parsed {
    FakeHost host;
    HoScriptContext* context = host.addScene("room1", "data/scenes/room1");
    HoScriptBlock* top = context->topBlock();

    explicit Parsed(const std::string& text, const char* source = "room1") {
        context->parseText(text.c_str(), top, source, false);
    }
    HoScriptCommand* at(int i) { return top->commands.get(i); }
};

// A missing token reads as an empty string, so a wrong kind of parameter fails the comparison
// instead of passing a null to std::string.
std::string token(const HoScriptParameter& parameter) {
    const char* text = parameter.asToken();
    return text ? text : "";
}

} // namespace

TEST(HoScriptParser, eachSyntaxErrorIsReportedOnceWithSourceAndLine) {
    ScriptFolder folder;
    FakeHost host;
    HoScriptContext* context = host.addScene("room1", "data/scenes/room1");
    context->parseFile("data/scripts/errors.script", context->topBlock());
    EXPECT_EQ(host.takeErrors(), (Lines{"Error in script data/scripts/errors.script, line 2: Unknown command bogus_command",
                                        "Error in script data/scripts/errors.script, line 3: Too many parameters",
                                        "Error in script data/scripts/errors.script, line 4: Block is not expected here",
                                        "Error in script data/scripts/errors.script, line 9: Found } without matching {",
                                        "Error in script data/scripts/errors.script, line 10: Parsing stopped!"}));
    // The unknown command leaves no statement, while both faulty "set" lines stay.
    EXPECT_EQ(commandNames(context->topBlock()), (Lines{"print", "set", "set", "print"}));
    EXPECT_TRUE(host.state.scriptErrorFlag);
    // The surplus word and the unexpected block are dropped; the statement keeps the rest.
    HoScriptCommand* set = context->topBlock()->commands[1];
    EXPECT_EQ(token(set->parameters[0]), "$a");
    EXPECT_EQ(token(set->parameters[1]), "1");

    context->parseFile("data/scripts/unclosed.script", context->topBlock());
    EXPECT_EQ(host.takeErrors(), (Lines{"Error in script data/scripts/unclosed.script, line 2: Expected } to close the block opened on this line"}));
    // The second file is appended to the same block: the first left statements 0 to 3, so index 5
    // is the second statement of this one. Its unclosed block keeps what was read before the text
    // ran out.
    HoScriptCommand* open = context->topBlock()->commands[5];
    ASSERT_EQ(open->name(), std::string("do"));
    EXPECT_EQ(commandNames(open->parameters[0].asBlock()), (Lines{"print"}));
}

TEST(HoScriptParser, wordsFillPositionsInOrderAndBlocksTakeTheNextBlockLetter) {
    Parsed p("if a = b { print then } else { print else }\n"
             "fun f %a %b {\n}\n"
             "if x = y\n"
             "set $v");
    ASSERT_EQ(p.top->commands.count(), 4);
    HoScriptCommand* branch = p.at(0);
    EXPECT_EQ(token(branch->parameters[0]), "a");
    EXPECT_EQ(token(branch->parameters[1]), "=");
    EXPECT_EQ(token(branch->parameters[2]), "b");
    ASSERT_NE(branch->parameters[3].asBlock(), nullptr);
    EXPECT_EQ(branch->parameters[3].asBlock()->locals, nullptr);
    EXPECT_EQ(token(branch->parameters[4]), "else");
    ASSERT_NE(branch->parameters[5].asBlock(), nullptr);

    // "X" letters keep the word as a final text; others stay raw tokens; a "B" block gets a table.
    HoScriptCommand* fun = p.at(1);
    EXPECT_EQ(fun->parameters[0].kind(), vtToken);
    EXPECT_EQ(fun->parameters[1].kind(), vtText);
    EXPECT_EQ(fun->parameters[1].text(), gameNames().findName("%a"));
    EXPECT_EQ(fun->parameters[2].kind(), vtText);
    EXPECT_TRUE(fun->parameters[3].isNone());
    // The block skips the unfilled word positions: the words take 0 to 2, yet the block sits at 9.
    ASSERT_NE(fun->parameters[9].asBlock(), nullptr);
    EXPECT_NE(fun->parameters[9].asBlock()->locals, nullptr);

    // Fewer words than letters leave the rest kind 0.
    for (int i = 3; i < 6; ++i)
        EXPECT_TRUE(p.at(2)->parameters[i].isNone());
    // Too few words are no error for the parser; whoever runs the statement has to expect an empty
    // position.
    EXPECT_TRUE(p.at(3)->parameters[1].isNone());
    EXPECT_TRUE(p.host.errors.empty());
}

TEST(HoScriptParser, aBraceOnTheNextLineIsAnUnknownCommandAndItsCloserEndsTheEnclosingBlock) {
    Parsed p("do\n{\nprint inner\n}\nprint dropped");
    EXPECT_EQ(commandNames(p.top), (Lines{"do", "print"}));
    EXPECT_TRUE(p.at(0)->parameters[0].isNone());
    EXPECT_EQ(p.host.takeErrors(), (Lines{"Error in script room1, line 2: Unknown command {",
                                          "Error in script room1, line 4: Found } without matching {",
                                          "Error in script room1, line 5: Parsing stopped!"}));

    Parsed nested("do {\ndo\n{\nprint a\n}\nprint b\n}\nprint c");
    // The stray "}" closes the outer block: "print b" lands at top level, and the last "}" is stray.
    ASSERT_EQ(commandNames(nested.top), (Lines{"do", "print"}));
    // The inner "{" opened nothing, so "print a" belongs to the outer block, beside the inner
    // "do".
    EXPECT_EQ(commandNames(nested.at(0)->parameters[0].asBlock()), (Lines{"do", "print"}));
}

TEST(HoScriptParser, silentStatementsAndCommentsLeaveNothing) {
    Parsed p("? x y\non_completed { print z }\n; print no\nprint yes ;print no\n\n\nprint yes2");
    EXPECT_EQ(commandNames(p.top), (Lines{"print", "print"}));
    // The text after ";" must not turn into a second word of the print.
    EXPECT_TRUE(p.at(0)->parameters[1].isNone());
    EXPECT_TRUE(p.host.errors.empty());
}

TEST(HoScriptParser, garbageAndDeepNestingNeverCrash) {
    // The fixed seed makes the bytes the same on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::string bytes(1 << 20, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    { Parsed p(bytes); }
    { Parsed p("do {\nif a = b { print x } else {\nprint"); }

    // The first brace stands once where a command is expected and once where "do" takes its block.
    for (const char* head : {"", "do "}) {
        Parsed deep(head + std::string(100000, '{') + "\nprint after");
        Lines errors = deep.host.takeErrors();
        ASSERT_FALSE(errors.empty());
        // The errors must not grow with the 100000 braces.
        EXPECT_LT(errors.size(), 100u);
        EXPECT_EQ(errors.back(), "Error in script room1, line 1: Blocks nested too deeply");
        // The rest of the text is dropped.
        for (const std::string& name : commandNames(deep.top))
            EXPECT_EQ(name, "do");
    }
}
