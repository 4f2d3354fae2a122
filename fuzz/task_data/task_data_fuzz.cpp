// A task data document read into a scene's task registry and written back: any XML text, with
// the scene "hall" under the root scene "hall". No host, so no scene or item is looked up.
#include "../SaveFuzzResolver.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Saves/HoTaskDataDocument.h"
#include "Game/HiddenObject/HoTaskRegistry.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/HoScene.h"
#include "Script/Runtime/ETaskInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KLog::setEcho(false);
    PoolSaveResolver resolver;
    HoTaskDataDocument document(resolver);
    if (!document.document.load_buffer(data, size))
        return 0;
    document.root = document.document.first_child();
    HoScene scene(nullptr);
    scene.fullName = gameNames().intern("hall");
    HoTaskRegistry::readScene(document, nullptr, scene);
    HoTaskRegistry::readScene(document, nullptr, scene); // records found again by name
    for (const auto& record : scene.taskRegistry)
        if (record->noHint.size() != record->states.size())
            __builtin_trap();
    HoTaskRegistry::writeScene(document, scene);
    return 0;
}
