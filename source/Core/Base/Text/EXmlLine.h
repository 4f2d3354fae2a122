#pragma once

#include <pugixml.hpp>

#include <cstddef>

// The 1-based line of an offset the XML parser gives (a parse error's, a node's offset_debug).
// The parser counts in its own UTF-8 copy of the file, so a file of 16- or 32-bit units (or
// Latin-1) is walked by characters, each counting its UTF-8 length, up to the offset. CR, LF
// and CR LF each end a line, as the line reader cuts them. Clamped to the file.
int xmlLineAt(const char* text, size_t size, std::ptrdiff_t offset, pugi::xml_encoding encoding);
