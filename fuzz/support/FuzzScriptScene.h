#pragma once

#include "Core/Base/Containers/EProducer.h"
#include "Core/Base/Values/EValue.h"
#include "Script/HoScriptScene.h"

namespace fuzz {

// A scene named "fuzz" with nothing in it, for script readers that need a context.
class FuzzScriptScene : public HoScriptScene {
public:
    const char* scriptName() const override { return "fuzz"; }
    const char* scriptFolder() const override { return "data/scenes/fuzz"; }
    const char* scriptLocalName() const override { return "fuzz"; }
    uint32_t scriptKinds() const override { return 0; }
    HoScriptScene* scriptParent() const override { return nullptr; }
    EProducer<EValue>& scriptValuePool() override { return pool_; }
    HoScene* scriptScene() override { return nullptr; }
    HoScriptContext* scriptContext() override { return nullptr; }

private:
    EProducer<EValue> pool_;
};

} // namespace fuzz
