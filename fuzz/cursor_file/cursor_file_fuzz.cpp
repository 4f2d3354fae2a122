// An icon or cursor container: its directory and first picture (BMP or PNG).
#include "Platform/Images/KCursorFile.h"
#include "Platform/System/KLog.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KLog::setEcho(false);
    KCursorFile file;
    if (file.decode(data, size, "fuzz.cur")) {
        // An accepted picture is whole and its hot spot lies on it.
        volatile uint32_t sum = 0;
        for (uint32_t pixel : file.image.pixels)
            sum = sum + pixel;
        if (file.image.pixels.size() != size_t(file.image.width) * size_t(file.image.height) || file.hotX < 0 ||
            file.hotX >= file.image.width || file.hotY < 0 || file.hotY >= file.image.height)
            __builtin_trap();
    }
    return 0;
}
