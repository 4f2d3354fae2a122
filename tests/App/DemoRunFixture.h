#pragma once

#include <string>

// Plays a replay script's text on the demo game from the repository, with its own empty home
// folder: each failed check fails the test, and a failed run prints its log. Reference pictures
// are named from the demo replays' folder.
void expectDemoRunPasses(const std::string& text);
// The same in the home folder the caller has made (a testsupport::IsolatedHome), whose saves
// it keeps for a later run.
void expectDemoRunPassesAtHome(const std::string& text);
// The replay's opening: the splash skipped, a new profile "Ada" on the title, then Play, up to
// the intro; in the XML save form with xml. No "Error" or "ERROR" may be logged.
std::string adaPlaysTheIntro(bool xml);
