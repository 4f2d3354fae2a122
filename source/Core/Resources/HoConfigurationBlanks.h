#pragma once

#include <string>

class HoConfiguration;

// Blanks around a line's "=" belong to its key and its value ("lazy_load = 1" sets the key
// "lazy_load " to " 1"), so the setting the author meant is never read. Each such line of the
// file is told once, at its line, under the cause blanksCause(key) of the key meant; a line
// that starts with "#", or with blanks and ";", was meant as a comment, which only a ";" as the
// line's first character starts, and is told as that.
void tellBlanksAroundEquals(const HoConfiguration& config);

// The cause a report of a setting that was not found asks before it tells its own words.
inline std::string blanksCause(const std::string& file, const std::string& key) {
    return file + " key " + key + " written with blanks";
}
