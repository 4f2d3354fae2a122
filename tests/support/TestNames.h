#pragma once

#include <cctype>
#include <string>

// A table row's words as a test's name: letters and digits stay, the rest become "_".
inline std::string testNameOfRow(const char* what) {
    std::string name;
    for (const char* c = what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}
