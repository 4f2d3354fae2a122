// A %ktext bitmap-font description, and the page names that follow from its file name.
#include "FuzzSupport.h"

#include "Core/Text/HoFontDescription.h"
#include "Platform/Text/KTextOutline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    std::string_view text = fuzz::text(data, size);
    if (auto description = readFontDescription(text, "fuzz.ktext")) {
        // Outline pictures are made from whatever rectangles the glyphs give.
        const KPagePixels page{64, 64, std::vector<uint32_t>(64 * 64, 0xC8FFFFFFu)};
        const KTextOutline outline(description->glyphs, {page}, static_cast<int>(size % 4));
        (void)outline.outlines().size();
    }
    // The page-name step sees the first line as a file name.
    nextFontPageName(text.substr(0, text.find('\n')));
    return 0;
}
