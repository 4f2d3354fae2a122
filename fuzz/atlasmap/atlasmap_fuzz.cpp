// An atlas description (".map"): pages, scale, format and sprite lines.
#include "FuzzSupport.h"

#include "Core/Graphics/HoAtlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    const std::string text(fuzz::text(data, size)); // the file reader hands on zero-ended text
    HoAtlas atlas("fuzz");
    atlas.parse(text.c_str(), "fuzz.map");
    return 0;
}
