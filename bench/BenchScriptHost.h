#pragma once

// One gameplay scene "bench" and a host around it, for benchmarks that run scripts without an
// engine: errors go to stderr, nothing else is reachable.
#include "Core/Base/Containers/EProducer.h"
#include "Core/Base/Values/EValue.h"
#include "Script/HoScriptHost.h"
#include "Script/HoScriptScene.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cstdio>

namespace bench {

class BenchScene : public HoScriptScene {
public:
    const char* scriptName() const override { return "bench"; }
    const char* scriptFolder() const override { return "data/scenes/bench"; }
    const char* scriptLocalName() const override { return "bench"; }
    uint32_t scriptKinds() const override { return kSceneGameplay; }
    HoScriptScene* scriptParent() const override { return nullptr; }
    EProducer<EValue>& scriptValuePool() override { return pool_; }
    HoScene* scriptScene() override { return nullptr; }
    HoScriptContext* scriptContext() override { return context; }
    HoScriptContext* context = nullptr;

private:
    EProducer<EValue> pool_;
};

class BenchHost : public HoScriptHost {
public:
    HoScriptState& scriptState() override { return state; }
    HoScriptScene* findScriptScene(const char*) override { return nullptr; }
    HoScriptScene* scriptSceneOf(HoScene*) override { return nullptr; }
    HoScriptContext* gameContext() override { return game; }
    void showScriptError(const char* text) override { std::fprintf(stderr, "%s\n", text); }
    HoResourceManager* scriptResources() override { return nullptr; }
    const char* configText(const char*) override { return nullptr; }
    HoScriptState state;
    HoScriptContext* game = nullptr;
};

// The scene's context, made and wired to the scene and host.
struct BenchScript {
    BenchHost host;
    BenchScene scene;
    HoScriptContext context{&host, &scene};
    BenchScript() {
        scene.context = &context;
        host.game = &context;
    }
};

} // namespace bench
