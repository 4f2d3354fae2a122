/*
 * Finds tests that leak process-wide state by comparing a snapshot taken at a test's start with
 * one taken at its end. A difference adds a failure that lists the old and new values, and then
 * the first snapshot is put back. The snapshots hold the environment by position in the table of
 * watched variables, so taking, reporting and restoring depend on the same order.
 */
#include "SharedStateCheck.h"

#include "Platform/Files/KResource.h"

#include <cstdlib>
#include <sstream>

namespace {

constexpr const char* kWatchedVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR",
                                             "SDL_VIDEODRIVER", "DISPLAY"};

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return "[" + text + "]";
}

std::string shown(const std::optional<std::string>& value) { return value ? "'" + *value + "'" : "unset"; }

} // namespace

SharedStateCheck::State SharedStateCheck::current() {
    State state;
    std::error_code error;
    // A test may have deleted the folder it stood in. The error form then yields an empty path,
    // which shows up as a change instead of throwing.
    state.folder = std::filesystem::current_path(error);
    state.base = KResource::baseFolder();
    state.archives = KResource::mountedArchives();
    for (const char* name : kWatchedVariables) {
        const char* value = std::getenv(name);
        // Unset and empty stay distinct, so restoring can choose between unsetenv and setenv.
        state.environment.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    return state;
}

void SharedStateCheck::restore(const State& state) {
    std::error_code error;
    std::filesystem::current_path(state.folder, error);
    KResource::setBaseFolder(state.base);
    // Dropping before adding keeps archives that are still mounted from being added twice. The
    // snapshot holds names alone, so the file layer's current password is used to mount them
    // again.
    KResource::dropArchives();
    for (const std::string& archive : state.archives)
        KResource::addArchive(archive, KResource::archivePassword());
    for (size_t i = 0; i < state.environment.size(); ++i) {
        if (state.environment[i])
            setenv(kWatchedVariables[i], state.environment[i]->c_str(), 1);
        else
            unsetenv(kWatchedVariables[i]);
    }
}

void SharedStateCheck::OnTestStart(const testing::TestInfo&) { before_ = current(); }

void SharedStateCheck::OnTestEnd(const testing::TestInfo&) {
    const State after = current();
    if (after == before_)
        return;
    std::ostringstream left;
    if (after.folder != before_.folder)
        left << "\n  current folder " << before_.folder << " -> " << after.folder;
    if (after.base != before_.base)
        left << "\n  file layer's base folder '" << before_.base << "' -> '" << after.base << "'";
    if (after.archives != before_.archives)
        left << "\n  mounted archives " << joined(before_.archives) << " -> " << joined(after.archives);
    for (size_t i = 0; i < after.environment.size(); ++i)
        if (after.environment[i] != before_.environment[i])
            left << "\n  " << kWatchedVariables[i] << " " << shown(before_.environment[i]) << " -> "
                 << shown(after.environment[i]);
    ADD_FAILURE() << "the test left shared state changed (put it back, e.g. with testsupport::BaseFolder):"
                  << left.str();
    restore(before_);
}
