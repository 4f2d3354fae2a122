/*
 * Keeps a group's member list and ties members to the element that crops or masks them. That
 * element carries the group's own name, and the name's prefix picks the kind of link. A restore
 * runs beginRestore once, then restoreMember for each saved element.
 */
#include "SceneObjects/Scene/ESceneGroup.h"

#include "Core/Base/Names/HoNames.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

#include <cstring>

ESceneElement* ESceneMembers::find(const char* name) const {
    // Names are compared as pointers, so an equal but uninterned string finds nothing.
    for (ESceneElement* member : heldPointers(*this))
        if (member && member->name == name)
            return member;
    return nullptr;
}

void ESceneGroup::init(HoScene* owner, const char* groupName) {
    scene = owner;
    name = groupName ? gameNames().intern(groupName) : nullptr;
    selfCell.setGroup(this);
    changed = false;
}

namespace {

bool cropsMembers(const char* name) { return name && std::strncmp(name, "crop_", 5) == 0; }

} // namespace

void ESceneGroup::beginRestore() {
    // Links go before the list is emptied, as afterwards the old members could not be reached.
    if (cropsMembers(name))
        for (ESceneElement* member : heldPointers(members))
            if (member)
                member->cropElement = nullptr;
    members.clear();
    changed = true;
}

void ESceneGroup::restoreMember(ESceneElement* element) {
    if (!element)
        return;
    members.append(element);
    if (cropsMembers(name) && scene)
        element->cropElement = scene->findElement(name);
}

void ESceneGroup::linkCropAndMask() {
    if (!scene || !name)
        return;
    bool crop = cropsMembers(name);
    bool mask = !crop && std::strncmp(name, "mask_", 5) == 0;
    if (!crop && !mask)
        return;
    ESceneElement* link = scene->findElement(name);
    if (!link)
        return;
    if (crop) {
        for (ESceneElement* member : heldPointers(members))
            if (member)
                member->cropElement = link;
        return;
    }
    // Without an image the element is not marked as a mask and the members stay unmasked.
    if (!link->renderable)
        return;
    link->isMask = true;
    for (ESceneElement* member : heldPointers(members))
        if (member)
            member->maskElement = link;
}
