#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Containers/EProducer.h"
#include "Core/Base/Values/EValue.h"
#include "SceneObjects/Element/ESceneLink.h"

#include <cstdint>

class ESceneElement;
class HoConfiguration;
class HoInventoryItem;
class HoParticlePools;
class HoScene;
class HoSceneHOItem;
class HoScriptHost;
class HoClearedReferenceReport;
class HoXmlArchive;
struct HoSceneInputRecord;

// What a scene asks of the content set that owns it. The game flow implements it (HoContent)
// and hands it to every scene it makes; tests use a fake. A scene made without a host (null)
// behaves as the only scene of a set that has finished loading, with no items and no settings.
// Every pointer returned is borrowed: it stays valid while the content set lives.
class HoSceneHost {
public:
    virtual ~HoSceneHost() = default;

    // The set's "lazy_load" setting: copied into each new scene's lazy flag.
    virtual bool lazyLoading() const = 0;
    // The set has finished its initialisation (lazy scenes are set up only after it).
    virtual bool initialisationFinished() const = 0;
    // The registered scene of that name (compared as an interned pointer); null when none.
    virtual HoScene* findScene(const char* name) const = 0;
    // The set's inventory item of that name; null when none.
    virtual HoInventoryItem* findInventoryItem(const char* name) = 0;
    // The set's own value pool (cells that outlive a scene's clear).
    virtual EProducer<EValue>& valuePool() = 0;
    // The "pointers" layer scene; null when the set has none.
    virtual HoScene* pointersScene() = 0;
    // "data/game.cfg"; null when the game has none.
    virtual const HoConfiguration* gameConfig() = 0;
    // The pointer in game screen coordinates.
    virtual void pointerPosition(float& x, float& y) = 0;

    // Inventory items and hidden-object items belong to the game flow; elements that stand
    // for one reach it through these.
    virtual void loadItemResources(HoInventoryItem* item) = 0;
    virtual void unloadItemResources(HoInventoryItem* item) = 0;
    // The item's "picked" value is not the number 0.
    virtual bool isItemPicked(HoInventoryItem* item) = 0;
    // The text position of a hidden-object item; false when it has none.
    virtual bool hoItemTextPosition(const HoSceneHOItem* item, float& x, float& y) = 0;

    // What element drawing asks; a host without them has no marked or hovered element and a
    // clock at 0.
    // One of the set's three marked elements (the movable or rotatable element under the
    // pointer, the element whose drag has started, the one the game flow marks).
    virtual bool isMarkedElement(const ESceneElement* /*element*/) { return false; }
    // The set's animation clock (frames of elements whose "animate_frames" is above 0).
    virtual float animationClock() { return 0; }
    // What the scene's script context runs under (the same content set); null when none.
    virtual HoScriptHost* scriptHost() { return nullptr; }
    // The set's XML save archive when it saves in XML (a lazy scene restores itself from it
    // when it is set up); null when it saves in binary or has no archive.
    virtual HoXmlArchive* xmlSaveArchive() { return nullptr; }
    // The set's particle storage and running effects (particles, instances, the multiplier);
    // null when the set has none, and then nothing emits.
    virtual HoParticlePools* particlePools() { return nullptr; }
    // The tick's pending work: each pending, non-fx piece raises the set's activity counter by one.
    virtual void countActivity() = 0;
    // The counter was above 0 when the tick began; hover highlighting holds while it is set.
    virtual bool scriptBusy() const = 0;
    // The element under the pointer and the one clicked this tick; null when none.
    virtual ESceneElement* hoverElement() const = 0;
    virtual ESceneElement* clickElement() const = 0;
    // The element shown lit under the pointer: the hover element, unless the host also lights
    // what lies under a resting pointer while its input waits.
    virtual ESceneElement* highlightElement() const { return hoverElement(); }
    // The set's current scene; null when none.
    virtual HoScene* currentScene() const = 0;
    // The largest fade level among the open mini-scenes that belong to scene; 0 when none.
    virtual float miniSceneFade(const HoScene* scene) const = 0;

    // --- The scene lifecycle (setupTree, teardown, resources). A host without them holds no
    // other scenes.
    // The set's scenes in registration order; null past the end.
    virtual HoScene* sceneAt(int index) const { (void)index; return nullptr; }
    // setupTree runs scripts that may move the set's active and main scene: it takes them
    // before and hands them back after.
    struct SceneRoles {
        HoScene* active = nullptr; // null when none
        HoScene* main = nullptr;   // null when none
    };
    virtual SceneRoles sceneRoles() const { return {}; }
    virtual void restoreSceneRoles(const SceneRoles& roles) { (void)roles; }
    // The scene a running transition goes to; null when none.
    virtual HoScene* transitionTargetScene() const { return nullptr; }
    // A scene is about to be cleared, its memory still there: what must act at once on losing
    // its elements does (a drag ends, the carried picture's reference goes back, a record of it
    // open over another scene closes). Every other holder keeps weak handles, which read null
    // after the clear.
    virtual void sceneClearing(HoScene* scene) { (void)scene; }
    // goto_clean's reload of the scene, asked while code of its tree ran, now that it returned.
    virtual void reloadScene(HoScene& scene) { (void)scene; }
    // The host's named cells (profile variables, items' properties) that named what the report's
    // scene lost, for the author's log.
    virtual void reportClearedReferences(HoClearedReferenceReport& report) const { (void)report; }

    // --- The inventory bar (HoScene::drawInventory) and the inventory elements of scenes.
    // Where an item of the bar stands and how large it is drawn.
    struct InventoryItemPlacement {
        float x = 0, y = 0, offsetX = 0, offsetY = 0;
        float widthScale = 0, scaleFactor = 0, scale = 1;
    };
    // False when the host cannot place the item (then it has no counter).
    virtual bool inventoryItemPlacement(HoInventoryItem* item, InventoryItemPlacement& placement) {
        (void)item; (void)placement;
        return false;
    }
    virtual void drawInventoryItem(HoInventoryItem* item, float scale) { (void)item; (void)scale; }
    // The item's particle instance at alpha 1; nothing for an item without one.
    virtual void drawInventoryItemParticles(HoInventoryItem* item) { (void)item; }
    virtual void renderPickAnimations() {}
    // The set's interface text scale.
    virtual float interfaceTextScale() const { return 1; }
    // An item whose scene elements are numbered pieces ("key_01", "key_02").
    virtual void markItemInPieces(HoInventoryItem* item) { (void)item; }

    // --- The input pass (HoScene::handleInput) and carrying. A host without them takes no
    // pointer input: the pass finds nothing and returns false.
    // The set's input record; null for none.
    virtual HoSceneInputRecord* inputRecord() { return nullptr; }
    // The scene that receives input this tick (the active scene); null for none.
    virtual HoScene* activeScene() const { return nullptr; }
    // The pointer lies inside the game's viewport.
    virtual bool pointerInViewport() const { return true; }
    // In a tick with a click while an element is carried: puts it back when it belongs to
    // scene (or its take record's target does) and spends the click. True whenever the tick
    // has a click and an element is carried.
    virtual bool dropCarriedElement(HoScene* scene) { (void)scene; return false; }
    // The set's inventory items, in bar order; null past the end.
    virtual HoInventoryItem* inventoryItemAt(int index) { (void)index; return nullptr; }
    // The item's "used" value is not 0.
    virtual bool isItemUsed(HoInventoryItem* item) { (void)item; return false; }
    // The elements an item may be used on (borrowed, in the item's order); null for none.
    virtual const EArray<ESceneElementLink, 0>* itemTargets(HoInventoryItem* item) { (void)item; return nullptr; }
    // Hidden-object items: every element of the item is found (its last found index equals
    // the number of its elements); it has a target element; it is in scene's current list of
    // items to find; it can be picked now.
    virtual bool isHoItemComplete(const HoSceneHOItem* item) { (void)item; return false; }
    virtual bool hoItemHasTarget(const HoSceneHOItem* item) { (void)item; return false; }
    virtual bool isHoItemListed(const HoScene* scene, const HoSceneHOItem* item) { (void)scene; (void)item; return false; }
    virtual bool isHoItemPickable(const HoSceneHOItem* item) { (void)item; return false; }

    // Carrying (ESceneElement::take, pick, untake). The carried element's image goes onto the
    // pointer and comes off it again.
    virtual void acquireCarriedImage() {}
    virtual void releaseCarriedImage() {}
    // Called by untake of an element without a hidden-object record.
    virtual void untakeHook(ESceneElement* element) { (void)element; }
    // The item's picked count rises by one; the result is the found index of the find (1 up).
    virtual int32_t noteHoItemFound(HoSceneHOItem* item) { (void)item; return 0; }
};
