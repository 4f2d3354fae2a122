#pragma once

#include <string>
#include <string_view>

// Writes a whole file so that a crash never leaves it half-written: the bytes go to a
// temporary sibling, which is flushed and then renamed over the file. False (logged) when
// the file cannot be written; the old file then stays as it was.
namespace KSafeFile {
bool write(const std::string& path, std::string_view bytes);
}
