#pragma once

#include "Core/Base/Containers/EArray.h"

// One content set of "data/content.cfg": the line's key is its name, the value its folder
// under "data". Both texts are interned.
struct EContentInfo {
    const char* name = nullptr;
    const char* folder = nullptr;
    int line = 0; // its line in content.cfg, for reports; 0 for a generated set
};

// A content set made at run time from a listed one ("generate_content"): its own name, the
// base set's folder and name, and the scenes it keeps. All texts are interned.
struct EGeneratedContentInfo : EContentInfo {
    const char* baseName = nullptr;
    EArray<const char*> scenes;
};
