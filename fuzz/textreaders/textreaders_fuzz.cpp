// The forgiving text readers every data file goes through: lines, tokens with their number and
// range readers, script words, and the UTF-8 conversions.
#include "FuzzSupport.h"

#include "Core/Base/Text/ELineReader.h"
#include "Core/Base/Text/ENumbers.h"
#include "Core/Base/Text/ETokenReader.h"
#include "Core/Base/Text/EUtf8.h"
#include "Core/Base/Text/EWordReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    const std::string text(fuzz::text(data, size));
    ELineReader lines(text.c_str());
    while (lines.readLine()) {
        ETokenReader tokens(',');
        tokens.setText(lines.line());
        float range[4] = {}, colors[2] = {};
        tokens.readRange(1.5f, range);
        tokens.readColorRange(colors);
        tokens.readInt(0);
        parseFastFloat(lines.line());
        parseFastInt(lines.line());
    }
    EWordReader words(text.c_str());
    while (words.next()) {
    }
    for (int encoding = 0; encoding <= 5; ++encoding)
        convertFromUtf8(text.c_str(), encoding);
    return 0;
}
