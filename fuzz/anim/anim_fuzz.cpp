// An ".anim" frame-by-frame definition over arbitrary bytes, in a game folder whose data/anim/
// holds a few frames (so repeats and ranges find textures), then every animation's frame and
// loop times as a scene element and a particle ask for them, at the ends of the int range too.
#include "FuzzGameFolder.h"
#include "FuzzSupport.h"

#include "SceneObjects/Renderables/HoAnimatedImage.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    fuzz::stageGame("AnimFuzz", {{"data/content.cfg", "main=c\n"},
                                 {"data/c/scenes.cfg", ""},
                                 {"data/anim/a.png", ""},
                                 {"data/anim/a_01.png", ""},
                                 {"data/anim/a_02.png", ""}});
    HoAnimatedImage image;
    image.definitionFolder = "data/anim";
    image.parseDefinition(std::string(fuzz::text(data, size)).c_str(), "data/anim/fuzz.anim");
    for (int index = 0; index < int(image.animations.size()) && index < 8; ++index) {
        image.setAnimationByIndex(index);
        for (int32_t time : {0, 7, 150, -3, INT_MAX, INT_MIN}) {
            float rect[4];
            image.getFrameRect(time, rect);
            int32_t wrapped = 0;
            image.getLoopTime(time, wrapped);
        }
        image.getTexture();
    }
    return 0;
}
