/*
 * Gives tests scoped control of process-wide state: the guards record the old value when made,
 * change it, and put it back when destroyed, so nested guards unwind in reverse order.
 * IsolatedHome and CurrentFolder are built from the simpler guards and lean on member order. The
 * free functions find the source tree and built tools through the environment and read or write
 * whole files as bytes.
 */
#include "support/TestEnvironment.h"

#include "Platform/Files/KResource.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ho-test-XXXXXX").string();
    // mkdtemp fills in the six X's in place, so it needs the string's own writable buffer.
    char* made = mkdtemp(pattern.data());
    path_ = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied before the change below, since setenv may invalidate the pointer. A variable that was
    // unset leaves old_ empty, which differs from one set to "".
    if (const char* old = std::getenv(name))
        old_ = old;
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        setenv(name_.c_str(), old_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

// Members are built in declaration order, so dir_ exists before its path is used, and the
// variables are restored before the folder is removed.
IsolatedHome::IsolatedHome()
    : home_("HOME", dir_.path().string()), data_("XDG_DATA_HOME", (dir_.path() / ".local/share").string()),
      documents_("XDG_DOCUMENTS_DIR", (dir_.path() / "Documents").string()),
      config_("XDG_CONFIG_HOME", (dir_.path() / ".config").string()) {}

CurrentFolder::CurrentFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

CurrentFolder::~CurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
}

BaseFolder::BaseFolder() : old_(KResource::baseFolder()) {}

// Delegating records the old base in old_ before it is replaced here.
BaseFolder::BaseFolder(const std::filesystem::path& folder) : BaseFolder() {
    KResource::setBaseFolder(folder.string());
}

BaseFolder::~BaseFolder() {
    KResource::dropArchives();
    KResource::setBaseFolder(old_);
}

std::filesystem::path sourceDir() {
    const char* dir = std::getenv("HO_SOURCE_DIR");
    // Not the current folder: fixtures make their own folder current.
    return std::filesystem::path(dir ? dir : HO_DEFAULT_SOURCE_DIR);
}

std::string toolPath(const char* name) {
    const char* build = std::getenv("HO_BUILD_DIR");
    return std::string(build ? build : ".") + "/tools/" + name + "/" + name;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::filesystem::path& path, const std::string& contents) {
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

} // namespace testsupport
