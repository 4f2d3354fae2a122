// The credits spreadsheet ("credits.xml") read and laid out in columns. The first byte picks the
// run length that goes three to a row (-2 to 12); the rest is the file.
#include "MiniGames/Credits/CreditsSheet.h"
#include "Platform/System/KLog.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KLog::setEcho(false);
    if (size == 0)
        return 0;
    CreditsSheet sheet;
    if (sheet.parse(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1)))
        sheet.layOutColumns(int(data[0] % 15) - 2);
    return 0;
}
