/*
 * Moves task records between a scene's registry and the XML document, and searches those records
 * for a scene with something to do. A record holds one state digit per position, the task itself
 * first and its sub-tasks after it, plus a no-hint digit for each position. Reading fills records
 * from the document; writing takes the digits from the live script tasks and only the item list
 * from the record. The search looks at records and scene flags, not at scripts, so readScene has
 * to run before it can find anything loaded from the document. It marks scenes through visitMark,
 * which makes its outcome depend on the current tick.
 */
#include "Game/HiddenObject/HoTaskRegistry.h"

#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Saves/HoTaskDataDocument.h"
#include "Game/Content/Tick/HoTickState.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Game/Content/Scenes/SceneTypeResolver.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "Script/Runtime/ETaskInfo.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptTask.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace HoTaskRegistry {

namespace {

// A task and its sub-tasks fit in this many digits.
constexpr size_t kMaxDigits = 100;
// Task names of doors to other locations: this prefix, then the location's name.
constexpr size_t kPortalPrefixLength = 7;

// A null or unnamed scene gives "", so the comparisons and string building below never receive a
// null pointer.
const char* nameOf(const HoScene* scene) {
    return scene && scene->fullName ? scene->fullName : "";
}

// The root scene's node of the document; null when there is none.
pugi::xml_node rootSceneNode(HoTaskDataDocument& document, HoScene& scene) {
    // The first node with a matching name wins. The empty node returned otherwise accepts child()
    // and yields another empty node, which readScene relies on when it chains the two calls.
    const char* rootName = nameOf(scene.findRootScene());
    for (pugi::xml_node node : document.root.children())
        if (std::strcmp(node.attribute("RootSceneName").value(), rootName) == 0)
            return node;
    return {};
}

// The scene the record of that type leads to; null for an ordinary task or an unknown scene.
HoScene* recordScene(HoSceneHost* host, HoScene& scene, const std::string& taskName, int type) {
    if (!host)
        return nullptr;
    // The prefix is the parent's name when there is a parent: for scene "hall_desk" under "hall",
    // task "box" leads to "hall_box", not "hall_desk_box".
    if (type == 2)
        return host->findScene((std::string(nameOf(scene.parent ? scene.parent : &scene)) + "_" + taskName).c_str());
    // A name no longer than the door prefix names no location.
    if (type == 3 && taskName.size() > kPortalPrefixLength)
        return host->findScene(taskName.c_str() + kPortalPrefixLength);
    return nullptr;
}

// Items are only added to a record, without duplicates, and digits change only when the node has
// "States"; the scene link is looked up again on each read.
void readTask(pugi::xml_node node, HoSceneHost* host, HoScene& scene) {
    // The record keeps this pointer, so it has to be the interned name and not the attribute's
    // text, which belongs to the document.
    const char* name = gameNames().intern(node.attribute("Name").value());
    ETaskInfo* record = scene.findTaskInfo(name);
    if (!record) {
        scene.taskRegistry.push_back(std::make_unique<ETaskInfo>());
        record = scene.taskRegistry.back().get();
        record->name = name;
    }
    if (pugi::xml_attribute states = node.attribute("States")) {
        record->states = states.value();
        // Positions the mask does not reach are not hintable.
        const pugi::xml_attribute mask = node.attribute("ElementsNoHintable");
        // Both strings end up equally long: states "222" with mask "01" give "011", and without a
        // mask "000", where each position may be hinted.
        record->noHint = mask ? std::string(mask.value()).substr(0, record->states.size()) : std::string();
        record->noHint.resize(record->states.size(), mask ? '1' : '0');
    }
    // The type number itself is not kept. taskType derives it from this pointer, so a type 2 or 3
    // whose scene is not found counts as an ordinary task from here on.
    record->scene = recordScene(host, scene, name, node.attribute("TaskType").as_int(1));
    for (pugi::xml_node child : node.children())
        if (pugi::xml_attribute itemName = child.attribute("Name"))
            if (HoInventoryItem* item = host ? host->findInventoryItem(itemName.value()) : nullptr)
                record->items.addUnique(item);
}

// "1" when the element must not be hinted: "no_hint" set, or hidden and not "pro_active".
char noHintDigit(const ESceneElement* element) {
    if (!element)
        return '0';
    const bool noHint = roundToInt(HoSceneValues::numberOr(&element->noHint, 0)) != 0;
    const bool passive = !element->visible && roundToInt(HoSceneValues::numberOr(&element->proActive, 0)) == 0;
    return noHint || passive ? '1' : '0';
}

HoScene* linkedSceneOf(const HoScriptTask& task) {
    return task.linkedScene.asScene();
}

// The node's items come from the record, its digits from the task and its direct sub-tasks.
void writeTask(pugi::xml_node sceneNode, HoScene& scene, HoScriptTask& task) {
    pugi::xml_node node = sceneNode.append_child("Task");
    node.append_attribute("Name").set_value(task.name ? task.name : "");
    ETaskInfo* record = task.name ? scene.findTaskInfo(task.name) : nullptr;
    if (record)
        for (HoInventoryItem* item : record->items)
            if (item && item->name)
                node.append_child("InventoryItem").append_attribute("Name").set_value(item->name);

    std::string states, noHint;
    bool elementSeen = false;
    // Appends one character to each string, which keeps them aligned by position. The clamp
    // guarantees a single digit: state 12 is written as '9', state -1 as '0'.
    auto addDigits = [&](const HoScriptTask& part) {
        states += char('0' + std::clamp<int32_t>(part.state, 0, 9));
        noHint += noHintDigit(part.element.get());
        elementSeen = elementSeen || part.element;
    };
    addDigits(task);
    for (HoScriptTask* sub : task.subTasks) {
        // The task's own digit is already in, so 99 sub-tasks still fit; the message appears only
        // when a hundredth is reached.
        if (states.size() == kMaxDigits) {
            KLog::print("Task %s in scene %s has more than %d sub-tasks; the rest is not saved", task.name ? task.name : "",
                        nameOf(&scene), int(kMaxDigits - 1));
            break;
        }
        addDigits(*sub);
    }
    // The record's mask is replaced only if some part has an element now. Without elements the
    // fresh digits would be nothing but '0' and would wipe out the mask that was loaded. Positions
    // past the fresh digits become '1', not hintable.
    if (record && elementSeen && !record->states.empty()) {
        record->noHint = noHint.substr(0, record->states.size());
        record->noHint.resize(record->states.size(), '1');
    }
    node.append_attribute("States").set_value(states.c_str());
    // Left out when there is no '1', because readTask takes a missing mask as hintable throughout.
    if (noHint.find('1') != std::string::npos)
        node.append_attribute("ElementsNoHintable").set_value(noHint.c_str());
    // Derived by the same rule as taskType, but from the live task's link.
    HoScene* target = linkedSceneOf(task);
    node.append_attribute("TaskType").set_value(!target ? "1" : target->parent ? "2" : "3");
}

// Picked, not used, and all of it held.
bool itemReady(HoInventoryItem* item) {
    return item && item->isPicked() && !item->isUsed() && item->getCount() == item->getMaxCount();
}

// '2' is the digit that counts as open; a position past the end is not open.
bool isOpen(const ETaskInfo& record, size_t position) {
    return position < record.states.size() && record.states[position] == '2';
}

bool hintable(const ETaskInfo& record, size_t position) {
    return position < record.noHint.size() && record.noHint[position] == '0';
}

// An ordinary task with an open position the player can act on now.
bool ordinaryTaskOpen(const ETaskInfo& record) {
    // With sub-tasks present the task's own digit is skipped: "21" has no open position here,
    // while "12" and a lone "2" do.
    const size_t first = record.states.size() >= 2 ? 1 : 0;
    for (size_t position = first; position < record.states.size(); ++position) {
        if (!isOpen(record, position) || !hintable(record, position))
            continue;
        // One ready item is enough, even when the record lists several.
        if (record.items.isEmpty() || std::any_of(record.items.begin(), record.items.end(), itemReady))
            return true;
    }
    return false;
}

// Unlike ordinaryTaskOpen, this counts the task's own digit too and ignores the no-hint mask.
bool anyOpen(const ETaskInfo& record) {
    return record.states.find('2') != std::string::npos;
}

} // namespace

int taskType(const ETaskInfo& record) {
    return !record.scene ? 1 : record.scene->parent ? 2 : 3;
}

void readScene(HoTaskDataDocument& document, HoSceneHost* host, HoScene& scene) {
    pugi::xml_node sceneNode = rootSceneNode(document, scene).child(nameOf(&scene));
    if (!sceneNode)
        return;
    // Reading can only set the flag; a missing attribute leaves it as it was.
    if (sceneNode.attribute("SkipStarted").as_int(0) == 1)
        scene.skipStarted = true;
    for (pugi::xml_node node : sceneNode.children())
        readTask(node, host, scene);
    // searchTaskScene walks the registry in order, so this makes it try the scene's own tasks
    // first, then child scenes, then other locations.
    std::stable_sort(scene.taskRegistry.begin(), scene.taskRegistry.end(),
                     [](const auto& a, const auto& b) { return taskType(*a) < taskType(*b); });
    // Tasks made before the data was read write their digits into these records.
    if (HoScriptContext* context = scene.scriptContext())
        for (HoScriptTask* task : context->tasks())
            if (task && task->name)
                task->taskInfo = scene.findTaskInfo(task->name);
}

void writeScene(HoTaskDataDocument& document, HoScene& scene) {
    if (!document.root)
        document.startEmpty();
    pugi::xml_node rootNode = rootSceneNode(document, scene);
    if (!rootNode) {
        rootNode = document.root.append_child("Scene");
        rootNode.append_attribute("RootSceneName").set_value(nameOf(scene.findRootScene()));
    } else {
        // Only this scene's node goes; the other scenes under the same root keep theirs.
        rootNode.remove_child(nameOf(&scene));
    }
    pugi::xml_node sceneNode = rootNode.append_child(nameOf(&scene));
    // The flag on the scene is refreshed along with the document, so a search sees the current
    // value of the script variable.
    scene.skipStarted = HoSceneValues::holds(HoSceneValues::cell(&scene, "#skip_started"), 1);
    if (scene.skipStarted)
        sceneNode.append_attribute("SkipStarted").set_value("1");
    HoScriptContext* context = scene.scriptContext();
    if (!context)
        return;
    // A script task not flagged isTask is still written when it links to a scene, since that link
    // is what leads the search onwards.
    for (HoScriptTask* task : context->tasks())
        if (task && (task->isTask || linkedSceneOf(*task)))
            writeTask(sceneNode, scene, *task);
}

// Tries each neighbouring location whose door task is itself open (position 0). The start scene's
// own tasks and child scenes are not considered.
void findNearestOpenTask(const HoTickState& clock, HoScene& start, Result& result) {
    result = Result();
    for (const std::unique_ptr<ETaskInfo>& record : start.taskRegistry) {
        if (taskType(*record) != 3 || !isOpen(*record, 0))
            continue;
        // Marking the start keeps the search from coming back into it through a neighbour's door.
        start.visitMark = clock.ticks();
        const int previousDepth = result.depth;
        searchTaskScene(clock, result, record->scene, 0, false);
        // The neighbour becomes via when it improved the depth. With depth 2 found through A and
        // then depth 1 in C, via changes from A to C. While nothing has been found, each neighbour
        // tried is stored as well, so via means something only when result.scene is set.
        if ((result.depth != 0 && result.depth < previousDepth) || previousDepth == 0)
            result.via = record->scene;
    }
}

void searchTaskScene(const HoTickState& clock, Result& result, HoScene* scene, int depth, bool portalsOnly) {
    if (!scene || scene->visitMark == clock.ticks())
        return;
    scene->visitMark = clock.ticks();
    const int d = depth + 1;
    // An equally deep result does not replace the earlier one, so on a tie the record that comes
    // first in the registry decides.
    if (result.scene && result.depth <= d)
        return;
    // A started skip counts as something to do, whatever the records say.
    if (scene->skipStarted) {
        result = {scene, d, result.via};
        return;
    }
    for (const std::unique_ptr<ETaskInfo>& record : scene->taskRegistry) {
        switch (taskType(*record)) {
        case 1:
            if (ordinaryTaskOpen(*record)) {
                result = {scene, d, result.via};
                return;
            }
            break;
        case 2:
            // A child scene is entered only if some digit of its task is '2'.
            if (!anyOpen(*record))
                break;
            if (isHiddenObjectName(record->name ? record->name : "")) {
                const auto* search = dynamic_cast<const HoSceneHo*>(record->scene);
                if (search && !search->finished) {
                    // The result is the scene that holds the task, not the hidden-object scene it
                    // opens.
                    result = {scene, d, result.via};
                    return;
                }
            }
            // A child scene counts as the same place.
            searchTaskScene(clock, result, record->scene, depth, portalsOnly);
            break;
        default:
            // Passing d makes the neighbour one step deeper, whereas the child scene above
            // receives depth and so ends up at the same d as this scene.
            if (!portalsOnly && anyOpen(*record))
                searchTaskScene(clock, result, record->scene, d, false);
            break;
        }
    }
}

} // namespace HoTaskRegistry
