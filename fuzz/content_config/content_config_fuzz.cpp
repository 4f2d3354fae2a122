// A content set's own configuration files, read as the engine builds the set: the input is cut
// at lines "%%" into its "scenes.cfg", "inventory/inventory.cfg", "inventory/inventory_num.cfg",
// "unload_helper.cfg" and the game's "data/templates.cfg" (missing parts are empty files). The
// engine is made once; each input builds the set "f" beside it, initialises it, ticks it a
// little and deletes it. Each file gets a newer time stamp so that the resource manager reads
// it again, and the scene-kind resolver is made anew so that it reads the templates again.
#include "FuzzGameFolder.h"
#include "FuzzSupport.h"

#include "Core/App/HoContentSet.h"
#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Game/Content/Scenes/SceneTypeResolver.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    HoGame& game = fuzz::stageGame(
        "ContentConfigFuzz",
        {{"data/content.cfg", "main=c\nf=f\n"},
         {"data/game.cfg", "startup=hall\nscenes.paths.gameplay=scenes/\nscenes.paths.inventory=inventory/\n"},
         {"data/c/scenes.cfg", ""},
         {"data/f/scenes/hall/hall.scene", "O desk\nW 100\nH 100\n"},
         {"data/f/scenes/hall/zz_desk/zz_desk.scene", "O drawer\nW 50\nH 50\n"},
         {"data/f/inventory/key.scene", "O key\nW 10\nH 10\n"}});
    static const char* const files[] = {"data/f/scenes.cfg", "data/f/inventory/inventory.cfg",
                                        "data/f/inventory/inventory_num.cfg", "data/f/unload_helper.cfg",
                                        "data/templates.cfg"};
    // Stamps a second apart: the manager reads a file again only when its stamp moved.
    static auto stamp = std::filesystem::file_time_type::clock::now();
    stamp += std::chrono::seconds(1);
    std::string_view rest = fuzz::text(data, size);
    for (const char* file : files) {
        const size_t cut = rest.find("\n%%\n");
        fuzz::writeGameFile(file, std::string(rest.substr(0, cut)) + "\n");
        std::error_code ignored;
        std::filesystem::last_write_time(file, stamp, ignored);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 4);
    }
    SceneTypeResolver::dropForEngine(); // the next one reads this input's templates
    HoContentFactory factory = contentFactory();
    std::unique_ptr<HoContentSet> set = factory(game.engine.get(), HoEngine::intern("f"), HoEngine::intern("f"));
    set->init();
    for (int i = 0; i < 3; ++i)
        set->tick();
    return 0;
}
