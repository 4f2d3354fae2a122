// A ".hit" mask: two sizes and the bit stream.
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/HoHitMask.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KLog::setEcho(false);
    HoHitMask mask;
    if (mask.read(data, size, "fuzz.hit")) {
        // Every pixel of an accepted mask must be readable.
        volatile bool solid = false;
        for (int64_t i = 0; i < mask.pixelCount(); i += 7)
            solid = solid ^ mask.bit(i);
        solid = solid ^ mask.bit(mask.pixelCount() - 1);
    }
    return 0;
}
