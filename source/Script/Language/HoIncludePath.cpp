/*
 * Turns an include name into a file path; a '/' in the name outranks both other rules.
 */
#include "Script/Language/HoIncludePath.h"

std::string includePath(std::string_view name, std::string_view includingPath) {
    if (name.find('/') != std::string_view::npos)
        return "data/" + std::string(name);
    if (includingPath.empty() || name.find('.') == std::string_view::npos)
        return "data/scripts/" + std::string(name) + ".script";
    // From "data/scenes/room1/room1.script", the name "a.script" gives
    // "data/scenes/room1/a.script".
    const size_t slash = includingPath.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? includingPath : includingPath.substr(0, slash);
    return std::string(folder) + "/" + std::string(name);
}
