// What an element's name says it is: doors, close-ups, hidden-object scenes, inventory items,
// and the small script tasks that make them work.
#include "SceneObjects/Element/ESceneElement.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoScreen.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Core/Text/HoLocalization.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "Script/HoScriptHost.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptTask.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

bool startsWith(const char* text, const char* prefix) {
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool equals(const char* text, const char* expected) {
    return text && std::strcmp(text, expected) == 0;
}

// A short name exactly `word`, or a name starting with `word` and "_".
bool namedAs(const ESceneElement& element, const char* word) {
    return equals(element.shortName, word) || startsWith(element.name, (std::string(word) + "_").c_str());
}

// Names are pasted into generated script text: one that could end a word, open a block, quote,
// reach a variable or break the line would write code of its own.
bool safeInScript(const char* name) {
    if (!name || !*name)
        return false;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c)
        if (*c <= ' ' || *c == 127 || std::strchr("{}\"'$#", *c))
            return false;
    return true;
}

// One generated task: "action" or "task" over the element, with an optional init block that
// names its linked scene, and the shared body it includes.
struct TaskText {
    const char* keyword;      // "action" or "task"
    const char* sceneMember;  // "ho_scene"...; null: no init block
    const char* include;      // "task_portal"...
    const char* sourceName;   // "inline task_portal"...
};

constexpr TaskText kIz{"action", nullptr, "task_iz", "inline task_iz"};
constexpr TaskText kInventory{"task", nullptr, "task_inventory", "inline task_inventory"};
constexpr TaskText kPortal{"action", nullptr, "task_portal", "inline task_portal"};
constexpr TaskText kHo{"task", "ho_scene", "task_ho", "inline task_ho"};
constexpr TaskText kDia{"task", "dia_scene", "task_dia", "inline task_dia"};
constexpr TaskText kIho{"task", "iho_scene", "task_iho", "inline task_ho"};
constexpr TaskText kKho{"task", "kho_scene", "task_kho", "inline task_ho"};
constexpr TaskText kZz{"task", nullptr, "task_zz", "inline task_zz"};
constexpr TaskText kMho{"task", "ho_scene", "task_mho", "inline task_mho"};
constexpr TaskText kDialog{"task", nullptr, "task_dialog", "inline task_dialog"};

// A linked scene's name: S, "_" and the element's name.
std::string linkedName(const char* sceneName, const char* elementName) {
    return std::string(sceneName ? sceneName : "") + "_" + (elementName ? elementName : "");
}

// Parses the task's text for element at the front of its scene's top-level block.
void generateText(ESceneElement& element, const TaskText& task, const char* linkedSceneName = nullptr) {
    HoScriptContext* context = element.scene->scriptContext();
    const char* name = element.name;
    if (!safeInScript(name) || (task.sceneMember && !safeInScript(linkedSceneName))) {
        KLog::print("Name not usable in a script, no %s made: %s in scene %s", task.include, name,
                    element.scene->scriptName());
        return;
    }
    std::string text = std::string(task.keyword) + " " + name + " $" + name + " { ";
    if (task.sceneMember)
        text += std::string("\n init { \n set #@.") + task.sceneMember + " c'" + linkedSceneName +
                " \n } \n include " + task.include + " \n }";
    else
        text += std::string("include ") + task.include + " }";
    context->parseText(text.c_str(), context->topBlock(), task.sourceName, true);
}

// The element leads to a scene the set lacks: a click goes nowhere. The generated task's text
// is no file an author can open, so the element's own line tells it, and the task's compile
// stays silent. An element that leads nowhere on purpose (a search's ho_<x> objects, a piece
// search's iho_<item> pieces) is not told.
void reportMissingLinkedScene(const ESceneElement& element, const std::string& linkedScene, bool onPurpose = false) {
    const std::string cause = HoAuthorReport::sceneCause(linkedScene);
    if (HoAuthorReport::causeTold(cause))
        return;
    HoAuthorReport::noteCause(cause);
    if (!onPurpose)
        element.reportAtRecord("element " + std::string(element.name) + " of scene " +
                               (element.scene->scriptName() ? element.scene->scriptName() : "") + " leads to scene " +
                               linkedScene + ", which the set's scenes.cfg does not list");
}

// The element leads to the scene it stands in: a click opens what is open already.
void reportDoorToItself(const ESceneElement& element) {
    const std::string sceneName = element.scene->scriptName() ? element.scene->scriptName() : "";
    element.reportAtRecord("element " + std::string(element.name) + " of scene " + sceneName + " leads to scene " +
                           sceneName + ", the scene it stands in: a click does nothing");
}

// An inventory element with lazy loading off counts towards its item: one more of the total.
void countInventoryElement(HoSceneHost& host, HoInventoryItem* item, bool piece) {
    HoScriptHost* script = host.scriptHost();
    EValue* total = script ? script->itemMember(item, gameNames().intern("total_count"), true) : nullptr;
    EValue* maximum = script ? script->itemMember(item, gameNames().intern("max_count"), true) : nullptr;
    if (total) {
        total->setNumber(float(roundToInt(EValue::readNumber(total)) + 1));
        if (maximum)
            maximum->setNumber(float(roundToInt(EValue::readNumber(total))));
    }
    if (piece)
        host.markItemInPieces(item);
}

int pointerIndexOf(const char* shortName) {
    static const struct {
        const char* name;
        int index;
    } kPointers[] = {{"up", 2}, {"down", 7}, {"left", 6}, {"right", 3}, {"pick", 4}, {"back", 7}};
    for (const auto& pointer : kPointers)
        if (equals(shortName, pointer.name))
            return pointer.index;
    return -1;
}

} // namespace

void ESceneElement::generateDefaultTasks() {
    if (!scene || !name || !scene->scriptContext())
        return;
    HoScene& owner = *scene;
    HoSceneHost* host = owner.host();
    HoScriptContext& context = *owner.scriptContext();
    const char* sceneName = owner.scriptName();
    const bool topLevel = !owner.parent && !owner.isZoomZone;
    const std::string ownLink = linkedName(sceneName, name);
    auto findScene = [host](const std::string& wanted) { return host ? host->findScene(wanted.c_str()) : nullptr; };
    auto sceneProperty = [this](const char* property, HoScene* target) {
        findProperty(property, true)->value.setScene(target);
    };
    // The task of the element's name leads to target.
    auto linkTask = [&context, this](HoScene* target) {
        HoScriptTask* task = context.findOrCreateTask(name);
        task->linkedScene.setScene(target);
        return task;
    };

    if (topLevel && startsWith(name, "iz_")) {
        tooltip = linkedName(owner.parent ? owner.parent->scriptName() : sceneName, name);
        generateText(*this, kIz);
    }
    if (equals(shortName, "inventory")) {
        std::string itemName = name;
        size_t length = itemName.size();
        bool piece = length >= 3 && itemName[length - 3] == '_' && std::isdigit(uint8_t(itemName[length - 2])) &&
                     std::isdigit(uint8_t(itemName[length - 1]));
        if (piece)
            itemName.resize(length - 3);
        if (HoInventoryItem* item = owner.findInventoryItem(itemName.c_str())) {
            inventory.setInventoryItem(item);
            if (host && !host->lazyLoading())
                countInventoryElement(*host, item, piece);
        } else if (!HoAuthorReport::causeTold(HoAuthorReport::itemCause(itemName))) {
            // Picking it would credit nothing.
            HoScriptHost* script = host ? host->scriptHost() : nullptr;
            HoAuthorReport::reportFollowing(script ? script->missingItemsCause() : "", sourceFile ? sourceFile : "", sourceLine,
                                            "element " + std::string(name) + " of scene " + (sceneName ? sceneName : "") +
                                                " stands for item " + itemName + ", which the set's inventory.cfg does not list");
        }
        generateText(*this, kInventory);
    }
    if (((topLevel && owner.isGameplay) || owner.isZoomZone) && startsWith(name, "portal_")) {
        HoScene* target = findScene(name + std::strlen("portal_"));
        if (!target)
            reportMissingLinkedScene(*this, name + std::strlen("portal_"));
        else if (target == &owner)
            reportDoorToItself(*this);
        if (target) {
            portalScene = target;
            sceneProperty("portal_scene", target);
        }
        if (int pointer = pointerIndexOf(shortName); pointer >= 0)
            findProperty("pointer_index", true)->value.setNumber(float(pointer));
        portalBack = portalBack || equals(shortName, "back");
        generateText(*this, kPortal);
        if (target)
            linkTask(target);
    }
    if (topLevel) {
        static const struct {
            const char* word;
            const TaskText* text;
            const char* variable; // null: none
        } kHiddenObjectCases[] = {
            {"ho", &kHo, "#ho_task"}, {"dia", &kDia, "#dia_task"}, {"iho", &kIho, nullptr}, {"kho", &kKho, nullptr}};
        for (const auto& entry : kHiddenObjectCases) {
            if (!namedAs(*this, entry.word))
                continue;
            HoScene* target = findScene(ownLink);
            hoScene = target;
            // In a search, elements named ho_<x> are the objects to find; in a piece search,
            // iho_<item> are its pieces.
            if (!target)
                reportMissingLinkedScene(*this, ownLink, owner.isHo || (owner.isIho && entry.text == &kIho));
            generateText(*this, *entry.text, ownLink.c_str());
            if (!target)
                continue;
            HoScriptTask* task = linkTask(target);
            if (entry.variable)
                target->findOrCreateVariable(entry.variable)->value->setTask(task);
        }
    }
    if (startsWith(name, "zz_")) {
        HoScene* target = findScene(ownLink);
        if (!target && owner.parent)
            target = findScene(linkedName(owner.parent->scriptName(), name));
        if (!target)
            reportMissingLinkedScene(*this, ownLink);
        else if (target == &owner)
            reportDoorToItself(*this);
        if (target && target != &owner) {
            if (owner.isHo) {
                target->parent = &owner;
                target->parentCell.setScene(&owner);
            }
            zoomScene = target;
            sceneProperty("zz_scene", target);
            generateText(*this, kZz);
            target->findOrCreateVariable("#zz_task")->value->setTask(linkTask(target));
        }
    }
    if (namedAs(*this, "mho")) {
        HoScene* target = findScene(ownLink);
        zoomScene = target;
        if (!target)
            reportMissingLinkedScene(*this, ownLink);
        if (target && target != &owner) {
            hoScene = target;
            sceneProperty("zz_scene", target);
            generateText(*this, kMho, target->scriptName());
            HoScriptTask* task = linkTask(target);
            target->findOrCreateVariable("#zz_task")->value->setTask(task);
            target->findOrCreateVariable("#ho_task")->value->setTask(task);
        }
    }
    if (startsWith(name, "dialog_"))
        generateText(*this, kDialog);
    if (topLevel && startsWith(name, "mg_")) {
        if (HoScene* target = findScene(ownLink)) {
            sceneProperty("goto_scene", target);
            linkTask(target);
        }
    }
    if (owner.isHo && (startsWith(name, "ho_") || startsWith(name, "picked_ho_") || startsWith(name, "target_"))) {
        if (startsWith(name, "ho_")) {
            std::string key = owner.parent ? linkedName(owner.parent->scriptName(), name) : std::string(name);
            key = key.substr(0, key.find('|'));
            HoEngine* engine = HoEngine::instance();
            if (!engine || !engine->getLocalizedText(key.c_str()))
                HoAuthorReport::reportFollowing(
                    engine && engine->localization ? engine->localization->missingCause() : "",
                    sourceFile ? sourceFile : "", sourceLine,
                    "hidden object " + std::string(name) + " has no text: localization key " + key +
                        " is missing from data/texts/Localization.xml");
        }
        hoInfo = owner.pools().hoInfos.allocate();
        hoInfo->init(this, float(screenWidth), float(screenHeight));
    }
}
