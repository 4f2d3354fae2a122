/*
 * Gives tests a temporary program folder with the log reset around it, packs folders into archives
 * through shell programs, and reads results back through the file layer and the log.
 */
#include "support/ArchiveMaker.h"

#include "Platform/System/KLog.h"
#include "Platform/Files/KResource.h"

#include <cstdlib>

namespace testsupport {

namespace {
// The quotes protect blanks and "$" from the shell; the path must not contain a single quote
// itself.
std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }
} // namespace

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool zipFolder(const std::filesystem::path& folder, const std::filesystem::path& archive, const std::string& options) {
    // zip adds to an existing archive, so old entries would remain without this. The archive path
    // is made absolute because the command changes directory first.
    std::filesystem::remove(archive);
    return run("cd " + quoted(folder) + " && zip -q -r -X " + options + " " + quoted(std::filesystem::absolute(archive)) + " .");
}

bool tarFolder(const std::filesystem::path& folder, const std::filesystem::path& archive, const std::string& options) {
    return run("tar " + options + " -cf " + quoted(std::filesystem::absolute(archive)) + " -C " + quoted(folder) + " .");
}

std::string loadData(const std::string& name) {
    std::string bytes;
    return KResource::loadFile(name, bytes) ? bytes : std::string("<none>");
}

bool logHas(const std::string& text) { return KLog::contents().find(text) != std::string::npos; }

GameFolder::GameFolder() {
    KResource::dropArchives();
    KLog::setEcho(false);
    KLog::setVerbose(false);
    KLog::clear();
}

GameFolder::~GameFolder() {
    KLog::setVerbose(false);
    KLog::clear();
    KLog::setEcho(true);
}

void GameFolder::write(const std::string& name, const std::string& contents) const {
    writeFile(dir_.path() / name, contents);
}

} // namespace testsupport
