/*
 * Supplies the default volume option, read from the running game's settings.
 */
#include "Core/Media/HoSoundHost.h"

#include "Core/App/HoGame.h"

float HoSoundHost::volumeOption(bool voice) {
    HoGame* game = HoGame::instance();
    if (!game)
        return 0.0f;
    return (voice ? game->options.voice : game->options.sfx).number();
}
