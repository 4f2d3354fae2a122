#include "Core/HoGame.h"

#include "Platform/KWindow.h"

// Until the application object lands, the program opens its window and shows the clear colour.
void runGame() {
    KWindow window;
    if (!window.createGameWindow(1024, 768, 32, true, "Hidden Object Engine"))
        return;
    window.setClearColor(0.1f, 0.1f, 0.15f, 1.0f);
    while (!window.isQuit()) {
        window.clear();
        window.flipBackBuffer();
    }
}
