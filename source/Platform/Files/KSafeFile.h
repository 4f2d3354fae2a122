#pragma once

#include <string>
#include <string_view>

// Writes a whole file so that a crash never leaves it half-written: the bytes go to a
// temporary sibling, which is flushed and then renamed over the file. False (logged) when
// the file cannot be written; the old file then stays as it was.
namespace KSafeFile {
bool write(const std::string& path, std::string_view bytes);
// The whole file at path (a file system path, not a data name), such as a file that write
// made. False, with bytes untouched, when it cannot be opened or read completely.
bool read(const std::string& path, std::string& bytes);
}
