// A data archive as the file layer mounts it: the headers, then every entry read to its end.
#include "FuzzSupport.h"

#include "Platform/Files/KTarArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    if (auto archive = KTarArchive::load(fuzz::writeScratchFile(data, size)))
        fuzz::readEveryEntry(*archive, archive->entryNames());
    return 0;
}
