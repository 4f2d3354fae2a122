#include "Core/Base/Names/HoNames.h"
#include "Game/Commands/HoMainCommandTable.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Language/HoScriptRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {

void cmdOther(HoScriptContext&, HoScriptCommand&) {}

// A mini-game table with one name of its own and one the main table has too.
HoScriptCommandDescription gOtherRows[] = {
    {kCommandPlain, "only_in_other_table", "*", cmdOther},
    {kCommandPlain, "set", "vv", cmdOther},
    {kCommandPlain, "", "", nullptr},
};

} // namespace

TEST(HoMainCommandTable, everyRowIsFoundWithItsKindAndSignature) {
    // Other tests of the program may have registered tables of their own before: the registry
    // keeps every table for the whole run.
    HoMainCommandTable::registerOnce();
    const int tables = HoScriptRegistry::tableCount();
    HoMainCommandTable::registerOnce();
    EXPECT_EQ(HoScriptRegistry::tableCount(), tables) << "the main table registers once";
    // A name interned before its table registers is still found.
    const char* early = gameNames().intern("only_in_other_table");
    static std::once_flag once;
    std::call_once(once, [] { HoScriptRegistry::registerTable(gOtherRows, -1); });

    ASSERT_EQ(HoMainCommandTable::rowCount(), 286);
    const HoScriptCommandDescription* rows = HoMainCommandTable::rows();
    // A test's table put ahead of the main one (one that records "print") takes its names.
    std::set<std::string> takenAhead;
    for (int t = 0; t < HoScriptRegistry::tableCount() && HoScriptRegistry::table(t) != rows; ++t)
        for (const HoScriptCommandDescription* row = HoScriptRegistry::table(t); row->name[0]; ++row)
            takenAhead.insert(row->name);
    int nothing = 0;
    for (int i = 0; i < HoMainCommandTable::rowCount(); ++i) {
        const HoScriptCommandDescription& row = rows[i];
        if (!takenAhead.contains(row.name)) {
            EXPECT_EQ(HoScriptRegistry::find(gameNames().findName(row.name)), &row) << row.name;
        }
        EXPECT_EQ(row.signatureLength, static_cast<int>(std::strlen(row.signature))) << row.name;
        bool declaration = row.kind == kCommandInit || row.kind == kCommandFun || row.kind == kCommandTask;
        EXPECT_EQ(row.handler == nullptr, declaration) << row.name;
        if (row.handler == rows[0].handler)
            ++nothing;
    }
    // The accepted no-ops share the include row's empty handler.
    EXPECT_EQ(nothing, 36);
    EXPECT_EQ(HoScriptRegistry::find(early), &gOtherRows[0]);

    struct Expected {
        const char* name;
        int kind;
        const char* signature;
    };
    const Expected expected[] = {
        {"include", kCommandInclude, "x"}, {"init", kCommandInit, "B"},       {"if", kCommandPlain, "*x*bxb"},
        {"fun", kCommandFun, "fXXXXXXXXB"}, {"task", kCommandTask, "xvb"},    {"action", kCommandTask, "xvb"},
        {"on", kCommandOn, "aB"},           {"on_slide", kCommandEvent, "****B"}, {"on_hint", kCommandEvent, "B"},
        {"quit", kCommandPlain, ""},        {"fb_friend_for_zibo_id", kCommandPlain, "**"},
    };
    for (const Expected& e : expected) {
        const HoScriptCommandDescription* row = HoScriptRegistry::findText(e.name);
        ASSERT_NE(row, nullptr) << e.name;
        EXPECT_EQ(row->kind, e.kind) << e.name;
        EXPECT_STREQ(row->signature, e.signature) << e.name;
    }
    EXPECT_EQ(std::string(rows[0].name), "include");
    EXPECT_EQ(std::string(rows[285].name), "fb_friend_for_zibo_id");

    // The main table is searched first; the other table still answers its own names.
    EXPECT_EQ(HoScriptRegistry::findText("set"), &rows[24]);
    EXPECT_EQ(HoScriptRegistry::findText("only_in_other_table"), &gOtherRows[0]);
    EXPECT_EQ(HoScriptRegistry::findText("never_interned_command_name"), nullptr);
}
