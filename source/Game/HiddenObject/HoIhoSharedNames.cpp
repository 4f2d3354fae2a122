#include "Game/HiddenObject/HoIhoSharedNames.h"

#include "Core/Base/Values/EValue.h"
#include "Game/Inventory/HoInventoryIhoItem.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptTask.h"
#include "Script/Runtime/HoScriptVariable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The numbered form of a name ("iho_wheel" and 3: "iho_wheel_03").
std::string numberedName(const std::string& base, int number) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "_%02d", number);
    return base + suffix;
}

// "$iho_wheel_02" is item 2 of the list "$iho_wheel" too: an element's variable is named as it.
bool endsInNumber(const char* name) {
    return HoScriptVariable::arrayItemSuffix(name) >= 0;
}

// The pieces among the scene's elements named after the bare piece and a number: those of its
// item ("iho_wheel_12" is no piece of wheel when the strip has an item wheel_12).
std::vector<ESceneElement*> numberedPieces(HoScene& scene, const ESceneElement& bare) {
    std::vector<ESceneElement*> pieces = HoIhoSharedNames::numberedElements(scene, bare.name);
    const HoInventoryItem* item = bare.inventory.asInventoryItem();
    std::erase_if(pieces, [item](const ESceneElement* piece) { return piece->inventory.asInventoryItem() != item; });
    return pieces;
}

// A task or sub-task of the element's scene is bound to it: a click reaches it.
bool takesClicks(const ESceneElement& element) {
    const HoScriptContext* context = element.scene ? element.scene->scriptContext() : nullptr;
    if (!context)
        return false;
    for (HoScriptTask* task : context->tasks()) {
        if (!task)
            continue;
        if (task->element.get() == &element)
            return true;
        for (HoScriptTask* sub : task->subTasks)
            if (sub && sub->element.get() == &element)
                return true;
    }
    return false;
}

// The item the piece counts towards; null when it is not counted (no picture).
const HoInventoryIhoItem* countingItem(const ESceneElement& element) {
    auto* item = dynamic_cast<HoInventoryIhoItem*>(element.inventory.asInventoryItem());
    return item && item->findPiece(element.name) ? item : nullptr;
}

} // namespace

std::vector<ESceneElement*> HoIhoSharedNames::numberedElements(HoScene& scene, const std::string& base) {
    std::vector<ESceneElement*> found;
    for (ESceneElement* element : heldPointers(scene.elements())) {
        const std::string name = element && element->name ? element->name : "";
        if (name.size() == base.size() + 3 && name.compare(0, base.size(), base) == 0 && endsInNumber(name.c_str()))
            found.push_back(element);
    }
    return found;
}

bool HoIhoSharedNames::makesList(HoScene& scene, const std::string& base) {
    for (ESceneElement* element : heldPointers(scene.elements())) {
        std::string name = element && element->name ? element->name : "";
        if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0)
            continue;
        // Each "_NN" taken off names the list the rest is an item of.
        while (name.size() > base.size() && endsInNumber(name.c_str()))
            name.resize(name.size() - 3);
        if (name.size() == base.size())
            return true;
    }
    return false;
}

void HoIhoSharedNames::note(HoScene& scene, const std::vector<ESceneElement*>& pieces) {
    for (ESceneElement* piece : pieces) {
        const bool noted = std::any_of(bare_.begin(), bare_.end(),
                                       [piece](const ESceneElementLink& link) { return link.get() == piece; });
        if (piece && piece->name && !noted && !numberedPieces(scene, *piece).empty())
            bare_.push_back(piece);
    }
}

void HoIhoSharedNames::report() {
    for (const ESceneElementLink& link : bare_) {
        ESceneElement* bare = link.get();
        if (!bare || !bare->scene)
            continue;
        HoScene& scene = *bare->scene;
        const std::string name = bare->name;
        const std::vector<ESceneElement*> numbered = numberedPieces(scene, *bare);
        int free = 1;
        while (free < 99 && scene.findElement(numberedName(name, free).c_str()))
            ++free;
        const std::string where = " of scene " + std::string(scene.scriptName() ? scene.scriptName() : "");
        const std::string fix = "; number it as they are: " + numberedName(name, free);
        // Only a click the name took away is told: pieces that no task reaches for another
        // cause (no task file, a name no script can carry) are told by that cause.
        const auto tasked = std::find_if(numbered.begin(), numbered.end(),
                                         [](const ESceneElement* element) { return takesClicks(*element); });
        if (!takesClicks(*bare)) {
            const HoInventoryIhoItem* item = countingItem(*bare);
            if (item && tasked != numbered.end())
                bare->reportAtRecord("piece " + name + where + " takes no click, so item " + item->name +
                                     " is never complete: $" + name + " is the list of the scene's elements " + name +
                                     "_NN (" + (*tasked)->name + "), not this piece" + fix);
            continue;
        }
        for (const ESceneElement* element : numbered) {
            const HoInventoryIhoItem* item = takesClicks(*element) ? nullptr : countingItem(*element);
            if (!item)
                continue;
            bare->reportAtRecord("piece " + name + where + " takes the clicks of the scene's elements " + name +
                                 "_NN (" + element->name + "), so item " + item->name + " is never complete: $" + name +
                                 " names this piece, not their list" + fix);
            break;
        }
    }
    bare_.clear();
}
