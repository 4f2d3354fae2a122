#pragma once

#include "Core/Base/ENamedArray.h"
#include "Core/Base/EValue.h"

#include <cstdint>

class ESceneElement;
class HoScene;

// A named set of elements of one scene. Groups come from the scene's group pool and live as
// long as its pools; the members are borrowed. Every scene also embeds its main group "*",
// whose member list is the scene's element list.
class ESceneGroup {
public:
    ESceneGroup() = default;
    ESceneGroup(const ESceneGroup&) = delete;
    ESceneGroup& operator=(const ESceneGroup&) = delete;

    // Binds the group to its scene under the interned form of name (null stays null).
    void init(HoScene* owner, const char* groupName);
    // A "crop_" group clips its members by the scene's element of the group's name; a "mask_"
    // group masks them by it when that element has an image. Other groups link nothing.
    void linkCropAndMask();
    // A saved membership replaces the current one: a "crop_" group's members lose their crop
    // link, the list empties and the group is marked changed (so it saves again).
    void beginRestore();
    // Appends a restored member; a "crop_" group clips it by the group's element.
    void restoreMember(ESceneElement* element);

    HoScene* scene = nullptr; // null until init
    const char* name = nullptr;
    EValue selfCell;
    ENamedArray<ESceneElement*> members;
    // The two integers of the scene file's first group layout.
    int32_t fileValues[2] = {0, 0};
    // The membership changed after loading (only changed groups are saved).
    bool changed = false;
};
