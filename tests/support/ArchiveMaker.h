#pragma once

#include "support/TestEnvironment.h"

#include <filesystem>
#include <string>

namespace testsupport {

// Runs a shell command (output discarded); true when it exits with 0.
bool run(const std::string& command);

// Packs the contents of folder (names relative to it) with the zip program; extra options
// such as "-0" (store) or "-P secret" go before the archive name.
bool zipFolder(const std::filesystem::path& folder, const std::filesystem::path& archive,
               const std::string& options = std::string());
// The same with GNU tar ("--format=gnu", "--format=pax", ...).
bool tarFolder(const std::filesystem::path& folder, const std::filesystem::path& archive,
               const std::string& options = std::string());

// The whole file through the file layer, or "<none>" when it cannot be read.
std::string loadData(const std::string& name);
// Whether the log buffer holds the text.
bool logHas(const std::string& text);

// A temporary program folder for the file layer: made its base folder, with no archive mounted
// before or after, and the log quiet and empty; the base is put back after.
class GameFolder {
public:
    GameFolder();
    ~GameFolder();
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_.path() / name; }
    // Writes a file under the folder, making its parent folders.
    void write(const std::string& name, const std::string& contents) const;

private:
    TempDir dir_;
    BaseFolder base_{dir_.path()};
};

} // namespace testsupport
