#include "Core/HoGame.h"

int main(int, char**) {
    runGame();
    return 0;
}
