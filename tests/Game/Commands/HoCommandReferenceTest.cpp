#include "Game/Commands/HoMainCommandTable.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

// docs/commands.md is written by tools/commandref from the rows of every registered table (./test
// fails when it is stale): every row needs its topic and sentence, and the committed file lists
// each command of the main table once.
TEST(CommandReference, ListsEveryRowOfTheMainTableWithItsSummary) {
    const std::string reference = testsupport::readFile(testsupport::sourceDir() / "docs/commands.md");
    const HoScriptCommandDescription* rows = HoMainCommandTable::rows();
    std::set<std::string> names;
    for (int i = 0; i < HoMainCommandTable::rowCount(); ++i)
        names.insert(rows[i].name);
    std::istringstream lines(reference);
    int listed = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("- `", 0) != 0)
            continue;
        const size_t end = line.find('`', 3);
        listed += end != std::string::npos && names.count(line.substr(3, end - 3)) ? 1 : 0;
    }
    EXPECT_EQ(listed, HoMainCommandTable::rowCount());

    for (int i = 0; i < HoMainCommandTable::rowCount(); ++i) {
        const HoScriptCommandDescription& row = rows[i];
        EXPECT_STRNE(row.topic, "") << row.name;
        EXPECT_STRNE(row.summary, "") << row.name;
        EXPECT_NE(reference.find(std::string("- `") + row.name + "`"), std::string::npos) << row.name;
    }
}
