// Every image format the renderer loads. The format comes from the signature; data without one
// is taken as TGA, as a ".tga" file would be.
#include "FuzzSupport.h"

#include "Platform/Images/KImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    KImage image;
    decodeImage(data, size, "fuzz.tga", image);
    return 0;
}
