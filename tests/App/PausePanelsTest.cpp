#include "DemoRunFixture.h"
#include "Platform/Files/KResourceFile.h"
#include "Platform/Files/KZipArchive.h"
#include "Platform/Files/KZipWriter.h"
#include "support/TestEnvironment.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace {

// A new profile "Ada", Play, the intro cut short: chapter one's hall.
std::string adaInTheHall(bool xml) {
    return adaPlaysTheIntro(xml) + "at 500 press\n"
                                   "at 550 release\n"
                                   "await demo: hall entered 20000\n";
}

constexpr const char* kPaused = "at 500 key Escape\n"
                                "await demo: paused 3000\n";
constexpr const char* kWindowAwayAndBack = "at 300 focus lost\n"
                                           "at 500 focus gained\n"
                                           "await demo: resumed 3000\n";

// A panel the pause menu opens over itself, and the line its leave says.
struct Panel {
    const char* opens; // from the menu's "demo: paused"
    const char* left;
    const char* flag;
};

const Panel kGuide{"at 300 move 512 590\n"
                   "at 360 press\n"
                   "at 400 release\n"
                   "await demo: guide from the pause menu 3000\n"
                   "await demo: guide 3000\n",
                   "demo: guide closed", "##guide_open"};
const Panel kOptions{"at 300 move 512 450\n"
                     "at 360 press\n"
                     "at 400 release\n"
                     "await demo: options 3000\n",
                     "demo: options saved", "##options_open"};

// The pause menu's Save and go to the title, once the panel over it has faded out.
constexpr const char* kSaveAndGoToTheTitle = "at 700 move 512 520\n"
                                             "at 760 press\n"
                                             "at 800 release\n"
                                             "await demo: save and go to the title 3000\n"
                                             "await demo: menu 10000\n";
// Continue on the title: the saved hall.
constexpr const char* kContinue = "at 3000 move 512 500\n"
                                  "at 3060 press\n"
                                  "at 3100 release\n"
                                  "await demo: profile loaded 20000\n";

// Three Escapes in the game: the pause menu, the game again, the pause menu.
constexpr const char* kPauseResumePause = "at 2100 key Escape\n"
                                          "await demo: paused 3000\n"
                                          "at 500 key Escape\n"
                                          "await demo: back to the game 3000\n"
                                          "at 500 key Escape\n"
                                          "await demo: paused 3000\n";

struct PanelReturnCase {
    const char* what;
    const Panel* panel;
    bool windowReturn; // the window goes to the background and back over the panel
};

void PrintTo(const PanelReturnCase& row, std::ostream* out) {
    *out << row.what;
}

class PanelOverThePauseMenu : public ::testing::TestWithParam<PanelReturnCase> {};

// The guide or the options over the pause menu stay in front when the window comes back: Escape
// leaves them for the menu, still paused under them, whose Save and go to the title keeps no
// flag of them, so that after Continue Escape pauses, resumes and pauses.
TEST_P(PanelOverThePauseMenu, EscapeLeavesItForTheMenu) {
    const PanelReturnCase& row = GetParam();
    const std::string flag = row.panel->flag;
    expectDemoRunPasses(
        adaInTheHall(false) + kPaused + row.panel->opens + (row.windowReturn ? kWindowAwayAndBack : "") +
        "at 500 key Escape\n"
        "await " +
        row.panel->left +
        " 3000\n"
        "at 500 count 0 demo: back to the game\n"
        "at 500 var ##paused 1\n"
        "at 500 var " +
        flag + " 0\n" + kSaveAndGoToTheTitle + kContinue + "at 2000 var " + flag + " 0\n" + kPauseResumePause);
}

INSTANTIATE_TEST_SUITE_P(Demo, PanelOverThePauseMenu,
                         ::testing::Values(PanelReturnCase{"guide, the window away and back", &kGuide, true},
                                           PanelReturnCase{"guide", &kGuide, false},
                                           PanelReturnCase{"options, the window away and back", &kOptions, true},
                                           PanelReturnCase{"options", &kOptions, false}),
                         [](const ::testing::TestParamInfo<PanelReturnCase>& info) {
                             return testNameOfRow(info.param.what);
                         });

// A save that says a panel is open (as one written before the panels were left first could):
// the XML save's game scene variable rewritten between two runs.
struct SavedFlagCase {
    const char* what;
    const Panel* panel;
    const char* saved; // the flag's value in the save
};

void PrintTo(const SavedFlagCase& row, std::ostream* out) {
    *out << row.what;
}

// Rewrites the number of the game scene variable name in the profile's XML "game.sav".
void rewriteSavedNumber(const std::filesystem::path& home, const std::string& name, const std::string& number) {
    std::filesystem::path save;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
        if (entry.path().filename() == "game.sav")
            save = entry.path();
    ASSERT_FALSE(save.empty());
    std::unique_ptr<KZipArchive> archive = KZipArchive::load(save.string(), "");
    ASSERT_NE(archive, nullptr);
    std::unique_ptr<KResourceFile> entry = archive->open("data.xml");
    ASSERT_NE(entry, nullptr);
    std::string text(size_t(entry->size()), '\0');
    entry->read(text.data(), text.size());
    entry.reset();
    archive.reset();
    const size_t variable = text.find("name=\"" + name + "\"");
    ASSERT_NE(variable, std::string::npos);
    const std::string written = "type=\"float\" value=\"";
    const size_t at = text.find(written, variable);
    ASSERT_NE(at, std::string::npos);
    const size_t start = at + written.size();
    text.replace(start, text.find('"', start) - start, number);
    ASSERT_TRUE(KZipWriter::writeSingleEntry(save.string(), "data.xml", text));
}

class SavedPanelFlag : public ::testing::TestWithParam<SavedFlagCase> {};

// Continue into a save whose flag says the guide or the options are open: none is, and the first
// Escape pauses.
TEST_P(SavedPanelFlag, TheFirstEscapePauses) {
    const SavedFlagCase& row = GetParam();
    testsupport::IsolatedHome home;
    expectDemoRunPassesAtHome(adaInTheHall(true) + kPaused + row.panel->opens +
                              "at 500 key Escape\n"
                              "await " +
                              row.panel->left + " 3000\n" + kSaveAndGoToTheTitle);
    rewriteSavedNumber(home.path(), row.panel->flag, row.saved);
    expectDemoRunPassesAtHome(std::string("frame 20\n"
                                          "never Error\n"
                                          "never ERROR\n"
                                          "never ") +
                              row.panel->left +
                              "\n"
                              "config serialization.xml 1\n"
                              "at 2050 press\n"
                              "at 2100 release\n"
                              "await demo: menu 10000\n" +
                              kContinue + "at 2000 var " + row.panel->flag + " " + row.saved + "\n" +
                              kPauseResumePause + "at 500 var " + row.panel->flag + " 0\n");
}

INSTANTIATE_TEST_SUITE_P(
    Demo, SavedPanelFlag,
    ::testing::Values(SavedFlagCase{"guide open", &kGuide, "1"}, SavedFlagCase{"guide closed", &kGuide, "0"},
                      SavedFlagCase{"options open", &kOptions, "1"}, SavedFlagCase{"options closed", &kOptions, "0"}),
    [](const ::testing::TestParamInfo<SavedFlagCase>& info) { return testNameOfRow(info.param.what); });

// The key picked with the pointer low: the bar opens, and once the key has landed its name
// plate ("Brass key") shows over the bar's left end, beside where the pause menu's lower-left
// border lies.
struct ItemPlateCase {
    const char* what;
    const char* steps; // 2.4 s after the pick, the plate showing
};

void PrintTo(const ItemPlateCase& row, std::ostream* out) {
    *out << row.what;
}

class ItemPlate : public ::testing::TestWithParam<ItemPlateCase> {};

// The plate goes with the pause: it never lies over the pause menu.
TEST_P(ItemPlate, GoesWithThePause) {
    expectDemoRunPasses(adaInTheHall(false) +
                        "at 500 move 420 650\n"
                        "at 560 press\n"
                        "at 600 release\n"
                        "at 700 log demo: picked key\n"
                        "at 800 move 420 740\n"
                        "at 2400 brightness 150 255 in 195 625 100 22\n" +
                        GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, ItemPlate,
    ::testing::Values(ItemPlateCase{"Escape", "at 2500 key Escape\n"
                                              "await demo: paused 3000\n"
                                              "at 300 brightness 0 90 in 195 625 100 22\n"},
                      ItemPlateCase{"no Escape", "at 2900 brightness 150 255 in 195 625 100 22\n"}),
    [](const ::testing::TestParamInfo<ItemPlateCase>& info) { return testNameOfRow(info.param.what); });

} // namespace
