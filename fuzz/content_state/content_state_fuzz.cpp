// A content set's part of a save game, read into a running set of a small game: a hall with a
// close-up, a garden and three items. The first byte picks the form: 'x' the XML global
// document, else a binary file as saveFileFromInput makes it. What the load leaves must survive
// the transition to the saved scene and a few ticks.
#include "../SaveFuzzResolver.h"
#include "FuzzSupport.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoSaveDocument.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Game/Commands/HoMainCommandTable.h"
#include "Game/Content/HoContent.h"
#include "Game/GameLayer.h"
#include "Platform/Files/KResource.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

fs::path stageRoot;

void removeStage() {
    std::error_code ignored;
    fs::remove_all(stageRoot, ignored);
}

// The game folder, made once per process in a scratch folder that is also the player's home
// (removed at exit).
HoContent& stage() {
    static HoGame* game = [] {
        const char* tmp = std::getenv("TMPDIR");
        stageRoot = fs::path(tmp && *tmp ? tmp : "/tmp") / ("ho_fuzz_content_" + std::to_string(getpid()));
        const fs::path& root = stageRoot;
        fs::remove_all(root);
        std::atexit(removeStage);
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_DATA_HOME", (root / ".local/share").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root / "Documents").c_str(), 1);
        writeFile(root / "game.xml", "<Game><ScreenWidth>320</ScreenWidth><ScreenHeight>240</ScreenHeight>"
                                     "<SafeGameName>ContentFuzz</SafeGameName></Game>");
        writeFile(root / "data/content.cfg", "main=c\n");
        writeFile(root / "data/game.cfg", "startup=hall\nscenes.paths.gameplay=scenes/\nscenes.paths.inventory=inventory/\n");
        writeFile(root / "data/c/scenes.cfg",
                  "data/c/scenes/hall/hall\ndata/c/scenes/hall/zz_desk/zz_desk\ndata/c/scenes/garden/garden\n");
        writeFile(root / "data/c/scenes/hall/hall.scene", "O desk_spot\nW 100\nH 100\n");
        writeFile(root / "data/c/scenes/hall/zz_desk/zz_desk.scene", "O drawer\nW 50\nH 50\n");
        writeFile(root / "data/c/scenes/garden/garden.scene", "O bench\nW 50\nH 50\n");
        writeFile(root / "data/c/inventory/inventory.cfg", "key\ncoin\nlens\n");
        writeFile(root / "data/c/inventory/inventory_num.cfg", "coin=2\n");
        fs::current_path(root);
        KResource::setBaseFolder(root.string());
        installGameLayer();
        HoMainCommandTable::registerOnce();
        HoEngine::setRestartScene("");
        auto* made = new HoGame; // one application per process, as in the game
        made->createEngine();
        return made;
    }();
    return *static_cast<HoContent*>(game->engine->current());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    if (size == 0)
        return 0;
    HoContent& content = stage();
    if (data[0] == 'x') {
        HoXmlArchive archive(&content.saveResolver);
        parseSaveDocument(archive.globalDocument(), fuzz::text(data + 1, size - 1), "global.sav");
        content.serializeContent(archive);
    } else {
        HoBinaryArchive archive(&content.saveResolver);
        if (archive.openReadBytes(saveFileFromInput(data, size)))
            content.serializeContentBinary(archive);
        archive.close();
    }
    content.gotoScene(content.transitionTarget, nullptr);
    for (int i = 0; i < 5; ++i)
        content.tick();
    return 0;
}
