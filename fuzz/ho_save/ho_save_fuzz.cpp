// A hidden-object scene's search as a binary save gives it back: tagged header, item and element
// records read into a small scene (two objects of one item with a target and a found image,
// another object, a plain element). Inputs stand for files as saveFileFromInput says.
#include "../SaveFuzzResolver.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "FuzzSupport.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/HoSceneElementHoInfo.h"

#include <cstddef>
#include <cstdint>

namespace {

void addElements(HoSceneHo& scene) {
    for (const char* name : {"ho_key", "ho_key|2", "target_ho_key", "picked_ho_key", "ho_cup", "door"}) {
        ESceneElement* element = scene.newElement(name);
        if (name[0] != 'd') {
            element->hoInfo = scene.pools().hoInfos.allocate();
            element->hoInfo->init(element, 1024, 768);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    if (size == 0)
        return 0;
    std::string file = saveFileFromInput(data, size);
    HoSceneHo scene(nullptr);
    addElements(scene);
    PoolSaveResolver resolver;
    HoBinaryArchive archive(&resolver);
    if (archive.openReadBytes(std::move(file)))
        scene.serializeHoBinary(archive);
    archive.close();
    // What a load leaves must survive the search's own steps.
    scene.tick();
    scene.tick();
    scene.tick();
    scene.countRemainingItems();
    return 0;
}
