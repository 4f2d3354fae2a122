#include "SceneObjects/Scene/ESceneGroup.h"

#include "Core/Base/HoNames.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

#include <cstring>

void ESceneGroup::init(HoScene* owner, const char* groupName) {
    scene = owner;
    name = groupName ? gameNames().intern(groupName) : nullptr;
    selfCell.setGroup(this);
    changed = false;
}

void ESceneGroup::linkCropAndMask() {
    if (!scene || !name)
        return;
    bool crop = std::strncmp(name, "crop_", 5) == 0;
    bool mask = !crop && std::strncmp(name, "mask_", 5) == 0;
    if (!crop && !mask)
        return;
    ESceneElement* link = scene->findElement(name);
    if (!link)
        return;
    if (crop) {
        for (ESceneElement* member : members)
            member->cropElement = link;
        return;
    }
    if (!link->renderable)
        return;
    link->isMask = true;
    for (ESceneElement* member : members)
        member->maskElement = link;
}
