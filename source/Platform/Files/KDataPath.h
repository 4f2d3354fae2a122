#pragma once

#include <optional>
#include <string>
#include <string_view>

// Rules for the names of game data. A data name is relative to the program's folder and uses
// either separator; it may not leave that folder.
namespace KDataPath {

// The name as a path under the program's folder: one leading '/', '\' or ':' is skipped, a
// name with a drive letter stays as it is (and is refused when opened), backslashes become
// slashes.
std::string fullPath(std::string_view name, std::string_view base);

// The canonical data name ("data/game.cfg") of a data name or of a full path under base
// (compared without regard to case), or nothing when it would leave the program's folder:
// "..", a drive letter, or an absolute path elsewhere.
std::optional<std::string> resolve(std::string_view name, std::string_view base);

// The canonical form of a name stored in an archive: either separator, empty and "."
// components dropped. Nothing for "..", a drive letter, a zero byte or an empty name.
std::optional<std::string> entryName(std::string_view raw);

} // namespace KDataPath
