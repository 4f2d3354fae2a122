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
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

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
        writeGameFile("game.xml", "<Game><ScreenWidth>320</ScreenWidth><ScreenHeight>240</ScreenHeight>"
                                  "<SafeGameName>" + name + "</SafeGameName></Game>");
        for (const auto& [path, text] : files)
            writeGameFile(path, text);
        fs::current_path(stageRoot);
        KResource::setBaseFolder(stageRoot.string());
        installMiniGames();
        HoMainCommandTable::registerOnce();
        HoEngine::setRestartScene("");
        auto* made = new HoGame; // one application per process, as in the game
        made->createEngine();
        return made;
    }();
    return *game;
}

} // namespace fuzz
