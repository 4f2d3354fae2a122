/*
 * Answers a request for the usage text and exits, or else installs the mini-games before running
 * the game.
 */
#include "Core/App/HoGame.h"
#include "MiniGames/MiniGamesLayer.h"
#include "Platform/System/KUsage.h"

int main(int argc, char** argv) {
    const KUsage usage{"usage: game\n"
                       "Plays the game whose game.xml is in the current folder (the demo: ./play)."};
    if (usage.asked(argc, argv))
        return 0;
    installMiniGames();
    runGame();
    return 0;
}
