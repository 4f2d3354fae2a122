// What the script layer reaches of a scene (HoScriptScene): names, kinds, pools, members.
#include "Core/Base/Names/EWellKnownNames.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Resources/HoAuthorReport.h"
#include "SceneObjects/Animation/ESceneElementProperty.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Runtime/HoScriptClosure.h"
#include "Script/Runtime/HoScriptContext.h"

HoSceneVariable* HoScene::findVariable(const char* variableName) const {
    return context_->findVariable(variableName);
}

HoSceneVariable* HoScene::findOrCreateVariable(const char* variableName) {
    return context_->findOrCreateVariable(variableName);
}

// Gives an empty text instead of null for a scene without a name, so callers need no check;
// scriptFolder and scriptLocalName do the same.
const char* HoScene::scriptName() const {
    return fullName ? fullName : "";
}

const char* HoScene::scriptFolder() const {
    return folder ? folder : "";
}

const char* HoScene::scriptLocalName() const {
    return localName ? localName : "";
}

// The flags are independent and their bits add up: a scene with both isGameplay and isHo gives
// kSceneGameplay | kSceneHiddenObject, and one with no flag set gives 0.
uint32_t HoScene::scriptKinds() const {
    const struct {
        bool set;
        HoScriptSceneKind kind;
    } flags[] = {{isGameplay, kSceneGameplay}, {isZoomZone, kSceneZoomZone}, {isMiniGame, kSceneMiniGame},
                 {isHo, kSceneHiddenObject},   {isIho, kSceneInventoryHiddenObject}, {isKho, kSceneKho},
                 {isDia, kSceneDialogue}};
    uint32_t kinds = 0;
    for (const auto& flag : flags)
        if (flag.set)
            kinds |= flag.kind;
    return kinds;
}

// Cells taken from here are not returned singly; they live until the scene's pools go.
EProducer<EValue>& HoScene::scriptValuePool() {
    return pools_->values;
}

// Built-in members come first, so a property of the same name is not reached through here. The
// result points at the live cell, and is null when the name is unknown and create is false.
EValue* HoScene::sceneMember(const char* name, bool create) {
    if (EValue* member = getMember(name))
        return member;
    ENamedValue* property = properties.findOrCreate(name, create);
    return property ? &property->value : nullptr;
}

// Marks the element touched before the lookup, so even a script that only reads a member, or asks
// for one that does not exist, makes the element a candidate for the save.
EValue* HoScene::elementMember(ESceneElement* element, const char* name, bool create) {
    if (!element)
        return nullptr;
    element->touched = true;
    // A key a statement writes is told at that statement when the texts lack it.
    if (create && name == EName::text_key && context_->currentCommand) {
        element->textKeyFile = context_->currentCommand->sourceName;
        element->textKeyLine = context_->currentCommand->line;
    }
    if (EValue* member = element->getMember(name))
        return member;
    // Reached only when getMember did not supply "play", so the write is about to land in an
    // ordinary property.
    if (create && name == EName::play)
        tellPlayWritten(*element);
    ENamedValue* property = element->findProperty(name, create);
    return property ? &property->value : nullptr;
}

// Reports to the script's author and changes nothing. It needs a running command for the file and
// line, and an element with particles or a video; if an element has both, the advice is the one
// for particles.
void HoScene::tellPlayWritten(const ESceneElement& element) {
    // The E track's value is the scene file's alone: a script's "play" is a property of its
    // own, which neither particles nor a video read.
    const HoScriptCommand* at = context_->currentCommand;
    if (!at || !(element.hasParticles || element.video))
        return;
    const std::string name = element.name ? element.name : "";
    const std::string how = element.hasParticles
                                ? "emit $" + name + " $" + name + " 0 0 1 1 starts its particles and emit_stop $" + name +
                                      " stops them (particles $" + name + " ends those of its E track)"
                                : "video_play $" + name + " plays its video and video_pause $" + name + " pauses it";
    HoAuthorReport::report(at->sourceName ? at->sourceName : "", at->line,
                           "play of element " + name + " is its E track, which only the scene file writes: the value "
                           "written here does nothing; " + how);
}

void HoScene::touchElement(ESceneElement* element) {
    if (element)
        element->touched = true;
}

// Marks the members rather than the group, since savesElement looks at each element's own flag.
void HoScene::touchGroup(ESceneGroup* group) {
    if (!group)
        return;
    for (ESceneElement* member : heldPointers(group->members))
        if (member)
            member->touched = true;
}

EValue* HoScene::elementValue(ESceneElement* element) {
    return element ? &element->selfCell : nullptr;
}

const char* HoScene::elementName(ESceneElement* element) {
    return element ? element->name : nullptr;
}

// Takes the closure over: it is deleted after its run, so the caller must not use the pointer
// again.
void HoScene::runClosure(HoScriptClosure* closure) {
    if (!closure)
        return;
    closure->run();
    dropClosure(closure);
}

// Deletes a closure whether or not it ever ran. One that a task can still reach must forget first,
// while it exists.
void HoScene::dropClosure(HoScriptClosure* closure) {
    if (!closure)
        return;
    // Also for a retired context: a task of another scene would otherwise wait on it for ever.
    if (closure->taskReachable())
        closure->forget();
    delete closure;
}

// The track belongs to the pool, and tracks_ only lists it. init comes before the append, so the
// list never holds a track that is not set up.
ESceneElementProperty* HoScene::addTrack(ESceneElement* element, int32_t capacity, EValue* cell) {
    ESceneElementProperty* track = pools_->tracks.allocate();
    track->init(element, capacity, cell);
    tracks_.append(track);
    return track;
}

// The registry keeps ownership; the pointer returned is good only while its record stays there.
ETaskInfo* HoScene::findTaskInfo(const char* name) {
    for (const std::unique_ptr<ETaskInfo>& record : taskRegistry)
        if (record->name == name)
            return record.get();
    return nullptr;
}
