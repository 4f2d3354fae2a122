#pragma once

#include <string>

// Mistakes in a game's data, told to its author. Each goes to the log as one line that starts
// with "Error", as script errors do, so that one word finds them all:
//   "Error in data/scenes/hall/hall.scene, line 12: expected a number in field 2 of record 'p'"
//   "Error in data/scenes.cfg: scene folder data/scenes/attic does not exist"
// A text already logged is not logged again until reset: a mistake met every tick, or by every
// scene that shares a file, is told once. Safe from any thread. What a scene or a game tells
// again once its cause may have changed goes through its own HoToldCauses.
namespace HoAuthorReport {

// "Error in <file>, line <line>: <message>" (no ", line" part when line is below 1; no
// " in <file>" part when file is empty).
std::string errorText(const std::string& file, int line, const std::string& message);
// Logs errorText once.
void report(const std::string& file, int line, const std::string& message);
// Logs errorText now: the caller's HoToldCauses decided that it is the first time.
void tell(const std::string& file, int line, const std::string& message);
// Logs text as it is, unless the same text was logged since the last reset.
void logOnce(const std::string& text);
// A cause told in its own words (a folder setting that hides every item): reports that only
// follow from it ask causeTold and stay silent, so one mistake gives one line.
void noteCause(const std::string& cause);
bool causeTold(const std::string& cause);
// The cause under which an inventory item that was never loaded is told.
inline std::string itemCause(const std::string& item) {
    return "item " + item;
}
// The cause under which a scene the set lacks is told.
inline std::string sceneCause(const std::string& scene) {
    return "scene " + scene;
}
// The cause under which a content set without scenes is told.
inline std::string contentCause(const std::string& set) {
    return "set " + set;
}
// A report that follows from cause (none when empty): the first such report is told with the
// cause after it, and the later ones not at all, since the one cause explains them all.
void reportFollowing(const std::string& cause, const std::string& file, int line, const std::string& message);
// Forgets what was logged (a new engine tells its mistakes again).
void reset();

} // namespace HoAuthorReport
