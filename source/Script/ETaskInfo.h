#pragma once

#include <string>

// A scene's record of one task for hints and saves: the task's interned name (compared by
// pointer) and its state text, one digit "0".."5" for the task, then one per sub-task. The
// scene owns its records; the game flow fills and saves them; tasks only write digits.
struct ETaskInfo {
    const char* name = nullptr;
    std::string state;
};
