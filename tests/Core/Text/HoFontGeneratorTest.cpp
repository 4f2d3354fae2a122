#include "Core/Text/HoFontGenerator.h"

#include "Core/Text/HoFont.h"
#include "Core/Text/HoFontList.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Resources/HoResourceManager.h"
#include "Platform/System/KLog.h"
#include "support/TestEnvironment.h"
#include "Resources/TestResourceFixture.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::TempDir;
using testsupport::writeFile;

namespace {

struct Expected {
    int index;
    const char* name;
    int size;
    int spacing;
    int fileIndex;
};

void expectFonts(const char* text, std::initializer_list<Expected> expected) {
    std::string copy = text;
    HoFontGenerator generator;
    generator.parse(copy.data());
    ASSERT_EQ(generator.fonts().count(), static_cast<int>(expected.size())) << text;
    int i = 0;
    for (const Expected& e : expected) {
        const HoFontGenerator::FontData* f = generator.fonts()[i++];
        EXPECT_EQ(f->index, e.index) << text;
        EXPECT_STREQ(f->fontName, e.name) << text;
        EXPECT_EQ(f->size, e.size) << text;
        EXPECT_EQ(f->lineSpacing, e.spacing) << text;
        EXPECT_EQ(f->fileIndex, e.fileIndex) << text;
    }
}

} // namespace

TEST(HoFontGenerator, fontListWords) {
    expectFonts("Arial=24 Title=40/6 =1/3", {{1, "Arial", 24, 0, -1}, {2, "Title", 40, 6, -1}, {3, "Arial", 24, 3, 1}});
    expectFonts("Body=big Plain", {{1, "Body", 10, 0, -1}, {2, "Plain", 10, 0, -1}});
    // A comment word is skipped alone; an alias without digits takes no number.
    expectFonts(";note A=12\n=x B=14", {{1, "A", 12, 0, -1}, {2, "B", 14, 0, -1}});
    // An alias without spacing keeps its target's; an alias of an alias uses the real files.
    expectFonts("T=30/5 =1 =2/9", {{1, "T", 30, 5, -1}, {2, "T", 30, 5, 1}, {3, "T", 30, 9, 1}});
    expectFonts("", {});
}

TEST(HoFontGenerator, generatesResourcesWithPageNamesByFormat) {
    TempDir dir;
    writeFile(dir.path() / "data/texts/fonts.cfg", "Arial=24 Title=40/6 =1/3");
    testsupport::BaseFolder base(dir.path());
    struct Case {
        int format;
        const char* page;
    } cases[] = {{0, "data/texts/font_2_0.dds"}, {2, "data/texts/font_2_0.png"}, {4, "data/texts/font_2_0.tga"}};
    for (const Case& c : cases) {
        HoResourceManager manager(nullptr);
        HoFontList fonts(manager);
        fonts.generate(c.format, true);
        ASSERT_EQ(fonts.count(), 4);
        EXPECT_STREQ(fonts.font(2)->pagePath, c.page);
        EXPECT_STREQ(fonts.font(3)->path, "data/texts/font_1.ktext");
        EXPECT_NE(fonts.font(3), fonts.font(1)); // an alias keeps its own line spacing
        EXPECT_EQ(fonts.font(3)->lineSpacing, 3);
        EXPECT_EQ(fonts.font(1)->lineSpacing, 0);
        EXPECT_EQ(fonts.font(0), fonts.font(1));
        EXPECT_EQ(fonts.font(-1), nullptr);
        EXPECT_EQ(fonts.getFont(1), nullptr); // nothing loads until used
        fonts.useFont(7, true);               // out of range: nothing
    }
}

TEST(HoFontGenerator, garbageFontListsNeverCrash) {
    KLog::setEcho(false);
    std::string garbage;
    for (int i = 0; i < 4000; ++i)
        garbage += static_cast<char>((i * 131 + 7) % 256);
    garbage += "=99999999999/99999999999 a=/ /= ==";
    HoFontGenerator generator;
    generator.parse(garbage.data());
    KLog::setEcho(true);
    SUCCEED();
}

// A listed font whose files are missing is told to the author, naming the file.
TEST(HoFontGenerator, missingFontFilesAreTold) {
    TempDir dir;
    writeFile(dir.path() / "data/texts/fonts.cfg", "Body=24 Title=40");
    // Font 1 has its description but not its page; font 2 has nothing.
    writeFile(dir.path() / "data/texts/font_1.ktext",
              testsupport::readFile(testsupport::sourceDir() / "data/texts/font_1.ktext"));
    testsupport::BaseFolder base(dir.path());
    HoResourceManager manager(nullptr);
    HoFontList fonts(manager);
    KLog::clear();
    HoAuthorReport::reset(); // the test above met the same mistakes
    fonts.generate(2, true);
    fonts.useFont(1, true);
    fonts.useFont(2, true);
    const std::string log = KLog::contents();
    EXPECT_NE(log.find("Error in data/texts/font_1.ktext: font page data/texts/font_1_0.png does not exist"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Error in data/texts/fonts.cfg: font 2 has no file data/texts/font_2.ktext"), std::string::npos)
        << log;
}
