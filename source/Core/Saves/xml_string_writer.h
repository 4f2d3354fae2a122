#pragma once

#include <pugixml.hpp>
#include <string>

// A pugixml writer that appends every block of printed bytes to its string.
class xml_string_writer : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { result.append(static_cast<const char*>(data), size); }

    std::string result;
};
