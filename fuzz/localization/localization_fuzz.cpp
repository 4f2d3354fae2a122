// The localization table (spreadsheet XML or the plain key/value list), then every text
// converted as the text faces ask for it.
#include "FuzzSupport.h"

#include "Core/Text/HoLocalization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    HoLocalization table;
    table.parse(reinterpret_cast<const char*>(data), size);
    for (int i = 0; i < table.entries().count() && i < 64; ++i)
        for (int encoding = 0; encoding <= 5; ++encoding)
            table.getLocalizedText(table.entries()[i]->key, encoding);
    return 0;
}
