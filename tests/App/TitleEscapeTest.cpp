#include "DemoRunFixture.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The title's Escape after the intro was left by its pause menu's Save and go to the title.
struct TitleEscapeCase {
    const char* what;
    bool xml;          // the save form
    const char* steps; // on the title, timed from its "demo: menu"
};

void PrintTo(const TitleEscapeCase& row, std::ostream* out) {
    *out << row.what;
}

// The window goes to the background and comes back: the pause menu opens.
constexpr const char* kFocusLostAndBack = "at 1000 focus lost\n"
                                          "at 1200 focus gained\n"
                                          "await demo: paused 5000\n";

// A saved story with the key in the bar; Play and Start over: the intro again.
std::string storyStartedOver(bool xml) {
    return adaPlaysTheIntro(xml) + "at 500 press\n"
                                   "at 550 release\n"
                                   "await demo: hall entered 20000\n"
                                   "at 500 move 420 650\n"
                                   "at 560 press\n"
                                   "at 600 release\n"
                                   "at 700 log demo: picked key\n"
                                   "at 2000 key Escape\n"
                                   "await demo: paused 5000\n"
                                   "at 200 move 512 520\n"
                                   "at 260 press\n"
                                   "at 300 release\n"
                                   "await demo: save and go to the title 5000\n"
                                   "at 3000 move 512 420\n"
                                   "at 3060 press\n"
                                   "at 3100 release\n"
                                   "at 3200 log demo: start over asked\n"
                                   "at 3300 move 412 486\n"
                                   "at 3360 press\n"
                                   "at 3400 release\n"
                                   "await demo: intro 10000\n";
}

// The pause menu's Save and go to the title, once a panel left over it has faded out.
constexpr const char* kMenuToTheTitle = "at 700 move 512 520\n"
                                        "at 760 press\n"
                                        "at 800 release\n"
                                        "await demo: save and go to the title 5000\n"
                                        "await demo: menu 5000\n";

// In the intro of a story started over, the window goes to the background and comes back, and
// the pause menu it opens goes to the title.
std::string introLeftForTheTitle(bool xml) {
    return storyStartedOver(xml) + kFocusLostAndBack + kMenuToTheTitle;
}

class TitleEscape : public ::testing::TestWithParam<TitleEscapeCase> {};

// Escape on the title never starts the story: the title stays, and Continue brings back the
// saved hall with the key in the bar.
TEST_P(TitleEscape, KeepsTheSavedStory) {
    expectDemoRunPasses(introLeftForTheTitle(GetParam().xml) + GetParam().steps +
                        "at 3000 count 0 demo: intro over\n"
                        "at 3000 count 0 demo: chapter1 start\n"
                        "at 3100 move 512 500\n"
                        "at 3160 press\n"
                        "at 3200 release\n"
                        "await demo: profile loaded 20000\n"
                        "at 2000 var ##content_name chapter1\n"
                        "at 2000 var ##inventory_items 1\n");
}

constexpr const char* kNoEscape = "";
constexpr const char* kEscapeAlone = "at 1000 key Escape\n";
constexpr const char* kEscapeOnTheQuestion = "at 1000 move 512 420\n"
                                             "at 1060 press\n"
                                             "at 1100 release\n"
                                             "at 1200 log demo: start over asked\n"
                                             "at 1500 key Escape\n"
                                             "at 1700 log demo: start over refused\n";
constexpr const char* kEscapeLeavingTheOptions = "at 1000 move 196 580\n"
                                                 "at 1060 press\n"
                                                 "at 1100 release\n"
                                                 "at 1800 log demo: options\n"
                                                 "at 2000 key Escape\n"
                                                 "at 2200 log demo: options saved\n";

INSTANTIATE_TEST_SUITE_P(Demo, TitleEscape,
                         ::testing::Values(TitleEscapeCase{"no Escape", false, kNoEscape},
                                           TitleEscapeCase{"alone", false, kEscapeAlone},
                                           TitleEscapeCase{"on the question", false, kEscapeOnTheQuestion},
                                           TitleEscapeCase{"leaving the options", false, kEscapeLeavingTheOptions},
                                           TitleEscapeCase{"no Escape xml", true, kNoEscape},
                                           TitleEscapeCase{"alone xml", true, kEscapeAlone},
                                           TitleEscapeCase{"on the question xml", true, kEscapeOnTheQuestion},
                                           TitleEscapeCase{"leaving the options xml", true, kEscapeLeavingTheOptions}),
                         [](const ::testing::TestParamInfo<TitleEscapeCase>& info) {
                             return testNameOfRow(info.param.what);
                         });

// Options opened over the intro's pause menu: Escape leaves them for the menu, not the intro
// under them, and Escape again resumes the clip, which a click then cuts short.
TEST(IntroPauseMenu, EscapeLeavesItsOptionsNotTheIntro) {
    expectDemoRunPasses(adaPlaysTheIntro(false) + kFocusLostAndBack +
                        "at 200 move 512 450\n"
                        "at 260 press\n"
                        "at 300 release\n"
                        "await demo: options 5000\n"
                        "at 500 key Escape\n"
                        "at 1000 log demo: options saved\n"
                        "at 1500 key Escape\n"
                        "at 2000 log demo: back to the game\n"
                        "at 2000 count 0 demo: intro over\n"
                        "at 2000 var ##content_name main\n"
                        "at 2500 press\n"
                        "at 2550 release\n"
                        "await demo: intro over 1000\n"
                        "await demo: hall entered 20000\n");
}

// The options over the intro's pause menu, with a saved story.
struct IntroOptionsCase {
    const char* what;
    bool windowReturn; // the window goes to the background and back over the options
};

void PrintTo(const IntroOptionsCase& row, std::ostream* out) {
    *out << row.what;
}

class IntroOptions : public ::testing::TestWithParam<IntroOptionsCase> {};

// The options stay in front of the menu: Escape leaves them, the menu goes to the title, and the
// first Escape on Play's question answers it.
TEST_P(IntroOptions, TheQuestionAnswersTheFirstEscape) {
    expectDemoRunPasses(storyStartedOver(false) + kFocusLostAndBack +
                        "at 200 move 512 450\n"
                        "at 260 press\n"
                        "at 300 release\n"
                        "await demo: options 5000\n" +
                        (GetParam().windowReturn ? "at 300 focus lost\n"
                                                   "at 500 focus gained\n"
                                                   "await demo: resumed 3000\n"
                                                 : "") +
                        "at 500 key Escape\n"
                        "await demo: options saved 3000\n"
                        "at 200 count 0 demo: back to the game\n" +
                        kMenuToTheTitle + kEscapeOnTheQuestion);
}

INSTANTIATE_TEST_SUITE_P(Demo, IntroOptions,
                         ::testing::Values(IntroOptionsCase{"the window away and back", true},
                                           IntroOptionsCase{"the window kept", false}),
                         [](const ::testing::TestParamInfo<IntroOptionsCase>& info) {
                             return testNameOfRow(info.param.what);
                         });

} // namespace
