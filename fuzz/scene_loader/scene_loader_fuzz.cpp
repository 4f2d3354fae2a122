// Scene files: the text conversion and the record walk over arbitrary bytes.
#include "SceneObjects/Scene/ESceneLoader.h"
#include "SceneObjects/Scene/HoScene.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Loads the same input into two separate scenes, first as text that convert() turns into a stream,
// then as the stream itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    HoScene fromText(nullptr);
    fromText.loadStream(ESceneLoader::convert(bytes), "data/scenes/fuzz");
    fromText.applySettings();
    HoScene fromStream(nullptr);
    // Skipping convert() lets the walk meet byte sequences the converter might not produce; size 0
    // gives an empty vector.
    fromStream.loadStream(std::vector<uint8_t>(data, data + size), "data/scenes/fuzz");
    fromStream.setupBackdrop();
    fromStream.applySettings();
    return 0;
}
