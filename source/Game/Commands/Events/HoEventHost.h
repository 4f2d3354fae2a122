#pragma once

#include "Core/Base/Containers/EArray.h"

#include <memory>
#include <vector>

class ESceneElement;
class HoInventoryItem;
class HoScene;
class HoScriptTask;

// What the event blocks ask of their content set besides its input record
// (HoSceneHost::inputRecord): the hint search, the left button, localization keys, the items'
// use targets and the saving a completed task asks for. HoContent implements it and the
// handlers find it on the scene's host; under a host without it the hint search hears of no
// candidate, the button counts as up and items gain no targets.
//
// The hint search fills and empties the lists; the blocks append to them. Every element and
// scene pointer is borrowed from the set's scenes.
class HoEventHost {
public:
    // A scene the hint search has still to look at, and the element that leads there (null
    // for the scene the search starts in).
    struct ScenePortal {
        ESceneElement* element = nullptr;
        HoScene* scene = nullptr;
    };

    virtual ~HoEventHost() = default;

    // Offers one hint candidate: 2 when it is a place to go, 1 when it is hinted at (or
    // refused), 0 when called with neither element nor item and no candidate is forced.
    virtual int addHintTarget(ESceneElement* element, HoInventoryItem* item) = 0;
    // The engine's left button: held now; held at the end of the previous tick.
    virtual bool leftButtonHeld() const = 0;
    virtual bool leftButtonLatched() const = 0;
    // The localization has a text for key.
    virtual bool hasLocalizedText(const char* key) const = 0;
    // The inventory's part: the item's use targets gain element (once); a hint may send the
    // player to use item (an item of type 3 only with "disable_scene" 1; outside the glitter
    // search only when picked, not used and all of it collected).
    virtual void addItemTarget(HoInventoryItem* item, ESceneElement* element) = 0;
    virtual bool itemHintable(HoInventoryItem* item, bool glitter) = 0;
    // A task completed while scenes load lazily: every changed scene is queued for saving
    // (once) and the deferred profile save is asked for.
    virtual void saveChangedScenesLater() = 0;

    ScenePortal* currentPortal = nullptr; // the record being searched; null for none
    std::vector<std::unique_ptr<ScenePortal>> portalQueue;   // scenes behind portal elements
    std::vector<std::unique_ptr<ScenePortal>> zoomZoneQueue; // scenes behind zoom zones
    std::vector<std::unique_ptr<ScenePortal>> searchedScenes;
    EArray<HoScriptTask*, 0> ownHintTasks; // tasks whose "on_hint" gives their hint
};
