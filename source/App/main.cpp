#include "Core/App/HoGame.h"
#include "Game/GameLayer.h"

int main(int, char**) {
    installGameLayer();
    runGame();
    return 0;
}
