// The hint searches: what the player can do next, and where.
#include "Core/App/HoEngine.h"
#include "Core/Base/ENumbers.h"
#include "Game/Content/HoContent.h"
#include "Game/Content/HoSceneValues.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "Game/HiddenObject/HoTaskRegistry.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Game/Inventory/HoPlusInventoryItem.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <algorithm>
#include <cmath>

using namespace HoSceneValues;

namespace {

// Where an element counts as being: its scene, or the location a child scene belongs to.
HoScene* placeOf(HoScene* scene) {
    // Goes up a single level: a scene nested two deep counts as being in its direct parent.
    return scene && scene->parent ? scene->parent : scene;
}

bool skipSet(HoScene* scene) {
    return holds(cell(scene, "#skip_started"), 1) || holds(cell(scene, "#skip_enabled"), 1);
}

// Stands in for a whole scene when a hint should lead to it. The result is null for a missing or
// empty scene, which addHintTarget accepts.
ESceneElement* firstElement(HoScene* scene) {
    return scene && !scene->elements().isEmpty() ? scene->elements()[0] : nullptr;
}

// The first record (in order, or with the last moved into its place).
std::unique_ptr<HoEventHost::ScenePortal> takeFirst(std::vector<std::unique_ptr<HoEventHost::ScenePortal>>& list,
                                                    bool keepOrder) {
    // The list must not be empty. From [a, b, c] this takes a and leaves [b, c] when the order is
    // kept, otherwise [c, b].
    std::unique_ptr<HoEventHost::ScenePortal> record = std::move(list.front());
    if (keepOrder || list.size() == 1) {
        list.erase(list.begin());
    } else {
        list.front() = std::move(list.back());
        list.pop_back();
    }
    return record;
}

// A missing object of a hidden-object search the player may be sent to.
bool hoElementHintable(HoContent& content, HoScene& scene, ESceneElement& element) {
    // An element with none of these flags can still qualify through a proActive value that rounds
    // to anything but 0.
    const bool interactive = element.lookable || element.pickable || element.usable || element.movable ||
                             element.rotatable || element.clickable || element.slidable || element.gotoable;
    if (!interactive && roundToInt(numberOr(&element.proActive, 0)) == 0)
        return false;
    if (element.isNoHint())
        return false;
    const HoSceneElementHoInfo* record = element.hoInfo;
    if (!record || !content.isHoItemListed(&scene, record->item) || record->found || record->foundTriggered)
        return false;
    // The element in picked has a record of its own; once its find is triggered, this object needs
    // no hint either.
    return !(record->picked && record->picked->hoInfo && record->picked->hoInfo->foundTriggered);
}

} // namespace

// Files an element under the results and returns 0 for no candidate, 2 for a target the player
// must first go to, and 1 otherwise, even when nothing was added. While a portal is being
// searched, its element takes the place of the one found behind it, so the hint shows the way in.
int HoContent::addHintTarget(ESceneElement* element, HoInventoryItem* item) {
    ESceneElement* candidate = currentPortal && currentPortal->element ? currentPortal->element : element;
    if (!candidate)
        return 0;
    // Whatever block offers it, an element kept out of hints is never one.
    if (element && element->isNoHint())
        return 1;
    HoScene* place = placeOf(candidate->scene);
    HoScene* asked = element ? placeOf(element->scene) : nullptr;
    // A candidate that opens a zoom scene, or lies in another location than the element asked for,
    // is a way to go and not the goal itself. With a null element asked is null, so a candidate
    // that has a scene ends up here too.
    if (candidate->zoomScene || place != asked) {
        hintResults.goThereElements.addUnique(candidate);
        hintResults.goThereScenes.addUnique(asked);
        hintResults.goThereTargets.addUnique(candidate->zoomScene ? candidate->zoomScene : candidate->portalScene);
        return 2;
    }
    const bool here = candidate->scene == activeScene_ || candidate->scene == hudLayer;
    if (!here) {
        // Outside the active scene and the HUD, a candidate that needs an inventory item is held
        // back until that item is picked.
        const ENamedValue* property = candidate->findProperty("inventory_item", false);
        HoInventoryItem* needed = property ? property->value.asInventoryItem() : nullptr;
        if (needed && !needed->isPicked())
            return 1;
    }
    hintResults.elements.addUnique(candidate);
    // The item is recorded for candidates in the active scene or HUD alone, so items can hold
    // fewer entries than elements.
    if (here)
        hintResults.items.append(item);
    return 1;
}

// Runs the scene's own script with the hint flags raised. Both go down again right afterwards, or
// the next ordinary run would still count as a hint pass.
void HoContent::runHintPass(HoScene* scene, bool glitter) {
    HoScriptContext* context = scene ? scene->scriptContext() : nullptr;
    if (!context)
        return;
    scriptState_.hintMode = true;
    scriptState_.glitterHint = glitter;
    context->run();
    scriptState_.hintMode = false;
    scriptState_.glitterHint = false;
}

void HoContent::collectHintTargets(HoScene* scene, bool glitter) {
    if (!scene)
        return;
    auto* search = dynamic_cast<HoSceneHo*>(scene);
    if (!search) {
        // The script pass is the second choice: it runs when findHint has found nothing.
        if (!scene->findHint(hintResults.goThereElements))
            runHintPass(scene, glitter);
        return;
    }
    if (search->isZoomZone && search != activeScene_) {
        const bool running = search->started && !search->finished;
        // Seen from outside, a zoom zone can be represented by its first element. The plain search
        // does so while the zone is started and unfinished, the glitter search in the opposite
        // case; otherwise its objects are looked at one by one.
        if (glitter ? !running : running) {
            addHintTarget(firstElement(search), nullptr);
            return;
        }
    }
    for (ESceneElement* element : search->elements()) {
        if (!element || !hoElementHintable(*this, *search, *element))
            continue;
        // The plain search lists the missing object itself, glitter the target in its record;
        // objects without a target give no glitter.
        if (!glitter)
            hintResults.goThereElements.append(element);
        else if (element->hoInfo->target)
            hintResults.goThereElements.append(element->hoInfo->target);
    }
    // A missing object is hint enough, so the script runs just when none was listed.
    if (!hintResults.goThereElements.isEmpty())
        return;
    runHintPass(search, glitter);
    // Drops zoom zones still waiting, including those runHintSearch queued beforehand, so the
    // search does not move on from this scene into them.
    if (!search->isZoomZone)
        zoomZoneQueue.clear();
}

bool HoContent::searchPortal(std::unique_ptr<ScenePortal> record, bool glitter, bool offerSkip) {
    // The record moves into searchedScenes below, which keeps this pointer valid until
    // clearPortalLists.
    ScenePortal* portal = record.get();
    // A scene is searched once: zoom zones that lead into each other would never end.
    const bool seen = std::any_of(searchedScenes.begin(), searchedScenes.end(),
                                  [portal](const auto& searched) { return searched->scene == portal->scene; });
    searchedScenes.push_back(std::move(record));
    if (seen || !portal->scene)
        return false;
    // From here until the reset below, addHintTarget offers this portal's element in place of what
    // it is given.
    currentPortal = portal;
    collectHintTargets(portal->scene, glitter);
    HoScene* scene = portal->scene;
    const bool skippable = scene != activeScene_ && (scene->isMiniGame || scene->isZoomZone) && skipSet(scene);
    if (skippable && offerSkip)
        addHintTarget(firstElement(scene), nullptr);
    currentPortal = nullptr;
    // A record without an element has no way in to show, so the go-there entries gathered so far
    // form the first level. With 3 entries now and 2 more from later portals that have elements,
    // the count stays 3.
    if (!portal->element)
        hintResults.firstLevelCount = hintResults.goThereElements.count();
    return skippable;
}

void HoContent::clearHintResults() {
    hintResults.elements.clear();
    hintResults.items.clear();
    hintResults.goThereElements.clear();
    hintResults.goThereScenes.clear();
    hintResults.goThereTargets.clear();
    hintResults.firstLevelCount = 0;
    ownHintTasks.clear();
}

// currentPortal points into one of these records, so it has to be dropped together with them.
void HoContent::clearPortalLists() {
    portalQueue.clear();
    zoomZoneQueue.clear();
    searchedScenes.clear();
    currentPortal = nullptr;
}

EValue* HoContent::hudCell(const char* variableName) {
    HoSceneVariable* variable = hudLayer ? hudLayer->findOrCreateVariable(variableName) : nullptr;
    return variable ? variable->value : nullptr;
}

// Searches from the active scene outwards. The outputs on the HUD are reset before the first
// return, so a search that cannot start leaves no earlier hint showing.
void HoContent::runHintSearch() {
    for (const char* name : {"#hint_shown", "#hint_for_glitter"})
        if (EValue* value = hudCell(name))
            value->setNumber(0);
    for (const char* name : {"#hint_element", "#hint_element_item"})
        if (EValue* value = hudCell(name))
            value->setNone();
    if (EValue* partner = cell(hudLayer, "#hint_element_2"))
        partner->setNone();
    if (!activeScene_)
        return;
    clearPortalLists();
    // The active scene goes in first and without an element, as the player is already there.
    zoomZoneQueue.push_back(std::make_unique<ScenePortal>(ScenePortal{nullptr, activeScene_}));
    const bool itemScenesCount = mainScene && !mainScene->isHo && !mainScene->isIho;
    for (const std::unique_ptr<HoScene>& scene : scenes_) {
        // The fraction is cut off before the comparison: 1.7 counts as 1, 0.9 as 0.
        if (roundToInt(std::trunc(numberOr(cell(scene.get(), "#is_forced_to_hint_scene"), 0))) == 1) {
            // The way into a forced scene is the HUD element that bears the scene's full name; the
            // active scene needs none.
            ESceneElement* element =
                scene.get() == activeScene_ || !hudLayer ? nullptr : hudLayer->findElement(scene->fullName);
            zoomZoneQueue.push_back(std::make_unique<ScenePortal>(ScenePortal{element, scene.get()}));
            continue;
        }
        if (!scene->isPlus || !itemScenesCount)
            continue;
        if (HoScene* itemScene = HoPlusInventoryItem::pendingHintScene(findInventoryItem(scene->fullName)))
            zoomZoneQueue.push_back(std::make_unique<ScenePortal>(
                ScenePortal{hudLayer ? hudLayer->findElement(scene->fullName) : nullptr, itemScene}));
    }
    clearHintResults();
    // Queued portals are followed to the end even after an element was found; the zoom zone queue
    // goes on only while there is none. Portals come first, so whatever one scene opens is
    // finished before the next waiting scene.
    while (!portalQueue.empty() || (hintResults.elements.isEmpty() && !zoomZoneQueue.empty())) {
        const bool fromQueue = !portalQueue.empty();
        searchPortal(takeFirst(fromQueue ? portalQueue : zoomZoneQueue, true), false, true);
    }
    clearPortalLists();
}

// Searches the queued portals without offering skips and tells whether a zoom zone among them has
// its skip set. If an element is already found, the queue is left untouched and the answer is
// false.
bool HoContent::drainPortalQueue() {
    if (!hintResults.elements.isEmpty())
        return false;
    bool skip = false;
    while (!portalQueue.empty()) {
        HoScene* scene = portalQueue.front()->scene;
        searchPortal(takeFirst(portalQueue, false), false, false);
        // Judged from the scene itself and not from searchPortal's result, which is false for a
        // scene already searched.
        skip = skip || (scene && scene->isZoomZone && skipSet(scene));
    }
    return skip;
}

// Picks one random element for a glitter and publishes it with its position on the HUD. Portals
// are followed here, but queued zoom zones are discarded unsearched.
void HoContent::requestGlitterHint() {
    if (EValue* value = hudCell("#hint_for_glitter"))
        value->setNumber(1);
    if (EValue* value = hudCell("#hint_glitter_element"))
        value->setNone();
    if (activeScene_) {
        clearHintResults();
        clearPortalLists();
        collectHintTargets(activeScene_, true);
        while (!portalQueue.empty())
            searchPortal(takeFirst(portalQueue, false), true, true);
        clearPortalLists();
    }
    const EArray<ESceneElement*, 0>& elements = hintResults.elements;
    ESceneElement* pick = nullptr;
    // For 5 entries the factor is 4.95, so the index runs from 0 to 4 even if the random number
    // reaches 1; the last entry is slightly less likely than the others.
    auto draw = [](int count) { return int((float(count) - 1 + 0.95f) * randomUnitFloat()); };
    if (!elements.isEmpty()) {
        // Draws again to avoid the same element twice in a row; the count check keeps a list of
        // one from looping forever.
        do
            pick = elements.get(draw(elements.count()));
        while (pick == lastGlitterElement && elements.count() > 1);
    } else if (!hintResults.goThereElements.isEmpty()) {
        pick = hintResults.goThereElements.get(draw(hintResults.goThereElements.count()));
    }
    // Stored even when null, so after a search without a result no element is barred from the next
    // draw.
    lastGlitterElement = pick;
    if (!pick)
        return;
    if (EValue* value = hudCell("#hint_glitter_element"))
        value->setElement(pick);
    float dx = 0, dy = 0;
    // The offset is taken off the element's centre: cx 400 with dx 25 publishes 375.
    hintOffset(*pick, true, dx, dy);
    if (EValue* value = hudCell("#hint_glitter_x"))
        value->setNumber(numberOr(&pick->cx, 0) - dx);
    if (EValue* value = hudCell("#hint_glitter_y"))
        value->setNumber(numberOr(&pick->cy, 0) - dy);
}

// Answers 0 when the location still has something to do and -1 when not. If the cell or the scene
// is missing, the location is looked up by the name in "##check_location_name"; without a cell the
// answer goes to "##location_tasks_state".
void HoContent::checkLocationTasks(EValue* resultCell, HoScene* scene) {
    HoScene* location = scene;
    if (!resultCell || !scene) {
        const EValue* named = cell(gameScene, "##check_location_name");
        location = named && named->text() ? findScene(named->text()) : nullptr;
    }
    clearHintResults();
    int answer = -1;
    if (xmlSaves && singleScene) {
        // The registries answer for scenes that are not loaded; without an active scene there
        // is nothing to start from.
        if (activeScene_) {
            HoTaskRegistry::Result result;
            HoTaskRegistry::searchTaskScene(*this, result, location ? location : activeScene_, 0, true);
            answer = result.scene ? 0 : -1;
        }
    } else if (location) {
        clearPortalLists();
        collectHintTargets(location, false);
        bool skip = drainPortalQueue();
        while (hintResults.elements.isEmpty() && !zoomZoneQueue.empty()) {
            std::unique_ptr<ScenePortal> record = takeFirst(zoomZoneQueue, false);
            HoScene* pending = record->scene;
            bool inside = false;
            // Climbs through all parents, so a zone nested several levels below the location still
            // belongs to it.
            for (HoScene* up = pending ? pending->parent : nullptr; up && !inside; up = up->parent)
                inside = up == location;
            if (!inside) {
                // Scenes outside the location are filed as searched, so a portal that leads to one
                // later is passed over too.
                searchedScenes.push_back(std::move(record));
                continue;
            }
            // pending is not null here, since a null scene cannot count as inside. A skip is
            // offered for mini-games alone.
            searchPortal(std::move(record), false, pending->isMiniGame);
            if (!portalQueue.empty())
                skip = drainPortalQueue();
        }
        // A place to go to also counts as a task, so one entry is moved over for the answer below.
        if (hintResults.elements.isEmpty() && !hintResults.goThereElements.isEmpty())
            hintResults.elements.append(hintResults.goThereElements[0]);
        answer = !hintResults.elements.isEmpty() || skip ? 0 : -1;
        clearPortalLists();
    }
    // The results served this one question; they are emptied so that none is taken for a hint to
    // show.
    clearHintResults();
    HoSceneVariable* state = resultCell || !gameScene ? nullptr : gameScene->findOrCreateVariable("##location_tasks_state");
    EValue* target = resultCell ? resultCell : state ? state->value : nullptr;
    if (target)
        target->setNumber(float(answer));
}
