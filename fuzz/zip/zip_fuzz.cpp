// A data archive as the file layer mounts it: the directory, then every entry read to its end.
#include "FuzzSupport.h"

#include "Platform/Files/KZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    if (auto archive = KZipArchive::load(fuzz::writeScratchFile(data, size), "fuzz"))
        fuzz::readEveryEntry(*archive, archive->entryNames());
    return 0;
}
