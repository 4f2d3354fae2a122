// The hint searches: what the player can do next, and where.
#include "Core/App/HoEngine.h"
#include "Core/Base/Text/ENumbers.h"
#include "Game/Content/Hints/HoHints.h"
#include "Game/Content/HoContentRecords.h"
#include "Game/Content/Host/HoContentHost.h"
#include "Game/Content/Scenes/HoContentScenes.h"
#include "Game/Content/Scenes/HoSceneValues.h"
#include "Game/Content/Tick/HoTickState.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "Game/HiddenObject/HoTaskRegistry.h"
#include "Game/Inventory/HoInventory.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Game/Inventory/HoPlusInventoryItem.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/HoScriptContext.h"
#include "Script/Runtime/HoScriptState.h"

#include <algorithm>
#include <cmath>

using namespace HoSceneValues;

namespace {

// Where an element counts as being: its scene, or the location a child scene belongs to.
HoScene* placeOf(HoScene* scene) {
    // Goes up one level only: a scene nested two deep counts as being in its direct parent, not in
    // the root.
    return scene && scene->parent ? scene->parent : scene;
}

bool skipSet(HoScene* scene) {
    return holds(cell(scene, "#skip_started"), 1) || holds(cell(scene, "#skip_enabled"), 1);
}

// Gives an element that can stand for a whole scene in addHintTarget, which swaps it for the door
// when the current portal has one. Null for an empty scene.
ESceneElement* firstElement(HoScene* scene) {
    return scene && !scene->elements().isEmpty() ? scene->elements()[0].get() : nullptr;
}

// The first record (in order, or with the last moved into its place).
std::unique_ptr<HoEventHost::ScenePortal> takeFirst(std::vector<std::unique_ptr<HoEventHost::ScenePortal>>& list,
                                                    bool keepOrder) {
    // The list must not be empty. From A, B, C the rest is B, C when the order is kept and C, B
    // when it is not, which saves moving the whole list up.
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
bool hoElementHintable(HoContentHost& host, HoScene& scene, ESceneElement& element) {
    const bool interactive = element.lookable || element.pickable || element.usable || element.movable ||
                             element.rotatable || element.clickable || element.slidable || element.gotoable;
    // An element the player cannot act on still counts if its proActive value rounds to something
    // other than 0.
    if (!interactive && roundToInt(numberOr(&element.proActive, 0)) == 0)
        return false;
    if (element.isNoHint())
        return false;
    const HoSceneElementHoInfo* record = element.hoInfo;
    // Missing means listed for this scene and neither found nor already triggered as found.
    if (!record || !host.isHoItemListed(&scene, record->item) || record->found || record->foundTriggered)
        return false;
    // An object whose picked counterpart has already been triggered as found is left out too.
    return !(record->picked && record->picked->hoInfo && record->picked->hoInfo->foundTriggered);
}

} // namespace

// Inside a portal search the door stands for whatever lies behind it, so the element offered and
// the candidate kept can differ. 0 means there was no candidate at all.
int HoHints::addHintTarget(ESceneElement* element, HoInventoryItem* item) {
    ESceneElement* candidate = host_.currentPortal && host_.currentPortal->element ? host_.currentPortal->element : element;
    if (!candidate)
        return 0;
    // Whatever block offers it, an element kept out of hints is never one.
    if (element && element->isNoHint())
        return 1;
    HoScene* place = placeOf(candidate->scene);
    HoScene* asked = element ? placeOf(element->scene) : nullptr;
    // A door in the hall standing for an element in the kitchen has place hall and asked kitchen,
    // so it is a way to go: the lists get the door, the kitchen and the scene the door opens.
    if (candidate->zoomScene || place != asked) {
        // Each list drops duplicates by itself, so later indexes of the three need not match.
        hintResults_.goThereElements.addUnique(candidate);
        hintResults_.goThereScenes.addUnique(asked);
        hintResults_.goThereTargets.addUnique(candidate->zoomScene ? candidate->zoomScene : candidate->portalScene);
        return 2;
    }
    const bool here = candidate->scene == scenes_.activeScene() || candidate->scene == scenes_.layers().hud;
    if (!here) {
        const ENamedValue* property = candidate->findProperty("inventory_item", false);
        HoInventoryItem* needed = property ? property->value.asInventoryItem() : nullptr;
        // An unpicked item cannot take the player there yet: the answer is 1, but nothing is kept.
        if (needed && !needed->isPicked())
            return 1;
    }
    hintResults_.elements.addUnique(candidate);
    // A null item is stored as well, so that the first item stays with the first such element.
    if (here)
        hintResults_.items.append(item);
    return 1;
}

void HoHints::runHintPass(HoScene* scene, bool glitter) {
    HoScriptContext* context = scene ? scene->scriptContext() : nullptr;
    if (!context)
        return;
    // The flags hold only while the context runs. Both end false, not at their former values, so
    // this must not be called from within a running pass.
    scriptState_.hintMode = true;
    scriptState_.glitterHint = glitter;
    context->run();
    scriptState_.hintMode = false;
    scriptState_.glitterHint = false;
}

// A plain scene is settled by its own findHint or, failing that, its scripts. A hidden-object
// scene is first checked for being represented by its door, then for missing objects, and runs its
// scripts only when the go-there list is still empty.
void HoHints::collectHintTargets(HoScene* scene, bool glitter) {
    if (!scene)
        return;
    auto* search = dynamic_cast<HoSceneHo*>(scene);
    if (!search) {
        if (!scene->findHint(hintResults_.goThereElements))
            runHintPass(scene, glitter);
        return;
    }
    // Reached through a door of another scene rather than searched from where the player is.
    const bool behindDoor = host_.currentPortal && host_.currentPortal->element && search != scenes_.activeScene();
    if (search->isZoomZone && search != scenes_.activeScene()) {
        const bool running = search->started && !search->finished;
        // For a close-up search seen from outside, the button's hint offers the entrance while the
        // search is running, and the glitter while it is not. In the opposite cases its objects
        // are looked through below.
        if (glitter ? !running : running) {
            addHintTarget(firstElement(search), nullptr);
            return;
        }
    } else if (behindDoor && !glitter && !search->finished && firstElement(search)) {
        // A search behind a door is work until it is finished, started or not: its objects
        // are marked only while it is shown, so the door stands for them.
        addHintTarget(firstElement(search), nullptr);
        return;
    }
    for (ESceneElement* element : heldPointers(search->elements())) {
        if (!element || !hoElementHintable(host_, *search, *element))
            continue;
        // The button's hint takes the missing object itself. The glitter takes the object's
        // target, so an object without one adds nothing.
        if (!glitter)
            hintResults_.goThereElements.append(element);
        else if (element->hoInfo->target)
            hintResults_.goThereElements.append(element->hoInfo->target);
    }
    // The list may also have been filled by a scene searched earlier; the scripts are skipped then
    // too.
    if (!hintResults_.goThereElements.isEmpty())
        return;
    runHintPass(search, glitter);
    // Only the search the player is in drops the close-ups still to search; one behind a door
    // leaves the starting place's close-ups to be searched.
    if (!search->isZoomZone && !behindDoor)
        host_.zoomZoneQueue.clear();
}

// The portal's scene is searched while currentPortal is set, which is how addHintTarget knows the
// door to offer. The record moves to searchedScenes, which keeps the portal pointer valid for the
// rest of the method.
bool HoHints::searchPortal(std::unique_ptr<ScenePortal> record, bool glitter, bool offerSkip) {
    ScenePortal* portal = record.get();
    // A scene is searched once: zoom zones that lead into each other would never end.
    const bool seen = std::any_of(host_.searchedScenes.begin(), host_.searchedScenes.end(),
                                  [portal](const auto& searched) { return searched->scene == portal->scene; });
    // Added after the check for seen scenes, or the record would match itself.
    host_.searchedScenes.push_back(std::move(record));
    if (seen || !portal->scene)
        return false;
    host_.currentPortal = portal;
    collectHintTargets(portal->scene, glitter);
    HoScene* scene = portal->scene;
    const bool skippable = scene != scenes_.activeScene() && (scene->isMiniGame || scene->isZoomZone) && skipSet(scene);
    // Has to come before currentPortal is reset, so that the door is offered and not an element of
    // the scene behind it.
    if (skippable && offerSkip)
        addHintTarget(firstElement(scene), nullptr);
    host_.currentPortal = nullptr;
    // A record without an element was not entered through a door, so the go-there elements known
    // by now count as first level.
    if (!portal->element)
        hintResults_.firstLevelCount = hintResults_.goThereElements.count();
    return skippable;
}

void HoHints::clearHintResults() {
    hintResults_.elements.clear();
    hintResults_.items.clear();
    hintResults_.goThereElements.clear();
    hintResults_.goThereScenes.clear();
    hintResults_.goThereTargets.clear();
    hintResults_.firstLevelCount = 0;
    // The host's own tasks are results as well: requestHint reads the first one, and an old one
    // would answer a new search.
    host_.ownHintTasks.clear();
}

void HoHints::clearPortalLists() {
    host_.portalQueue.clear();
    host_.zoomZoneQueue.clear();
    host_.searchedScenes.clear();
    // The pointer leads to a record held in searchedScenes, so it must go when that list is
    // emptied.
    host_.currentPortal = nullptr;
}

// Null without a hud, so callers that may run without one check the result.
EValue* HoHints::hudCell(const char* variableName) {
    HoSceneVariable* variable =
        scenes_.layers().hud ? scenes_.layers().hud->findOrCreateVariable(variableName) : nullptr;
    return variable ? variable->value : nullptr;
}

// Resets the hud's cells, queues the active scene followed by the forced and item scenes, then
// searches until the queues give no more. The reset happens even without an active scene.
void HoHints::runHintSearch() {
    for (const char* name : {"#hint_shown", "#hint_for_glitter"})
        if (EValue* value = hudCell(name))
            value->setNumber(0);
    for (const char* name : {"#hint_element", "#hint_element_item"})
        if (EValue* value = hudCell(name))
            value->setNone();
    if (EValue* partner = cell(scenes_.layers().hud, "#hint_element_2"))
        partner->setNone();
    if (!scenes_.activeScene())
        return;
    clearPortalLists();
    // The start record has no element, which marks it as first level in searchPortal.
    host_.zoomZoneQueue.push_back(std::make_unique<ScenePortal>(ScenePortal{nullptr, scenes_.activeScene()}));
    const bool itemScenesCount = scenes_.mainScene() && !scenes_.mainScene()->isHo && !scenes_.mainScene()->isIho;
    for (const std::unique_ptr<HoScene>& scene : scenes_) {
        // The fraction is cut off, so 1.9 forces the scene and 0.9 does not. Its way in is the hud
        // element of the same name; the active scene needs none.
        if (roundToInt(std::trunc(numberOr(cell(scene.get(), "#is_forced_to_hint_scene"), 0))) == 1) {
            ESceneElement* element = scene.get() == scenes_.activeScene() || !scenes_.layers().hud
                                         ? nullptr
                                         : scenes_.layers().hud->findElement(scene->fullName);
            host_.zoomZoneQueue.push_back(std::make_unique<ScenePortal>(ScenePortal{element, scene.get()}));
            continue;
        }
        if (!scene->isPlus || !itemScenesCount)
            continue;
        if (HoScene* itemScene = HoPlusInventoryItem::pendingHintScene(inventory_.findItemNamed(scene->fullName)))
            host_.zoomZoneQueue.push_back(std::make_unique<ScenePortal>(ScenePortal{
                scenes_.layers().hud ? scenes_.layers().hud->findElement(scene->fullName) : nullptr, itemScene}));
    }
    clearHintResults();
    // Queued portals go first and are searched to the end even after an element is known, while
    // the zoom zone queue is used only as long as there is none. Taking records in order means the
    // active scene is searched before the forced ones.
    while (!host_.portalQueue.empty() || (hintResults_.elements.isEmpty() && !host_.zoomZoneQueue.empty())) {
        const bool fromQueue = !host_.portalQueue.empty();
        searchPortal(takeFirst(fromQueue ? host_.portalQueue : host_.zoomZoneQueue, true), false, true);
    }
    clearPortalLists();
}

// Does nothing and returns false when an element is already known, so any portals still queued
// stay there.
bool HoHints::drainPortalQueue() {
    if (!hintResults_.elements.isEmpty())
        return false;
    bool skip = false;
    while (!host_.portalQueue.empty()) {
        // Read before the record is moved away. The skip answer is worked out here because
        // searchPortal's result also counts mini games and leaves out the active scene.
        HoScene* scene = host_.portalQueue.front()->scene;
        searchPortal(takeFirst(host_.portalQueue, false), false, false);
        skip = skip || (scene && scene->isZoomZone && skipSet(scene));
    }
    return skip;
}

// Collects like the button's search, but in glitter mode and from the portal queue only; the zoom
// zone queue is not searched. One element is then drawn at random.
void HoHints::requestGlitterHint() {
    if (EValue* value = hudCell("#hint_for_glitter"))
        value->setNumber(1);
    if (EValue* value = hudCell("#hint_glitter_element"))
        value->setNone();
    if (scenes_.activeScene()) {
        clearHintResults();
        clearPortalLists();
        // Called without a record, so currentPortal is null and the scene's elements are taken
        // themselves, not swapped for a door.
        collectHintTargets(scenes_.activeScene(), true);
        while (!host_.portalQueue.empty())
            searchPortal(takeFirst(host_.portalQueue, false), true, true);
        clearPortalLists();
    }
    const EArray<ESceneElement*, 0>& elements = hintResults_.elements;
    ESceneElement* pick = nullptr;
    // For 3 elements the factor is 2.95, so the result is 0, 1 or 2 and stays in range even if the
    // random number is 1.
    auto draw = [](int count) { return int((float(count) - 1 + 0.95f) * randomUnitFloat()); };
    if (!elements.isEmpty()) {
        // Draws again while the last element comes up. This ends because elements holds no
        // duplicates, so with two or more entries another one exists.
        do
            pick = elements.get(draw(elements.count()));
        while (pick == lastGlitterElement_ && elements.count() > 1);
    } else if (!hintResults_.goThereElements.isEmpty()) {
        pick = hintResults_.goThereElements.get(draw(hintResults_.goThereElements.count()));
    }
    // Stored even when null, so a glitter that finds nothing also forgets the previous element.
    lastGlitterElement_ = pick;
    if (!pick)
        return;
    if (EValue* value = hudCell("#hint_glitter_element"))
        value->setElement(pick);
    float dx = 0, dy = 0;
    hintOffset(*pick, true, dx, dy);
    if (EValue* value = hudCell("#hint_glitter_x"))
        value->setNumber(numberOr(&pick->cx, 0) - dx);
    if (EValue* value = hudCell("#hint_glitter_y"))
        value->setNumber(numberOr(&pick->cy, 0) - dy);
}

void HoHints::checkLocationTasks(EValue* resultCell, HoScene* scene) {
    HoScene* location = scene;
    if (!resultCell || !scene) {
        const EValue* named = cell(scenes_.gameScene(), "##check_location_name");
        location = named && named->text() ? scenes_.findScene(named->text()) : nullptr;
    }
    clearHintResults();
    // Stays -1 when no location is found or, with the registries, when there is no active scene.
    int answer = -1;
    if (options_.xmlSaves && options_.singleScene) {
        // The registries answer for scenes that are not loaded; without an active scene there
        // is nothing to start from.
        if (scenes_.activeScene()) {
            HoTaskRegistry::Result result;
            HoTaskRegistry::searchTaskScene(clock_, result, location ? location : scenes_.activeScene(), 0, true);
            answer = result.scene ? 0 : -1;
        }
    } else if (location) {
        clearPortalLists();
        collectHintTargets(location, false);
        // Portals are drained before the close-ups, which are needed only while no element is
        // known.
        bool skip = drainPortalQueue();
        while (hintResults_.elements.isEmpty() && !host_.zoomZoneQueue.empty()) {
            std::unique_ptr<HoEventHost::ScenePortal> record = takeFirst(host_.zoomZoneQueue, false);
            HoScene* pending = record->scene;
            bool inside = false;
            // Starts at the parent, so only close-ups nested at some depth below the location
            // count, not the location itself.
            for (HoScene* up = pending ? pending->parent : nullptr; up && !inside; up = up->parent)
                inside = up == location;
            if (!inside) {
                // Marked as searched, so a portal leading to the same scene is passed over later.
                host_.searchedScenes.push_back(std::move(record));
                continue;
            }
            // A record gets here only with a scene, since inside needs one. Only a mini game is
            // offered for skipping.
            searchPortal(std::move(record), false, pending->isMiniGame);
            if (!host_.portalQueue.empty())
                skip = drainPortalQueue();
        }
        // A way to go counts as something to do, so the first one stands in as a hint element.
        if (hintResults_.elements.isEmpty() && !hintResults_.goThereElements.isEmpty())
            hintResults_.elements.append(hintResults_.goThereElements[0]);
        answer = !hintResults_.elements.isEmpty() || skip ? 0 : -1;
        clearPortalLists();
    }
    // The check shares its results with the hints, so they are emptied again and only the answer
    // is left.
    clearHintResults();
    HoSceneVariable* state = resultCell || !scenes_.gameScene()
                                 ? nullptr
                                 : scenes_.gameScene()->findOrCreateVariable("##location_tasks_state");
    EValue* target = resultCell ? resultCell : state ? state->value : nullptr;
    if (target)
        target->setNumber(float(answer));
}
