#pragma once

#include "Core/App/HoGame.h"

#include <memory>

// Gives the game a window of the test's, or takes it back (null), as the program's start does:
// a test closes it (KWindow::setQuit) to play the player's close button.
struct GameWindowAccess : HoGame {
    static void give(HoGame& game, std::unique_ptr<KWindow> window) {
        game.*(&GameWindowAccess::window) = std::move(window);
    }
    // A window the player has just closed: the game then calls its on_cleanup.
    static void giveClosedWindow(HoGame& game) {
        auto window = std::make_unique<KWindow>();
        window->setQuit(true);
        give(game, std::move(window));
    }
};
