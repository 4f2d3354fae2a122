// Feeds arbitrary bytes to the script parser as a scene's script text.
#include "Core/Base/EProducer.h"
#include "Core/Base/EValue.h"
#include "Game/Commands/HoMainCommandTable.h"
#include "Script/HoScriptContext.h"
#include "Script/HoScriptScene.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class FuzzScene : public HoScriptScene {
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HoMainCommandTable::registerOnce();
    std::string text(reinterpret_cast<const char*>(data), size);
    FuzzScene scene;
    HoScriptContext context(nullptr, &scene);
    context.parseText(text.c_str(), context.topBlock(), "fuzz", false);
    return 0;
}
