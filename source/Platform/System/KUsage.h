#pragma once

#include <cstdio>
#include <cstring>

// A program's usage text. `program --help` prints it and succeeds, which is also how the build
// checks that every program it links starts; a wrong call prints it to standard error and fails.
struct KUsage {
    const char* line;

    bool asked(int argc, char** argv) const {
        if (argc != 2 || std::strcmp(argv[1], "--help") != 0)
            return false;
        std::printf("%s\n", line);
        return true;
    }

    int fail() const {
        std::fprintf(stderr, "%s\n", line);
        return 2;
    }
};
