// The strategy guide's book ("guide.xml") read with the limits of the first two bytes (their
// values less 2: -2 to 253, below 1 unlimited), then cut again by them as content init does.
#include "MiniGames/StrategyGuide/StrategyGuideBook.h"
#include "Platform/System/KLog.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KLog::setEcho(false);
    if (size < 2)
        return 0;
    const int steps = int(data[0]) - 2, images = int(data[1]) - 2;
    StrategyGuideBook book;
    if (book.load(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2), steps, images))
        book.applyLimits(steps, images);
    // A second load reuses the emptied pools.
    book.load(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2), 0, 0);
    return 0;
}
