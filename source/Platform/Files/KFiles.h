#pragma once

#include <functional>
#include <string>

// The files the game keeps for the player (profiles, saves, stores): listing a folder, testing
// whether something exists, renaming, copying and removing files, renaming a folder, removing an
// empty folder.
//
// Only paths inside the state folder (KSystem::stateFolder) or the documents folder are touched;
// any other path is refused with a log line, and so are the two folders themselves wherever
// something would be removed or renamed. Paths are full paths; a backslash counts as a slash.
// Every operation gives false when it is refused or fails (logged), and then changes nothing.
namespace KFiles {

// name: the entry's name in the folder; folder: the folder as given.
using Visitor = std::function<void(const std::string& name, bool isFolder, const std::string& folder)>;

// Visits every entry of the folder but "." and "..", in name order.
bool listFolder(const std::string& folder, const Visitor& visit);
// Whether a file or folder of that path exists (false, unlogged, for a refused path).
bool exists(const std::string& path);
// Renames a file, replacing a file of the new name.
bool renameFile(const std::string& from, const std::string& to);
// Renames a folder with what it holds, to a name nothing has.
bool renameFolder(const std::string& from, const std::string& to);
// Copies a file through a temporary sibling of the copy, which then replaces a file of that
// name at once: the target is either the old file or the whole copy.
bool copyFile(const std::string& from, const std::string& to);
bool removeFile(const std::string& path);
// Removes a folder only when it is empty.
bool removeFolder(const std::string& path);

} // namespace KFiles
