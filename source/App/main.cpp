#include "Core/App/HoGame.h"
#include "MiniGames/MiniGamesLayer.h"

int main(int, char**) {
    installMiniGames();
    runGame();
    return 0;
}
