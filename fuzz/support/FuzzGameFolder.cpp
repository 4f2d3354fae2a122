#include "FuzzGameFolder.h"
#include "FuzzSupport.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Game/Commands/HoMainCommandTable.h"
#include "MiniGames/MiniGamesLayer.h"
#include "Platform/Files/KResource.h"
#include "Platform/Images/KPngWriter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzz {

namespace {

namespace fs = std::filesystem;

fs::path stageRoot;

void removeStage() {
    std::error_code ignored;
    fs::remove_all(stageRoot, ignored);
}

} // namespace

void writeGameFile(const std::string& path, const std::string& text) {
    // A plain string and plain calls: targets write their files on every input, and a path's
    // parts and a stream's buffer (filled by the sanitizer on each allocation) cost more than
    // the write.
    const std::string full = stageRoot.native() + "/" + path;
    if (path.ends_with(".png")) {
        fs::create_directories(fs::path(full).parent_path());
        const uint32_t pixels[4] = {0xFF336699u, 0xFF336699u, 0xFF336699u, 0xFF336699u};
        KPngWriter::writeFile(full, 2, 2, pixels);
        return;
    }
    int file = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        fs::create_directories(fs::path(full).parent_path());
        file = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    if (file < 0)
        return;
    for (size_t done = 0; done < text.size();) {
        const ssize_t written = ::write(file, text.data() + done, text.size() - done);
        if (written <= 0)
            break;
        done += static_cast<size_t>(written);
    }
    ::close(file);
}

HoGame& stageGame(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
    static HoGame* game = [&] {
        stageRoot = fs::path(scratchFolder()) / ("ho_fuzz_" + name + "_" + std::to_string(getpid()));
        fs::remove_all(stageRoot);
        std::atexit(removeStage);
        setenv("HOME", stageRoot.c_str(), 1);
        setenv("XDG_DATA_HOME", (stageRoot / ".local/share").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (stageRoot / "Documents").c_str(), 1);
        // Not wide: the game is as wide as the screen the targets click on.
        writeGameFile("game.xml", "<Game><ScreenWidth>320</ScreenWidth><ScreenHeight>240</ScreenHeight><WideScreen>0</WideScreen>"
                                  "<SafeGameName>" + name + "</SafeGameName></Game>");
        for (const auto& [path, text] : files)
            writeGameFile(path, text);
        fs::current_path(stageRoot);
        KResource::setBaseFolder(stageRoot.string());
        installMiniGames();
        HoMainCommandTable::registerOnce();
        HoEngine::setRestartScene("");
        auto* made = new HoGame; // one application per process, as in the game
        made->makeStatePath();   // as the game's start does: without it nothing is saved or loaded
        made->createEngine();
        return made;
    }();
    return *game;
}

} // namespace fuzz

// libFuzzer reads its corpus folders and writes its findings after a target that stages a game
// has moved into the game folder: the paths it was given are made absolute first, and its
// findings go to the folder it was started in (the game folder goes at exit).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<std::string> kept;
    static std::vector<char*> pointers;
    const std::filesystem::path here = std::filesystem::current_path();
    auto absolute = [&here](const std::string& path) { return path.empty() ? path : (here / path).lexically_normal().string(); };
    bool artifacts = false;
    for (int i = 0; i < *argc; ++i) {
        std::string argument = (*argv)[i];
        if (i > 0 && argument[0] != '-') {
            argument = absolute(argument);
        } else if (argument[0] == '-') {
            for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-features_dir=",
                                     "-merge_control_file=", "-data_flow_trace="}) {
                const size_t length = std::strlen(flag);
                if (argument.compare(0, length, flag) == 0 && argument.size() > length) {
                    // A prefix keeps its trailing separator: it starts names.
                    std::string made = absolute(argument.substr(length));
                    if (argument.back() == '/' && made.back() != '/')
                        made += '/';
                    argument = flag + made;
                }
            }
            artifacts = artifacts || argument.starts_with("-artifact_prefix=") || argument.starts_with("-exact_artifact_path=");
        }
        kept.push_back(argument);
    }
    if (!artifacts)
        kept.push_back("-artifact_prefix=" + here.string() + "/");
    for (std::string& argument : kept)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    *argc = int(kept.size());
    *argv = pointers.data();
    return 0;
}
