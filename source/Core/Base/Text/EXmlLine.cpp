/*
 * Maps an offset in the parser's UTF-8 text back to a line of the original bytes. xmlLineAt steps
 * through the file, adding up the UTF-8 length of what it reads, and counts line ends until the
 * sum reaches the offset.
 */
#include "Core/Base/Text/EXmlLine.h"

#include <cstdint>

namespace {

struct XmlUnits {
    size_t width = 1;
    bool bigEndian = false;
    bool latin1 = false;
};

XmlUnits unitsOf(pugi::xml_encoding encoding) {
    switch (encoding) {
    case pugi::encoding_utf16_le:
        return {2, false, false};
    case pugi::encoding_utf16_be:
        return {2, true, false};
    case pugi::encoding_utf32_le:
        return {4, false, false};
    case pugi::encoding_utf32_be:
        return {4, true, false};
    case pugi::encoding_latin1:
        return {1, false, true};
    default:
        return {};
    }
}

uint32_t unitAt(const unsigned char* at, const XmlUnits& units) {
    uint32_t value = 0;
    // The lowest byte comes last in big-endian units, so 00 0A reads as 10.
    for (size_t i = 0; i < units.width; ++i)
        value |= uint32_t(at[units.bigEndian ? units.width - 1 - i : i]) << (8 * i);
    return value;
}

size_t utf8Length(uint32_t code) {
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

} // namespace

int xmlLineAt(const char* text, size_t size, std::ptrdiff_t offset, pugi::xml_encoding encoding) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const XmlUnits units = unitsOf(encoding);
    const size_t target = offset > 0 ? size_t(offset) : 0;
    size_t converted = 0;
    int line = 1;
    uint32_t previous = 0;
    for (size_t i = 0; i + units.width <= size && converted < target;) {
        uint32_t code = unitAt(bytes + i, units);
        i += units.width;
        size_t length = units.width == 1 && !units.latin1 ? 1 : utf8Length(code);
        // A surrogate pair is one character of four UTF-8 bytes.
        if (units.width == 2 && code >= 0xD800 && code < 0xDC00 && i + 2 <= size) {
            const uint32_t low = unitAt(bytes + i, units);
            if (low >= 0xDC00 && low < 0xE000) {
                i += 2;
                length = 4;
            }
        }
        // In CR LF the CR adds the line and the LF after it does not.
        if (code == '\r' || (code == '\n' && previous != '\r'))
            ++line;
        previous = code;
        converted += length;
    }
    return line;
}
