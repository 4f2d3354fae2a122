#pragma once

#include "Core/Resources/HoConfiguration.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"

#include <memory>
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
    std::unique_ptr<HoConfiguration> config;
    EProducer<EValue> values;
    HoParticlePools pools; // before the scenes: their elements give instances back as they go
    std::vector<std::unique_ptr<HoScene>> scenes;
    std::vector<HoInventoryItem*> pickedItems;
    std::vector<HoInventoryItem*> loadedItems;
    std::vector<HoInventoryItem*> unloadedItems;
};

// A scene that records what its elements hand to the script.
class RecordingScene : public HoScene {
public:
    using HoScene::HoScene;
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
