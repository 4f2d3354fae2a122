#pragma once

#include "Core/Resources/HoConfiguration.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "SceneObjects/Scene/HoSceneInputRecord.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A content set stand-in for scene tests: a list of scenes found by name, an optional
// game.cfg, a pointer position, particle pools and a record of the item calls.
class FakeSceneHost : public HoSceneHost {
public:
    bool lazyLoading() const override { return lazy; }
    bool initialisationFinished() const override { return finished; }
    HoScene* findScene(const char* name) const override;
    HoInventoryItem* findInventoryItem(const char* name) override;
    EProducer<EValue>& valuePool() override { return values; }
    HoScene* pointersScene() override { return pointers; }
    const HoConfiguration* gameConfig() override { return config.get(); }
    void pointerPosition(float& x, float& y) override {
        x = pointerX;
        y = pointerY;
    }
    void loadItemResources(HoInventoryItem* item) override { loadedItems.push_back(item); }
    void unloadItemResources(HoInventoryItem* item) override { unloadedItems.push_back(item); }
    bool isItemPicked(HoInventoryItem* item) override;
    bool hoItemTextPosition(const HoSceneHOItem* item, float& x, float& y) override;
    void countActivity() override { ++activity; }
    bool scriptBusy() const override { return busy; }
    ESceneElement* hoverElement() const override { return hover; }
    ESceneElement* clickElement() const override { return click; }
    HoScene* currentScene() const override { return current; }
    float miniSceneFade(const HoScene* scene) const override { return scene == current ? fade : 0; }
    HoParticlePools* particlePools() override { return &pools; }
    HoXmlArchive* xmlSaveArchive() override { return xmlArchive; }

    // The input pass and carrying.
    HoSceneInputRecord* inputRecord() override { return &input; }
    HoScene* activeScene() const override { return active; }
    bool pointerInViewport() const override { return inViewport; }
    bool dropCarriedElement(HoScene* scene) override;
    HoInventoryItem* inventoryItemAt(int index) override {
        return index >= 0 && index < int(items.size()) ? items[size_t(index)] : nullptr;
    }
    bool isItemUsed(HoInventoryItem* item) override { return usedItems.count(item) > 0; }
    const EArray<ESceneElementLink, 0>* itemTargets(HoInventoryItem* item) override {
        auto found = targets.find(item);
        return found == targets.end() ? nullptr : &found->second;
    }
    bool isHoItemComplete(const HoSceneHOItem* item) override { return completeHoItems.count(item) > 0; }
    bool hoItemHasTarget(const HoSceneHOItem* item) override { return hoItemsWithTarget.count(item) > 0; }
    bool isHoItemListed(const HoScene*, const HoSceneHOItem* item) override { return listedHoItems.count(item) > 0; }
    bool isHoItemPickable(const HoSceneHOItem* item) override { return pickableHoItems.count(item) > 0; }
    void acquireCarriedImage() override { calls.push_back("acquire"); }
    void releaseCarriedImage() override { calls.push_back("release"); }
    void untakeHook(ESceneElement*) override { calls.push_back("untake hook"); }
    int32_t noteHoItemFound(HoSceneHOItem*) override { return ++foundCount; }

    // The lifecycle.
    HoScene* sceneAt(int index) const override {
        return index >= 0 && index < int(scenes.size()) ? scenes[size_t(index)].get() : nullptr;
    }
    SceneRoles sceneRoles() const override { return {active, current}; }
    void restoreSceneRoles(const SceneRoles& roles) override {
        active = roles.active;
        current = roles.main;
    }
    HoScene* transitionTargetScene() const override { return target; }

    // Reads a game.cfg fixture (a path relative to tests/SceneObjects).
    void loadGameConfig(const std::string& path);
    // A scene of this host, registered under name.
    HoScene& addScene(const char* name);

    int activity = 0;
    bool busy = false;
    ESceneElement* hover = nullptr;
    ESceneElement* click = nullptr;
    HoScene* current = nullptr;
    float fade = 0;
    bool lazy = false;
    bool finished = true;
    float pointerX = 0;
    float pointerY = 0;
    HoScene* pointers = nullptr;
    HoXmlArchive* xmlArchive = nullptr; // null: the set saves in binary
    std::unique_ptr<HoConfiguration> config;
    EProducer<EValue> values;
    HoParticlePools pools; // before the scenes: their elements give instances back as they go
    std::vector<std::unique_ptr<HoScene>> scenes;
    std::vector<HoInventoryItem*> pickedItems;
    std::vector<HoInventoryItem*> loadedItems;
    std::vector<HoInventoryItem*> unloadedItems;

    HoSceneInputRecord input;
    HoScene* active = nullptr;
    HoScene* target = nullptr;
    bool inViewport = true;
    int arrowUpdates = 0;
    std::vector<HoInventoryItem*> items;
    std::set<HoInventoryItem*> usedItems;
    std::map<HoInventoryItem*, EArray<ESceneElementLink, 0>> targets;
    std::set<const HoSceneHOItem*> completeHoItems, hoItemsWithTarget, listedHoItems, pickableHoItems;
    int32_t foundCount = 0;
    std::vector<std::string> calls; // carrying calls, in order
};

// Stand-ins for the game flow's items: only their addresses are used.
HoInventoryItem* fakeItem(int number);
HoSceneHOItem* fakeHoItem(int number);

// A scene that records what its elements hand to the script.
class RecordingScene : public HoScene {
public:
    using HoScene::HoScene;
    // Its tests store stand-in closures that must never be deleted.
    ~RecordingScene() override {
        for (ESceneElement* element : heldPointers(elements()))
            element->completionClosure = element->afterAnimateClosure = element->fadeClosure = nullptr;
    }
    void runClosure(HoScriptClosure* closure) override { ran.push_back(closure); }
    void discardClosure(HoScriptClosure* closure) override { discarded.push_back(closure); }
    void callFunction(const char* name, ESceneElement* argument) override {
        calls.push_back(name);
        (void)argument;
    }
    std::vector<HoScriptClosure*> ran;
    std::vector<HoScriptClosure*> discarded;
    std::vector<std::string> calls;
};

// Adds an element to a scene from its pool, as the scene file does.
ESceneElement& addElement(HoScene& scene, const char* fullName);
