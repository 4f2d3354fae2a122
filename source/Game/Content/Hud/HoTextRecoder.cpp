#include "Game/Content/Hud/HoTextRecoder.h"

#include "Core/Base/Text/EUtf8.h"

namespace {

constexpr int kWholeText = 1000000;

} // namespace

const char* HoTextRecoder::recodeText(const char* text, int count, int encoding) {
    if (!text || (encoding == kEncodingUtf8 && count == kWholeText))
        return text;
    const char* end = text;
    for (int i = 0; i < count && *end; ++i)
        decodeUtf8(end);
    // UTF-8 is copied into the kept buffer, whose capacity outlives the call: the found labels
    // and tooltips recode every frame while they reveal.
    if (encoding == kEncodingUtf8) {
        buffer_.assign(text, static_cast<size_t>(end - text));
    } else {
        std::string prefix(text, static_cast<size_t>(end - text));
        buffer_ = convertFromUtf8(prefix.c_str(), encoding);
    }
    // A terminator as wide as the widest unit.
    buffer_.append(4, '\0');
    return buffer_.c_str();
}
