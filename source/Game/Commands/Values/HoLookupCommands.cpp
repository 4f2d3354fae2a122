/*
 * Resolves script parameters to elements, groups, functions and scenes, then either changes a
 * group's membership or stores what was found in the target cell. The name look-ups share
 * lookupArguments and differ in whom they ask: the current scene for groups and elements, the
 * script context for functions, the host for scenes. Membership changes must keep the member list,
 * the changed flag and the element's crop and mask links in step.
 */
#include "Game/Commands/Values/HoLookupCommands.h"

#include "Core/App/HoContentSet.h"
#include "Game/Content/HoContent.h"
#include "Core/App/HoEngine.h"
#include "Game/Commands/HoCommandArguments.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"
#include "Script/HoScriptHost.h"

#include <cstring>

using namespace HoCommandArguments;

namespace {

struct Membership {
    ESceneElement* element = nullptr;
    ESceneGroup* group = nullptr;
};

// Both parameters are resolved even if one is missing, and either part of the result may be null,
// so the callers test what they need.
Membership membershipArguments(HoScriptContext& context, const HoScriptCommand& command) {
    Membership found;
    found.element = elementArgument(context, command, 0);
    const EValue* value = read(context, command, 1);
    found.group = value ? value->asGroup() : nullptr;
    return found;
}

// A group without a name has no prefix. The comparison covers the prefix's length only, so "crop_"
// matches both "crop_" and "crop_door".
bool hasPrefix(const ESceneGroup* group, const char* prefix) {
    return group->name && std::strncmp(group->name, prefix, std::strlen(prefix)) == 0;
}

// The target written and the name given; false (nothing to do) without either.
bool lookupArguments(HoScriptContext& context, const HoScriptCommand& command, EValue*& target, const char*& name) {
    target = write(context, command, 0);
    name = textOf(read(context, command, 1));
    return target && name;
}

} // namespace

namespace HoLookupCommands {

void cmdGroupAdd(HoScriptContext& context, HoScriptCommand& command) {
    Membership m = membershipArguments(context, command);
    // An element already in the group is turned away before the flag is set, so adding it twice
    // neither duplicates it nor marks the group.
    if (!m.element || !m.group || m.group->members.indexOf(m.element) >= 0)
        return;
    m.group->changed = true;
    m.group->members.append(m.element);
    // Runs after the append so that the new element is among the members when the links are made.
    m.group->linkCropAndMask();
}

void cmdGroupRemove(HoScriptContext& context, HoScriptCommand& command) {
    Membership m = membershipArguments(context, command);
    if (!m.group)
        return;
    // Set before the membership test: a removal that names no element, or one outside the group,
    // still marks the group as changed.
    m.group->changed = true;
    if (!m.element || m.group->members.indexOf(m.element) < 0)
        return;
    // Only the link that belongs to the group's prefix is cleared. An element taken out of
    // "crop_door" loses its crop element but keeps its mask element.
    if (hasPrefix(m.group, "crop_"))
        m.element->cropElement = nullptr;
    if (hasPrefix(m.group, "mask_"))
        m.element->maskElement = nullptr;
    m.group->members.remove(m.element);
}

void cmdGetGroup(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = nullptr;
    const char* name = nullptr;
    if (!lookupArguments(context, command, target, name))
        return;
    if (ESceneGroup* group = context.scene()->scriptScene()->findGroup(name))
        target->setGroup(group);
}

void cmdGetElement(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = nullptr;
    const char* name = nullptr;
    if (!lookupArguments(context, command, target, name))
        return;
    if (ESceneElement* element = context.scene()->scriptScene()->findElement(name))
        target->setElement(element);
}

void cmdGetFunction(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = nullptr;
    const char* name = nullptr;
    // Unlike the other look-ups this one creates an entry for an unknown name, so the target is
    // written whenever both arguments are present.
    if (lookupArguments(context, command, target, name))
        target->setFunction(context.findOrCreateFunction(name));
}

void cmdGetScene(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = nullptr;
    const char* name = nullptr;
    if (!lookupArguments(context, command, target, name))
        return;
    HoScriptScene* found = nullptr;
    // With a host, its answer is final, even when it finds nothing. The current scene's own name
    // is compared only when there is no host.
    if (HoScriptHost* host = context.host())
        found = host->findScriptScene(HoEngine::intern(name));
    else if (std::strcmp(context.scene()->scriptName(), name) == 0)
        found = context.scene();
    if (found)
        target->setScene(found->scriptScene());
    else
        target->setNumber(-1);
}

void cmdGetSceneState(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    const HoContentSet* content = HoContentHost::contentOf(context.host());
    if (target && content)
        target->setNumber(static_cast<float>(content->transitionState));
}

void cmdGetPickedElement(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    if (!target)
        return;
    // Each link from scene to host to input record may be absent; every such case ends in the same
    // branch as an empty pointer, which clears the target so that no earlier element stays in it.
    HoScene* scene = sceneOf(context.scene());
    HoSceneHost* host = scene ? scene->host() : nullptr;
    HoSceneInputRecord* input = host ? host->inputRecord() : nullptr;
    if (input && input->carriedElement)
        target->setElement(input->carriedElement);
    else
        target->setNone();
}

} // namespace HoLookupCommands
