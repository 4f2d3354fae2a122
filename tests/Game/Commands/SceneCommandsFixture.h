#pragma once

#include "Core/Base/Containers/EProducer.h"
#include "Core/Base/Values/EValue.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Scene/HoScene.h"
#include "SceneObjects/Scene/HoSceneHost.h"
#include "Script/HoScriptHost.h"
#include "Script/Runtime/HoScriptState.h"
#include "support/TestEnvironment.h"

#include <memory>
#include <string>
#include <vector>

class ESceneElement;
class ESceneGroup;

namespace scenecommands {

// A scene script whose "init" block runs body.
inline std::string init(const std::string& body) { return "init {\n" + body + "\n}\n"; }

// A content set stand-in for command tests over a real scene: the scene of
// tests/Game/Commands/fixtures/<name>/<name>.scene, its scripts run with the main command
// table (and the script tests' "record" row), its errors recorded.
class SceneStage : public HoSceneHost, public HoScriptHost {
public:
    explicit SceneStage(const char* sceneName = "room");
    ~SceneStage() override;

    // Another scene of tests/Game/Commands/fixtures under this host, set up.
    std::unique_ptr<HoScene> makeScene(const char* sceneName);
    // Parses, binds and initialises text in the scene's context.
    void run(const std::string& text);
    // The same, with the init blocks of earlier runs dropped first, so they do not run again.
    void runAlone(const std::string& text);
    // Update steps as the content set takes them: the script tick, the frame animations, the
    // tracks and element updates, the element ticks and effects, the running particle effects.
    void step(int count = 1);
    ESceneElement& element(const char* name);
    ESceneGroup& group(const char* name);
    EValue* variable(const char* name);
    std::vector<std::string> takeErrors();
    // The "record" lines written so far, and forgets them.
    std::vector<std::string> taken();

    // HoSceneHost
    bool lazyLoading() const override { return false; }
    bool initialisationFinished() const override { return true; }
    HoScene* findScene(const char* name) const override;
    HoInventoryItem* findInventoryItem(const char*) override { return nullptr; }
    EProducer<EValue>& valuePool() override { return values; }
    HoScene* pointersScene() override { return nullptr; }
    const HoConfiguration* gameConfig() override { return nullptr; }
    void pointerPosition(float& x, float& y) override { x = y = 0; }
    void loadItemResources(HoInventoryItem*) override {}
    void unloadItemResources(HoInventoryItem*) override {}
    bool isItemPicked(HoInventoryItem*) override { return false; }
    bool hoItemTextPosition(const HoSceneHOItem*, float&, float&) override { return false; }
    HoScriptHost* scriptHost() override { return this; }
    void countActivity() override { ++elementActivity; }
    bool scriptBusy() const override { return false; }
    ESceneElement* hoverElement() const override { return nullptr; }
    ESceneElement* clickElement() const override { return nullptr; }
    HoScene* currentScene() const override { return scene.get(); }
    float miniSceneFade(const HoScene*) const override { return 0; }
    HoParticlePools* particlePools() override { return &pools; }

    // HoScriptHost
    HoScriptState& scriptState() override { return state; }
    HoScriptScene* findScriptScene(const char* name) override;
    HoScriptScene* scriptSceneOf(HoScene* of) override { return of; }
    HoScriptContext* gameContext() override;
    void showScriptError(const char* text) override { errors.push_back(text); }
    HoResourceManager* scriptResources() override { return nullptr; }
    const char* configText(const char*) override { return nullptr; }

    testsupport::BaseFolder base{testsupport::sourceDir()}; // the fixtures' folder, put back after
    HoScriptState state;
    int elementActivity = 0; // raised by the elements' own ticks
    EProducer<EValue> values;
    std::vector<std::string> errors;
    HoParticlePools pools; // outlives the scene, whose elements give their instances back
    std::unique_ptr<HoScene> scene;
};

} // namespace scenecommands
