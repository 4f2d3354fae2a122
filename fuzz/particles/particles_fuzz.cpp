// Reads any bytes as a ".particles" definition, as the engine loads one: lines, keys, ranges,
// images and sub-systems. Sub-system names are looked up in the (empty) current folder.
#include "Core/Resources/HoResourceManager.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Particles/HoParticleSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        KLog::setEcho(false);
        return true;
    }();
    (void)quiet;
    HoResourceManager manager(nullptr);
    HoParticleSystem system;
    const std::string text(reinterpret_cast<const char*>(data), size);
    system.parse(manager, text.c_str(), "data/particles/");
    system.parse(manager, text.c_str(), "data/particles/"); // a reload over the first reading
    return 0;
}
