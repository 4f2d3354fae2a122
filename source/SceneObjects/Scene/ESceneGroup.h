#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Values/EValue.h"
#include "SceneObjects/Element/ESceneLink.h"

#include <cstdint>

class ESceneElement;
class HoScene;

// The members of a group, held through their scenes' lifetimes: a member of another scene
// reads null once that scene is cleared (walks skip null members).
class ESceneMembers : public EArray<ESceneElementLink, 0> {
public:
    // The live member of the interned name; null when none.
    ESceneElement* find(const char* name) const;
};

// A named set of elements of one scene. Groups come from the scene's group pool and live as
// long as its pools. Every scene also embeds its main group "*", whose member list is the
// scene's element list.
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
    ESceneMembers members;
    // The two integers of the scene file's first group layout.
    int32_t fileValues[2] = {0, 0};
    // The membership changed after loading (only changed groups are saved).
    bool changed = false;
};
