#include "MiniGames/Credits/CreditsSheet.h"

#include "Core/Resources/HoAuthorReport.h"
#include "Platform/System/KLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* kStyles = "<Styles><Style ss:ID=\"Default\"/>"
                      "<Style ss:ID=\"head\"><Font ss:Bold=\"1\"/><Alignment ss:Horizontal=\"Center\"/></Style>"
                      "<Style ss:ID=\"name\"><Alignment ss:Horizontal=\"Left\"/></Style></Styles>";

std::string workbook(const std::string& rows, const std::string& styles = kStyles) {
    return std::string("<?xml version=\"1.0\"?><Workbook>") + styles + "<Worksheet><Table>" + rows +
           "</Table></Worksheet></Workbook>";
}

std::string row(const std::string& text, const std::string& style = "name", const std::string& attributes = "") {
    return "<Row" + attributes + "><Cell ss:StyleID=\"" + style + "\"><Data>" + text + "</Data></Cell></Row>";
}

std::vector<int> columnsOf(const CreditsSheet& sheet) {
    std::vector<int> columns;
    for (const CreditsEnty& entry : sheet.entries)
        columns.push_back(entry.column);
    return columns;
}

// A heading, count names, then a heading.
CreditsSheet names(int count, int split) {
    std::string rows = row("Cast", "head");
    for (int i = 0; i < count; ++i)
        rows += row("Name " + std::to_string(i));
    rows += row("Thanks", "head");
    CreditsSheet sheet;
    EXPECT_TRUE(sheet.parse(workbook(rows)));
    sheet.layOutColumns(split);
    return sheet;
}

} // namespace

TEST(CreditsSheet, RowsGapsCellsAndStylesReadAsLines) {
    CreditsSheet sheet;
    ASSERT_TRUE(sheet.parse(workbook(row("Title", "head") +
                                     "<Row><Cell><Data>Two</Data></Cell><Cell><Data>cells</Data></Cell></Row>" +
                                     row("Fifth", "name", " ss:Index=\"5\"") + "<Row/>" +
                                     row("Back", "name", " ss:Index=\"2\"") + "<Row><Cell/></Row>")));
    ASSERT_EQ(sheet.styles.size(), 3u);
    EXPECT_TRUE(sheet.styles[1].bold && sheet.styles[1].centred);
    EXPECT_FALSE(sheet.styles[2].bold || sheet.styles[2].centred);
    struct Expected {
        const char* text; // null: an empty line
        int row;
        const char* style;
    } expected[] = {{"Title", 1, "head"}, {"Two", 2, "Default"}, {nullptr, 3, "Default"}, {nullptr, 4, "Default"},
                    {"Fifth", 5, "name"}, {nullptr, 6, "Default"}, {"Back", 2, "name"},   {"", 3, "Default"}};
    ASSERT_EQ(sheet.entries.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const CreditsEnty& entry = sheet.entries[i];
        EXPECT_EQ(entry.hasText, expected[i].text != nullptr) << i;
        if (expected[i].text) {
            EXPECT_EQ(entry.text, expected[i].text) << i;
        }
        EXPECT_EQ(entry.row, expected[i].row) << i;
        EXPECT_EQ(entry.styleId, expected[i].style) << i;
    }
}

TEST(CreditsSheet, GarbageAndHugeGapsReadSafely) {
    CreditsSheet sheet;
    EXPECT_FALSE(sheet.parse("<Workbook><Worksheet"));
    EXPECT_TRUE(sheet.entries.empty());
    ASSERT_TRUE(sheet.parse(workbook(row("a") + row("b", "name", " ss:Index=\"2000000000\""))));
    EXPECT_EQ(sheet.entries.size(), CreditsSheet::kMaxEntries);
}

TEST(CreditsSheet, LongRunsOfNamesGoThreeToARow) {
    // Ten names stay one a row; eleven go centre, left, right from the first.
    EXPECT_EQ(columnsOf(names(10, 10)), std::vector<int>(12, 0));
    EXPECT_EQ(columnsOf(names(11, 10)), (std::vector<int>{0, 0, -1, 1, 0, -1, 1, 0, -1, 1, 1, -1, 0}));
    // Five names at split 3, then a centred line: the last row's two names go right and left.
    EXPECT_EQ(columnsOf(names(5, 3)), (std::vector<int>{0, 0, -1, 1, 1, -1, 0}));
    const CreditsSheet sheet = names(2, 10);
    EXPECT_TRUE(sheet.entries[0].bold);
    EXPECT_FALSE(sheet.entries[1].bold);
}

TEST(CreditsSheet, AStyleIdGivenTwiceKeepsItsFirstStyleAndTheLayoutEnds) {
    // "plain" (left), then "name" centred and "name" left; one "name" line, then twelve "plain".
    const std::string plain = "<Style ss:ID=\"plain\"><Alignment ss:Horizontal=\"Left\"/></Style>";
    const std::string centred = "<Style ss:ID=\"name\"><Alignment ss:Horizontal=\"Center\"/></Style>";
    const std::string left = "<Style ss:ID=\"name\"><Alignment ss:Horizontal=\"Left\"/></Style>";
    std::string rows = row("Ada", "name");
    for (int i = 0; i < 12; ++i)
        rows += row("Name " + std::to_string(i), "plain");
    const struct {
        const char* what;
        std::string styles;
        std::vector<int> columns;
        bool told;
    } cases[] = {
        // The centred "name" holds: Ada stands alone, the twelve go three to a row from the first.
        {"given twice",
         "<Styles>" + plain + centred + "\n" + left + "</Styles>",
         {0, 0, -1, 1, 0, -1, 1, 0, -1, 1, 0, -1, 1},
         true},
        // Without the centred one the run takes Ada in, as it always did.
        {"control", "<Styles>" + plain + left + "</Styles>", {-1, 1, 0, -1, 1, 0, -1, 1, 0, -1, 1, 0, -1}, false},
    };
    for (const auto& c : cases) {
        HoAuthorReport::reset();
        KLog::clear();
        CreditsSheet sheet;
        ASSERT_TRUE(sheet.parse(workbook(rows, c.styles), "data/c/credits.xml")) << c.what;
        sheet.layOutColumns(10);
        EXPECT_EQ(columnsOf(sheet), c.columns) << c.what;
        const std::string log = KLog::contents();
        EXPECT_EQ(log.find("Error in data/c/credits.xml, line 2: style id 'name' is given twice") != std::string::npos,
                  c.told)
            << c.what << log;
    }
    HoAuthorReport::reset();
}

TEST(CreditsSheet, TheColumnWalkEndsWhateverTheStylesSay) {
    // The styles as parse no longer keeps them: the run that "name" centred ends at its first
    // name and "name" left starts there again is walked back once, then stays one a row.
    CreditsSheet sheet;
    ASSERT_TRUE(
        sheet.parse(workbook(row("Ada", "name") + row("Bo", "plain") + row("Cy", "plain") + row("Dee", "plain"))));
    sheet.styles = {{"plain", false, false}, {"name", false, true}, {"name", false, false}};
    sheet.layOutColumns(2);
    EXPECT_EQ(columnsOf(sheet), (std::vector<int>{0, 0, 0, 0}));
}
