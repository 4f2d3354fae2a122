/*
 * Plays the demo through a scripted run and checks that a voice interrupted by a lost window focus
 * goes on once the pause menu closes. One shared script brings the game to the paused state, and
 * each row adds the clicks for one way out and a check that the mix is no longer silent. The
 * joined text goes to expectDemoRunPasses as a single run. Times start again after each await, so
 * a step is placed relative to the log line waited for before it.
 */
#include "DemoRunFixture.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// A way back from the pause menu that the window's return opened.
struct VoiceResumeCase {
    // PrintTo shows it in failure messages and the suite's name generator builds the test name
    // from it. It must differ between rows, because gtest refuses two tests of one suite with the
    // same name.
    const char* what;
    // The first time must lie after 300, where the shared script's last step, the silence check,
    // stands on the same clock; both rows start at 400.
    const char* steps; // from the menu's "demo: paused": the way out, the voice heard after it
};

// gtest finds this overload through the namespace of VoiceResumeCase, so the two must stay
// together. Without it a failing row would be printed as raw bytes.
void PrintTo(const VoiceResumeCase& row, std::ostream* out) {
    *out << row.what;
}

// With the music and the sounds turned down to nothing in the options, the drawer's voice (1.2 s)
// is all the mix holds. It is heard before the window loses the focus 0.2 s into it (the
// control), and the window's return pauses it under the pause menu.
constexpr const char* kDrawerVoicePaused = "frame 20\n"
                                           "never Error\n"
                                           "never ERROR\n"
                                           "at 2050 press\n"
                                           "at 2100 release\n"
                                           "await demo: menu 15000\n"
                                           "at 1800 move 512 292\n"
                                           "at 1860 press\n"
                                           "at 1900 release\n"
                                           "at 2200 text Ada\n"
                                           "at 2300 move 196 292\n"
                                           "at 2360 press\n"
                                           "at 2400 release\n"
                                           "await demo: profile Ada 5000\n"
                                           // The options: music and sounds three steps down.
                                           "at 300 move 196 580\n"
                                           "at 360 press\n"
                                           "at 400 release\n"
                                           "await demo: options 5000\n"
                                           "at 300 move 580 264\n"
                                           "at 360 press\n"
                                           "at 400 release\n"
                                           "at 600 press\n"
                                           "at 640 release\n"
                                           "at 800 press\n"
                                           "at 840 release\n"
                                           "at 1000 move 580 344\n"
                                           "at 1060 press\n"
                                           "at 1100 release\n"
                                           "at 1300 press\n"
                                           "at 1340 release\n"
                                           "at 1500 press\n"
                                           "at 1540 release\n"
                                           "at 1700 var ##music_volume 0\n"
                                           "at 1700 var ##sound_volume 0\n"
                                           "at 1800 move 512 578\n"
                                           "at 1860 press\n"
                                           "at 1900 release\n"
                                           "await demo: options saved 5000\n"
                                           // Play, the intro cut short.
                                           "at 1000 move 512 420\n"
                                           "at 1060 press\n"
                                           "at 1100 release\n"
                                           "await demo: intro 5000\n"
                                           "at 1500 press\n"
                                           "at 1550 release\n"
                                           "await demo: hall entered 10000\n"
                                           // The key, the desk, its lever; the hall is silent.
                                           "at 600 move 420 650\n"
                                           "at 660 press\n"
                                           "at 700 release\n"
                                           "at 800 log demo: picked key\n"
                                           "at 2100 move 512 745\n"
                                           "at 3100 move 740 355\n"
                                           "at 3160 press\n"
                                           "at 3200 release\n"
                                           "await demo: desk opened 5000\n"
                                           "at 100 move 300 330\n"
                                           "at 160 press\n"
                                           "at 200 release\n"
                                           "await demo: lever pulled 5000\n"
                                           "at 400 move 512 745\n"
                                           "at 1000 move 230 712\n"
                                           "at 1200 press\n"
                                           "at 1260 release\n"
                                           "at 1400 audio 0 0.001\n"
                                           // The key on the drawer: its voice.
                                           "at 1500 move 560 430\n"
                                           "at 1560 press\n"
                                           "at 1600 release\n"
                                           "await demo: drawer opened 5000\n"
                                           "at 200 audio 0.01 1\n"
                                           "at 240 focus lost\n"
                                           "at 440 focus gained\n"
                                           "await demo: paused 3000\n"
                                           "at 300 audio 0 0.001\n";

class VoiceResume : public ::testing::TestWithParam<VoiceResumeCase> {};

// A voice the focus loss paused plays its rest once the pause menu gives the game back.
TEST_P(VoiceResume, TheVoiceComesBack) {
    // The shared script ends with a newline, so the row's first step starts a line of its own. The
    // focus goes 240 ms after the drawer opens, which leaves about 0.96 s of voice; the rows
    // listen 200 and 300 ms after their way out is logged, within that rest.
    expectDemoRunPasses(std::string(kDrawerVoicePaused) + GetParam().steps);
}

// In the second row the audio check stands before the await for the menu, so the voice has to be
// heard on the way to the title, not just after the title is reached.
INSTANTIATE_TEST_SUITE_P(Demo, VoiceResume,
                         ::testing::Values(VoiceResumeCase{"Resume", "at 400 move 512 380\n"
                                                                     "at 460 press\n"
                                                                     "at 500 release\n"
                                                                     "await demo: back to the game 2000\n"
                                                                     "at 200 audio 0.01 1\n"},
                                           VoiceResumeCase{"Save and go to the title",
                                                           "at 400 move 512 520\n"
                                                           "at 460 press\n"
                                                           "at 500 release\n"
                                                           "await demo: save and go to the title 2000\n"
                                                           "at 300 audio 0.01 1\n"
                                                           "await demo: menu 5000\n"}),
                         [](const ::testing::TestParamInfo<VoiceResumeCase>& info) {
                             // gtest allows only letters, digits and underscores in a test name,
                             // and "Save and go to the title" has spaces, so the text is not
                             // returned as it stands.
                             return testNameOfRow(info.param.what);
                         });

} // namespace
