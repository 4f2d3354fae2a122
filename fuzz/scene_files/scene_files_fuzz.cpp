// A scene read from its files as a content set reads it: the input is cut at lines "%%" into the
// scene file, a file it includes from its folder ("L part"), a template ("L tpl", found in
// data/templates/), an ".anim" definition an element names ("I fuzz.anim") and the ".shader"
// description of an element "fx.shader". Missing parts are empty files. The scene is then set up
// as the set does: backdrop, settings, a few ticks.
#include "FuzzGameFolder.h"
#include "FuzzSupport.h"

#include "SceneObjects/Scene/HoScene.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    fuzz::stageGame("SceneFilesFuzz", {{"data/content.cfg", "main=c\n"}, {"data/c/scenes.cfg", ""}});
    static const char* const files[] = {"data/scenes/fuzz/main.scene", "data/scenes/fuzz/part.scene",
                                        "data/templates/tpl.scene", "data/scenes/fuzz/fuzz.anim",
                                        "data/shaders/fx.shader.shader"};
    std::string_view rest = fuzz::text(data, size);
    for (const char* file : files) {
        const size_t cut = rest.find("\n%%\n");
        fuzz::writeGameFile(file, std::string(rest.substr(0, cut)) + "\n");
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 4);
    }
    HoScene scene(nullptr);
    scene.load("data/scenes/fuzz", "main");
    scene.setupBackdrop();
    scene.applySettings();
    return 0;
}
