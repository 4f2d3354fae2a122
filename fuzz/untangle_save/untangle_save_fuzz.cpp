// An untangle scene's strings as a binary save gives them back: a count, then pin-name pairs,
// read into a small scene (three pins, the two base elements, a plain element). Inputs stand for
// files as saveFileFromInput says. What a load leaves must survive the puzzle's own ticks.
#include "../SaveFuzzResolver.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "MiniGames/Untangle/HoSceneUntangle.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Scene/ESceneLoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KLog::setEcho(false);
    if (size == 0)
        return 0;
    std::string file = saveFileFromInput(data, size);
    HoSceneUntangle scene(nullptr);
    scene.loadStream(ESceneLoader::convert("O untangle_pin_01\nO untangle_pin_02\nO untangle_pin_03\n"
                                           "O untangle_string\nO untangle_string_tangled\nO door\n"),
                     "data/scenes/mg_untangle");
    scene.prepare();
    PoolSaveResolver resolver;
    HoBinaryArchive archive(&resolver);
    if (archive.openReadBytes(std::move(file)))
        scene.serializeStrings(archive);
    archive.close();
    scene.tick();
    scene.tick();
    return 0;
}
