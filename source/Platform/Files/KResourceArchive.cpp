/*
 * Finds an entry's own spelling by looking up the name's lower-case form in an index whose keys
 * were folded the same way.
 */
#include "Platform/Files/KResourceArchive.h"

std::string KResourceArchive::resolve(const std::string& name) const {
    auto found = folded_.find(foldCase(name));
    return found == folded_.end() ? std::string() : found->second;
}

std::string KResourceArchive::foldCase(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}
