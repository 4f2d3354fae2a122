#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// A fresh temporary folder, removed when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sets (or, with nullopt, unsets) an environment variable until the object dies.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Points HOME and the XDG folders at a temporary folder for the test's lifetime.
class IsolatedHome {
public:
    IsolatedHome();
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
    ScopedEnv home_, data_, documents_, config_;
};

// Makes a folder the file layer's base for the object's lifetime, or, without one, only keeps
// the base as it is now: a game sets its own at start and drops it with the archives at
// shut-down. The base, with its folder, and no mounted archive are what the object leaves.
class BaseFolder {
public:
    BaseFolder();
    explicit BaseFolder(const std::filesystem::path& folder);
    ~BaseFolder();
    BaseFolder(const BaseFolder&) = delete;
    BaseFolder& operator=(const BaseFolder&) = delete;

private:
    std::string old_;
};

// Makes a folder the current directory for the object's lifetime (the game runs in its folder).
// A game started there makes it the file layer's base: the base is put back too.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    BaseFolder base_;
    std::filesystem::path old_;
};

// The repository root (for committed fixtures and the demo data): HO_SOURCE_DIR, else the
// folder the tests were configured from, whatever the current folder.
std::filesystem::path sourceDir();
// The built authoring tool tools/<name>/<name> of the build being tested (a tool a test runs is
// listed in HO_TESTED_TOOLS, tools/CMakeLists.txt, so that the sanitizer builds build it).
std::string toolPath(const char* name);
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& contents);

} // namespace testsupport
