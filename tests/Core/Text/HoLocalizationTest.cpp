/*
 * Checks how localized texts are read from XML, in a spreadsheet form and a plain form, and how
 * they are looked up by key. Most tests write files into a temporary folder, make it the base
 * folder and call load, which picks the file by itself; one parses from memory. The name table and
 * the set of drawable characters are shared by the whole process, so checks that a name is absent
 * need strings that no other test interns.
 */
#include "Core/Text/HoLocalization.h"

#include "Core/Base/Text/EUtf8.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/System/KLog.h"
#include "Platform/Text/KTrueText.h"
#include "support/TestEnvironment.h"
#include "Resources/TestResourceFixture.h"

#include <gtest/gtest.h>

using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Five rows for three entries: a comment, a key with numeric character references, a key without a
// text cell, a row without cells, and a repeated key whose second text must not replace the first.
const char* kSpreadsheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<Workbook><Worksheet><Table>
  <Row><Cell><Data>;comment row</Data></Cell><Cell><Data>ignored</Data></Cell></Row>
  <Row><Cell><Data>loc_title</Data></Cell><Cell><Data>Caf&#233; &#1046;</Data></Cell></Row>
  <Row><Cell><Data>loc_only_key</Data></Cell></Row>
  <Row></Row>
  <Row><Cell><Data>loc_title</Data></Cell><Cell><Data>second wins nothing</Data></Cell></Row>
</Table></Worksheet></Workbook>)";

// Gives two entries. The commented key and the text without a key are dropped, while a key without
// a value stays as an empty text.
const char* kPlain = R"(<LOCALIZATION>
  <TEXT><TEXT_KEY>loc_plain</TEXT_KEY><TEXT_VALUE>Plain</TEXT_VALUE></TEXT>
  <TEXT><TEXT_KEY>;loc_skipped</TEXT_KEY><TEXT_VALUE>x</TEXT_VALUE></TEXT>
  <TEXT><TEXT_VALUE>no key</TEXT_VALUE></TEXT>
  <TEXT><TEXT_KEY>loc_empty</TEXT_KEY></TEXT>
</LOCALIZATION>)";

} // namespace

TEST(HoLocalization, spreadsheetRowsCommentsAndFirstEntryWins) {
    TempDir dir;
    writeFile(dir.path() / "data/texts/Localization.xml", kSpreadsheet);
    testsupport::BaseFolder base(dir.path());
    HoLocalization localization;
    localization.load();

    EXPECT_EQ(localization.entries().count(), 3);
    EXPECT_STREQ(localization.findText("loc_title"), "Caf\xC3\xA9 \xD0\x96");
    EXPECT_STREQ(localization.findText("loc_only_key"), "");
    // findName only looks and does not add, so null shows that the comment row never reached the
    // name table.
    EXPECT_EQ(gameNames().findName(";comment row"), nullptr);

    // Encoding 1 is the stored text itself; 2 is UTF-16 units.
    EXPECT_EQ(localization.findText("loc_title"), gameNames().findName("Caf\xC3\xA9 \xD0\x96"));
    // "Café Ж" is six units, so twelve bytes, low byte first. Unit 3 is U+00E9 with its low byte
    // at 6, and unit 5 is U+0416 with 0x16 at 10 and 0x04 at 11.
    std::string utf16 = localization.getLocalizedText("loc_title", kEncodingUtf16).value_or("");
    ASSERT_EQ(utf16.size(), 12u);
    EXPECT_EQ(static_cast<unsigned char>(utf16[6]), 0xE9);
    EXPECT_EQ(static_cast<unsigned char>(utf16[10]), 0x16);
    EXPECT_EQ(static_cast<unsigned char>(utf16[11]), 0x04);
    // A missing key is told apart from an empty text in every encoding.
    for (int encoding : {int(kEncodingUtf16), 1}) {
        // No value means an unknown key; a known key with nothing to say gives an empty string.
        EXPECT_FALSE(localization.getLocalizedText("loc_no_such_key", encoding).has_value());
        EXPECT_EQ(localization.getLocalizedText("loc_only_key", encoding), std::string());
    }
}

// As a spreadsheet program saves it: every name carries the "ss:" prefix (or another bound to
// the same namespace), and an empty cell is left out with the next cell's "ss:Index" column.
TEST(HoLocalization, spreadsheetWithNamespacePrefixesAndSkippedCells) {
    // Index counts columns from 1: an index of 1 changes nothing, 3 after the key leaves the text
    // column empty, and 2 on the first cell leaves the key empty. The x prefix is bound to the
    // same namespace, so its cells must be read as well.
    const std::string sheet = R"(<?xml version="1.0"?>
<?mso-application progid="Excel.Sheet"?>
<ss:Workbook xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet" xmlns:x="urn:schemas-microsoft-com:office:spreadsheet">
 <ss:Styles><ss:Style ss:ID="Default"/></ss:Styles>
 <ss:Worksheet ss:Name="Texts"><ss:Table ss:ExpandedColumnCount="3">
  <ss:Row><ss:Cell><ss:Data ss:Type="String">pre_one</ss:Data></ss:Cell><ss:Cell><ss:Data ss:Type="String">One</ss:Data></ss:Cell></ss:Row>
  <ss:Row><ss:Cell ss:Index="1"><ss:Data ss:Type="String">pre_two</ss:Data></ss:Cell><x:Cell><x:Data ss:Type="String">Two</x:Data></x:Cell></ss:Row>
  <ss:Row><ss:Cell><ss:Data ss:Type="String">pre_gap</ss:Data></ss:Cell><ss:Cell ss:Index="3"><ss:Data ss:Type="String">third column</ss:Data></ss:Cell></ss:Row>
  <ss:Row><ss:Cell ss:Index="2"><ss:Data ss:Type="String">no key column</ss:Data></ss:Cell></ss:Row>
  <ss:Row><ss:Cell><ss:Data ss:Type="String">;pre_comment</ss:Data></ss:Cell></ss:Row>
 </ss:Table></ss:Worksheet>
</ss:Workbook>)";
    HoLocalization localization;
    localization.parse(sheet.data(), sheet.size());
    // Only the comment row is dropped. A row with a text but no key is kept here, unlike in the
    // plain form. Fatal, because entry 3 is read below.
    ASSERT_EQ(localization.entries().count(), 4);
    EXPECT_STREQ(localization.findText("pre_one"), "One");
    EXPECT_STREQ(localization.findText("pre_two"), "Two");
    EXPECT_STREQ(localization.findText("pre_gap"), "") << "the second column is empty";
    EXPECT_STREQ(localization.entries()[3]->key, "") << "the first column is empty";
    EXPECT_STREQ(localization.entries()[3]->value, "no key column");
}

TEST(HoLocalization, plainFormAndFallbackOrder) {
    TempDir dir;
    // The only file in the folder, so load has to go past the spreadsheet's usual place to reach
    // it.
    writeFile(dir.path() / "Localization.loc", kPlain);
    testsupport::BaseFolder base(dir.path());
    HoLocalization localization;
    localization.load();
    EXPECT_STREQ(localization.findText("loc_plain"), "Plain");
    EXPECT_STREQ(localization.findText("loc_empty"), "");
    EXPECT_EQ(localization.findText(";loc_skipped"), nullptr);
    EXPECT_EQ(localization.entries().count(), 2);

    // An unknown key gives nothing and is not interned by asking.
    EXPECT_EQ(localization.findText("loc_never_seen_anywhere"), nullptr);
    EXPECT_EQ(gameNames().findName("loc_never_seen_anywhere"), nullptr);
    EXPECT_EQ(localization.findText(nullptr), nullptr);
}

TEST(HoLocalization, garbageAndMissingFilesLeaveTheTableEmpty) {
    KLog::setEcho(false);
    TempDir dir;
    testsupport::BaseFolder base(dir.path());
    HoLocalization localization;
    localization.load();
    EXPECT_EQ(localization.entries().count(), 0);

    // The tags are opened and never closed, and the bytes after them start with a zero and take on
    // every value.
    std::string garbage = "<Workbook><Worksheet><Table><Row><Cell>";
    for (int i = 0; i < 3000; ++i)
        garbage += static_cast<char>(i * 31 % 256);
    // The whole garbage, a cut inside the Worksheet tag just before its closing bracket, and an
    // empty file.
    for (size_t cut : {garbage.size(), size_t(20), size_t(0)}) {
        writeFile(dir.path() / "Localization.xml", garbage.substr(0, cut));
        localization.load();
        EXPECT_EQ(localization.entries().count(), 0);
    }
    writeFile(dir.path() / "Localization.xml", std::string(kSpreadsheet).substr(0, 300));
    localization.load(); // truncated in the middle of a row: parse error, empty table
    // The loc_title row is complete within the first 300 characters and still must not be found:
    // an error later in the file discards the rows read before it.
    EXPECT_EQ(localization.findText("loc_title"), nullptr);
    KLog::setEcho(true);
}

TEST(HoLocalization, characterSetsFeedTheDrawableTable) {
    KLog::setEcho(false);
    TempDir dir;
    testsupport::BaseFolder base(dir.path());
    HoResourceManager manager(nullptr);
    HoLocalization localization;

    localization.loadCharacterSets(manager);
    EXPECT_TRUE(localization.characterSets().empty());
    // Without any character sets the table holds its 96 basic characters.
    EXPECT_EQ(KTrueText::drawableCount(), 96u);

    // Number 3 is left out on purpose, so the set under number 4, which holds U+0417, must not be
    // reached.
    writeFile(dir.path() / "data/texts/Localization.cfg",
              "characters1=\xC3\xA9\xC3\xA8\ncharacters2=\xD0\x96\ncharacters4=\xD0\x97\n");
    // Emptied so that the line searched for below can only come from the second load.
    KLog::clear();
    HoResourceManager fresh(nullptr);
    localization.loadCharacterSets(fresh);
    EXPECT_EQ(localization.characterSets().size(), 2u); // stops at the first missing number
    // The first set is four bytes long but counts as 2, so characters are counted and not bytes.
    EXPECT_NE(KLog::contents().find("Number of characters #1: 2"), std::string::npos);
    EXPECT_TRUE(KTrueText::isDrawable(0x416));
    EXPECT_FALSE(KTrueText::isDrawable(0x417));
    KLog::setEcho(true);
}
