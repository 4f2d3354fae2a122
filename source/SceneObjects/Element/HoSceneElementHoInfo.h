#pragma once

#include <cstdint>

class ESceneElement;
class HoInventoryItem;
class HoSceneHOItem;

// An element's hidden-object record: plain data pooled by the scene and filled by the game
// flow's hidden-object scenes. Every pointer is borrowed.
struct HoSceneElementHoInfo {
    // Links the record to its element with the counters cleared and the viewport set.
    void init(ESceneElement* owner, float viewportWidth, float viewportHeight) {
        *this = HoSceneElementHoInfo();
        element = owner;
        target = owner;
        this->viewportWidth = viewportWidth;
        this->viewportHeight = viewportHeight;
        mode = 1;
    }

    ESceneElement* element = nullptr;
    bool found = false;
    bool picked = false; // picked or in flight
    int32_t mode = 0;    // 1: progress crop
    HoSceneHOItem* item = nullptr; // null when the element stands for no item
    int32_t foundSlot = 0;
    bool take = false; // false: picking; true: taking
    HoInventoryItem* completionItem = nullptr;
    bool completed = false;
    ESceneElement* target = nullptr; // the element itself unless linked elsewhere
    ESceneElement* linked = nullptr;
    int32_t flyDistance = 0;
    float flightEndX = 0;
    float flightEndY = 0;
    float viewportWidth = 0;
    float viewportHeight = 0;
    float foundFraction = 0;
};
