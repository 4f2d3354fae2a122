// A skeleton's text atlas, and a look-up of each of its regions.
#include "FuzzSupport.h"

#include "Platform/Spine/Atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    if (auto atlas = spine::Atlas::parse(fuzz::text(data, size)))
        for (const auto& region : atlas->regions()) {
            float u = 0, v = 0;
            region->pageUV(0.5f, 0.5f, u, v);
            atlas->findRegion(region->name);
        }
    return 0;
}
