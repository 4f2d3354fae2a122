#include "Game/Commands/HoMainCommandTable.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// docs/commands.md is written by tools/commandref from the rows (./test fails when it is stale):
// every row needs its topic and sentence, and the committed file lists each command once.
TEST(CommandReference, ListsEveryRowOfTheMainTableWithItsSummary) {
    const std::string reference = testsupport::readFile(testsupport::sourceDir() / "docs/commands.md");
    std::istringstream lines(reference);
    int listed = 0;
    for (std::string line; std::getline(lines, line);)
        listed += line.rfind("- `", 0) == 0;
    EXPECT_EQ(listed, HoMainCommandTable::rowCount());

    const HoScriptCommandDescription* rows = HoMainCommandTable::rows();
    for (int i = 0; i < HoMainCommandTable::rowCount(); ++i) {
        const HoScriptCommandDescription& row = rows[i];
        EXPECT_STRNE(row.topic, "") << row.name;
        EXPECT_STRNE(row.summary, "") << row.name;
        EXPECT_NE(reference.find(std::string("- `") + row.name + "`"), std::string::npos) << row.name;
    }
}
