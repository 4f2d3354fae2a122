// "game.xml", then the screen rectangle and window plan the application makes from its sizes.
#include "FuzzSupport.h"

#include "Core/App/HoGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    static HoGame* game = new HoGame; // one application per process, as in the game
    game->settings.setReadDefaults();
    if (game->settings.parse(reinterpret_cast<const char*>(data), size)) {
        game->wideScreenInUse = game->settings.WideScreen;
        game->updateScreenRect();
        game->planWindow(1920, 1080, [](int w, int h) { return w <= 1920 && h <= 1080; });
    }
    return 0;
}
