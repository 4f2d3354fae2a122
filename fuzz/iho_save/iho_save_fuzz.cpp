// A piece-collecting scene's items as a binary save gives them back: the scene's own records,
// then the item count and each item's counters and pieces, read into a small scene (two items,
// pieces in it). Inputs stand for files as saveFileFromInput says.
#include "../SaveFuzzResolver.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Game/HiddenObject/HoSceneIho.h"
#include "Game/Inventory/HoInventoryIhoItem.h"
#include "Platform/System/KLog.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KLog::setEcho(false);
    if (size == 0)
        return 0;
    std::string file = saveFileFromInput(data, size);
    HoSceneIho scene(nullptr);
    for (const char* name : {"sil_gear", "sil_spring", "iho_gear", "iho_spring_01", "iho_spring_02"})
        scene.newElement(name);
    scene.applySettings();
    PoolSaveResolver resolver;
    HoBinaryArchive archive(&resolver);
    if (archive.openReadBytes(std::move(file)))
        scene.serializeBinary(archive);
    archive.close();
    // What a load leaves must survive the strip's own steps.
    for (int i = 0; i < 3; ++i)
        scene.updateItemStrip();
    return 0;
}
