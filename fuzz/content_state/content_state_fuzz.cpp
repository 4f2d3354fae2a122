// A content set's part of a save game, read into a running set of a small game: a hall with a
// close-up, a garden and three items. The first byte picks the form: 'x' the XML global
// document, else a binary file as saveFileFromInput makes it. What the load leaves must survive
// the transition to the saved scene and a few ticks.
#include "../SaveFuzzResolver.h"
#include "FuzzGameFolder.h"
#include "FuzzSupport.h"

#include "Core/App/HoEngine.h"
#include "Core/App/HoGame.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoSaveDocument.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Game/Content/HoContent.h"

#include <cstddef>
#include <cstdint>

namespace {

HoContent& stage() {
    HoGame& game = fuzz::stageGame(
        "ContentFuzz",
        {{"data/content.cfg", "main=c\n"},
         {"data/game.cfg", "startup=hall\nscenes.paths.gameplay=scenes/\nscenes.paths.inventory=inventory/\n"},
         {"data/c/scenes.cfg", "data/c/scenes/hall/hall\ndata/c/scenes/hall/zz_desk/zz_desk\ndata/c/scenes/garden/garden\n"},
         {"data/c/scenes/hall/hall.scene", "O desk_spot\nW 100\nH 100\n"},
         {"data/c/scenes/hall/zz_desk/zz_desk.scene", "O drawer\nW 50\nH 50\n"},
         {"data/c/scenes/garden/garden.scene", "O bench\nW 50\nH 50\n"},
         {"data/c/inventory/inventory.cfg", "key\ncoin\nlens\n"},
         {"data/c/inventory/inventory_num.cfg", "coin=2\n"}});
    return *static_cast<HoContent*>(game.engine->current());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    if (size == 0)
        return 0;
    HoContent& content = stage();
    if (data[0] == 'x') {
        HoXmlArchive archive(&content.saveResolver());
        parseSaveDocument(archive.globalDocument(), fuzz::text(data + 1, size - 1), "global.sav");
        content.contentState().serializeContent(archive);
    } else {
        HoBinaryArchive archive(&content.saveResolver());
        if (archive.openReadBytes(saveFileFromInput(data, size)))
            content.contentState().serializeContentBinary(archive);
        archive.close();
    }
    content.transition().gotoScene(content.transition().target(), nullptr);
    for (int i = 0; i < 5; ++i)
        content.tick();
    return 0;
}
