#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Game/Commands/Events/HoEventHost.h"
#include "SceneObjects/Element/ESceneLink.h"

#include <memory>

class EValue;
class ESceneElement;
class HoContentHost;
class HoContentScenes;
class HoInventory;
class HoInventoryItem;
class HoScene;
class HoTickState;
struct HoContentOptions;
struct HoScriptState;

// The hint searches of a content set: what the player can do next and where, asked of the
// active scene and the scenes behind its portals and zoom zones, published in the hud's
// "#hint_..." variables. The search runs the scenes' event blocks in hint mode (the script
// state's hint flags); the portal lists are the set's event host's. It reads the scenes and their
// roles, the items and the tick; the set owns all of them and the part, and outlives it.
class HoHints {
public:
    HoHints(HoContentHost& host, const HoContentScenes& scenes, HoScriptState& scriptState,
            const HoContentOptions& options, const HoInventory& inventory, const HoTickState& clock)
        : host_(host), scenes_(scenes), scriptState_(scriptState), options_(options), inventory_(inventory),
          clock_(clock) {}

    // The hint button: searches from the active scene and publishes the hint in the hud's
    // "#hint_..." variables. Without an active scene only the reset happens.
    void requestHint();
    // Picks one interactive element of the active scene (and the scenes behind its portals) to
    // sparkle: "#hint_glitter_element" and its place in the hud.
    void requestGlitterHint();
    // Whether a location still has something to do: 0 yes, -1 no, into resultCell (a number)
    // or "##location_tasks_state" when null. scene null (or no cell): the location is the scene
    // "##check_location_name" names.
    void checkLocationTasks(EValue* resultCell, HoScene* scene);
    // The event blocks' candidate (HoEventHost::addHintTarget): the current portal's element
    // when it has one: 2 when it is a place to go (a zoom zone, or another place than the
    // element's); 1 otherwise, kept as a hint element unless it lies outside the active scene
    // and the hud and names an item not yet picked.
    int addHintTarget(ESceneElement* element, HoInventoryItem* item);

    // What the last search found, emptied at the start of each.
    struct HintResults {
        EArray<ESceneElement*, 0> elements;
        EArray<HoInventoryItem*, 0> items; // with the elements of the active scene or the hud
        // Elements in another place, the places asked about and where the elements lead; the
        // first entries of the three belong together.
        EArray<ESceneElement*, 0> goThereElements;
        EArray<HoScene*, 0> goThereScenes;
        EArray<HoScene*, 0> goThereTargets;
        int firstLevelCount = 0; // go-there elements found in the start scene itself
    };
    const HintResults& hintResults() const { return hintResults_; }

private:
    using ScenePortal = HoEventHost::ScenePortal;

    // The full search from the active scene: results in hintResults and ownHintTasks, the
    // portal lists empty again at the end.
    void runHintSearch();
    // Asks one scene for candidates: its own kind first, else its scripts' hint pass (a
    // hidden-object scene offers its missing objects).
    void collectHintTargets(HoScene* scene, bool glitter);
    // Searches every queued portal scene unless a hint element is known; true when one of them
    // is a zoom zone the player may skip.
    bool drainPortalQueue();
    // Searches one queued record as the current portal (moved to the visited list); true when
    // its scene is a mini game or zoom zone the player may skip (offered when offerSkip).
    bool searchPortal(std::unique_ptr<ScenePortal> record, bool glitter, bool offerSkip);
    void runHintPass(HoScene* scene, bool glitter);
    void clearHintResults();
    void clearPortalLists();
    EValue* hudCell(const char* variableName);
    // The offset of the element's scene camera that the hud's position subtracts (the glitter
    // form leaves the screen offset unscaled).
    void hintOffset(const ESceneElement& element, bool glitter, float& dx, float& dy) const;
    // The hint points at a pan arrow of a wide scene instead; false for the normal hint.
    bool panHint(ESceneElement& element, HoScene* goScene, HoScene* goTarget, float dx, float dy);
    // The registry's answer: the nearest location with open tasks.
    void hintNearestTask();

    HoContentHost& host_;
    const HoContentScenes& scenes_;
    HoScriptState& scriptState_;
    const HoContentOptions& options_;
    const HoInventory& inventory_;
    const HoTickState& clock_;
    HintResults hintResults_;
    // Null before the first glitter and once its scene is cleared (a new element at the same
    // address is not taken for it).
    ESceneElementLink lastGlitterElement_;
};
