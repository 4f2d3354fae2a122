#pragma once

#include "Core/Base/Containers/EArray.h"

#include <string>

class HoInventoryItem;
class HoScene;

// A scene's record of one task for the hints: it lets the hint search look into scenes whose
// scripts are not loaded. The scene owns its records; the game flow reads and writes them with
// the task data; tasks only write their state digits.
struct ETaskInfo {
    ETaskInfo() { items.setGrowStep(10); }

    const char* name = nullptr; // interned, compared by pointer
    // One digit "0".."5" per state: position 0 the task, 1 + i its sub-task i ("2" = open).
    std::string states;
    // As long as states: "1" where the element must not be hinted.
    std::string noHint;
    HoScene* scene = nullptr;          // where the task leads; null for an ordinary task
    EArray<HoInventoryItem*, 0> items; // the items the task needs (borrowed)
};
